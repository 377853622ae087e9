// What the tests of documents share: the sample document, the parts of a
// document and its maps, and layer trees and enumerations as texts.
#pragma once

#include <string>
#include <vector>

#include "esri_com/esriarcmapui_tlb.h"
#include "host_test_support.h"

namespace host_test {

// The description file of the generated sample document.
std::string sample_document();

TComInterface<Esriarcmapui_tlb::IMxDocument> mx_document(Esriframework_tlb::IApplication* app);
TComInterface<Esricarto_tlb::IMap> focus_map(Esriframework_tlb::IApplication* app);
TComInterface<Esricarto_tlb::IMap> map_at(Esriarcmapui_tlb::IMxDocument* document, int index);
std::string map_name(Esricarto_tlb::IMap* map);
TComInterface<Esricarto_tlb::ILayer> layer_at(Esricarto_tlb::IMap* map, int index);

// The map's layers by name: "a, b+[c, d]" for a layer a and a group b that
// holds c and d.
std::string layer_tree(Esricarto_tlb::IMap* map);
// The names of what the enumeration gives from where it stands, ", " apart.
std::string enum_names(Esricarto_tlb::IEnumLayer* layers);

// A spatial reference of the well-known text, made by the host.
TComInterface<Esrigeometry_tlb::ISpatialReference> reference_from_wkt(const std::string& wkt);

// One object behind both interfaces.
bool same(IUnknown* a, IUnknown* b);

struct frame_info {
    TComInterface<Esricarto_tlb::IMap> map;
    std::vector<double> box;
};
// The map frames on the page, in order.
std::vector<frame_info> frames(Esricarto_tlb::IPageLayout* layout);
// xmin, ymin, xmax, ymax; nothing for an empty envelope.
std::vector<double> coords(Esrigeometry_tlb::IEnvelope* envelope);

} // namespace host_test
