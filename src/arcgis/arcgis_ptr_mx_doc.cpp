/*
 * Wraps the host document. create_map makes a map, puts it in a new map frame and adds the frame
 * as a graphic element to the document's page layout. activate_map then makes a map the active
 * view. Both return early when no document is held.
 */
#include "arcgis/arcgis_ptr_mx_doc.h"

#include "arcgis/arcgis_text.h"

using namespace Esriarcmapui_tlb;
using namespace Esricarto_tlb;
using namespace Esrigeometry_tlb;

Tko_arcgis_ptr_mx_doc::Tko_arcgis_ptr_mx_doc() {}

Tko_arcgis_ptr_mx_doc::~Tko_arcgis_ptr_mx_doc() {}

void Tko_arcgis_ptr_mx_doc::set_interface(IMxDocument* document) {
    f_mx_doc_intf = document;
}

TComInterface<IMap> Tko_arcgis_ptr_mx_doc::create_map() {
    TComInterface<IMap> map;
    if (!f_mx_doc_intf)
        return map;
    // create_host_object throws when the host makes no object, so the map, frame and envelope used
    // below are never empty.
    map = create_host_object<IMap>(CLSID_Map);
    TComInterface<IMapFrame> frame = create_host_object<IMapFrame>(CLSID_MapFrame);
    frame->putref_Map(map);
    TComInterface<IEnvelope> envelope = create_host_object<IEnvelope>(CLSID_Envelope);
    envelope->PutCoords(0, 0, 5, 5);
    // The same frame is queried for IElement, and the envelope gives its place on the page.
    TComInterface<IElement> element(frame.get());
    element->put_Geometry(envelope);
    TComInterface<IPageLayout> layout;
    f_mx_doc_intf->get_PageLayout(&layout);
    // The page layout is reached through its IGraphicsContainer interface, which receives the
    // frame as one more element.
    TComInterface<IGraphicsContainer> graphics(layout.get());
    graphics->AddElement(element, 0);
    return map;
}

// The new view shows the whole map: its full extent becomes its extent.
// Without a map the active view stays as it is.
void Tko_arcgis_ptr_mx_doc::activate_map(IMap* map) {
    if (!f_mx_doc_intf)
        return;
    if (map) {
        TComInterface<IActiveView> view(map);
        f_mx_doc_intf->putref_ActiveView(view);
        TComInterface<IEnvelope> full_extent;
        view->get_FullExtent(&full_extent);
        view->put_Extent(full_extent);
    }
    f_mx_doc_intf->UpdateContents();
}
