// How the host-aware pickers list a map's layers, and the conversions they
// make on a chosen layer.
#ifndef KO_CONTROLS_ARCGIS_LAYER_LISTING_H
#define KO_CONTROLS_ARCGIS_LAYER_LISTING_H

#include <functional>

#include <vcl.h>
#include <windows.h>
#include <utilcls.h>

#include "esri_com/esricarto_tlb.h"

// A set of the host's geometry types 0 to 22 (bit n for type n); the empty
// set means no geometry filter. A type outside 0 to 22 is never a member.
typedef Set<Esrigeometry_tlb::esriGeometryType, 0, 22> Tko_arcgis_geometry_types;

// Called for each listed layer with the layer and its name.
using Tko_arcgis_layer_sink = std::function<void(Esricarto_tlb::ILayer* layer, const String& name)>;

// The map's layers in the order of the host's recursive enumeration, limited
// to those that offer the interface filter (GUID_NULL: every layer). The
// geometry set applies only with the filter IID_IFeatureLayer: then a layer
// is listed when its feature class has a shape type in the set, and a layer
// without a class is not. A layer that the enumeration gives as null, or
// whose shape type the host does not give, is passed over. Does nothing
// without a map.
void list_map_layers(Esricarto_tlb::IMap* map, const TGUID& filter,
                     Tko_arcgis_geometry_types geometry_types, const Tko_arcgis_layer_sink& sink);

// The feature-layer interface of a layer, empty for an empty layer. A layer
// that does not offer it is reported by the interface holder's message box,
// and the caller goes on without a feature layer.
TComInterface<Esricarto_tlb::IFeatureLayer> feature_layer_of(IUnknown* layer);

// The feature class of a feature layer; empty without a layer or class.
TComInterface<Esrigeodatabase_tlb::IFeatureClass>
feature_class_of(Esricarto_tlb::IFeatureLayer* layer);

#endif
