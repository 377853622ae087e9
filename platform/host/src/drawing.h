// Drawing objects of the host: colours, symbols, renderers, label properties
// and the application's display, as the other host objects and the document
// files use them.
#pragma once

#include <utilcls.h>

#include "esri_com/esricarto_tlb.h"
#include "host_object.h"
#include "ko_host_standin.h"

namespace ko_host {

using Esricarto_tlb::IAnnotateLayerPropertiesCollection;
using Esricarto_tlb::IFeatureRenderer;
using Esridisplay_tlb::IAppDisplay;
using Esridisplay_tlb::IColor;
using Esridisplay_tlb::ISymbol;

// Colours: a new one, the value of any host colour (false for none), and a
// new copy of one (black for none).
TComInterface<IColor> new_color(LONG rgb, bool null_color);
bool color_value(IColor* color, LONG& rgb, bool& null_color);
TComInterface<IColor> copy_color(IColor* color);

// The state of any symbol, read through its interfaces; kind is empty for
// none or one of a kind the host does not know.
symbol_state describe_symbol(ISymbol* symbol);
// A new host symbol in that state; none for an empty kind. Values out of
// range are refused as the symbol's own setters refuse them.
HRESULT make_symbol(const symbol_state& state, ISymbol** symbol);

// The host's renderer for a new layer of a shape type: one symbol for every
// feature, drawn in grey and black.
TComInterface<IFeatureRenderer> default_renderer(Esrigeometry_tlb::esriGeometryType shape_type);

// The label classes of a new feature layer: one class "Default" with an
// empty expression and no placement flag set.
TComInterface<IAnnotateLayerPropertiesCollection> new_annotation_properties();
// A new label class "Default" with an empty expression.
TComInterface<Esricarto_tlb::IAnnotateLayerProperties> new_label_class();

// A new application display that records what is drawn on it.
TComInterface<IAppDisplay> new_app_display();

} // namespace ko_host
