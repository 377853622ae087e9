// The holder of the host document: it makes a new map in a new frame on the
// document's page layout and makes a map the active view.
#ifndef KO_ARCGIS_ARCGIS_PTR_MX_DOC_H
#define KO_ARCGIS_ARCGIS_PTR_MX_DOC_H

#include <windows.h>
#include <utilcls.h>

#include "esri_com/esriarcmapui_tlb.h"

class Tko_arcgis_ptr_mx_doc {
public:
    Tko_arcgis_ptr_mx_doc();
    ~Tko_arcgis_ptr_mx_doc();
    Tko_arcgis_ptr_mx_doc(const Tko_arcgis_ptr_mx_doc&) = delete;
    Tko_arcgis_ptr_mx_doc& operator=(const Tko_arcgis_ptr_mx_doc&) = delete;

    // Holds the document (may be empty), releasing the previous one.
    void set_interface(Esriarcmapui_tlb::IMxDocument* document);
    // A new map without name or layers, shown in a new map frame at (0, 0) to
    // (5, 5) on the page layout; empty when no document is held.
    TComInterface<Esricarto_tlb::IMap> create_map();
    // Makes the map the document's active view, zoomed to its full extent,
    // and refreshes the table of contents.
    void activate_map(Esricarto_tlb::IMap* map);

private:
    TComInterface<Esriarcmapui_tlb::IMxDocument> f_mx_doc_intf;
};

#endif
