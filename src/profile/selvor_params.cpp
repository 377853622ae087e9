/*
 * Implements the parameter classes of one cross-section build: their defaults, interface setters
 * and the owning list of crossing items. Interface setters store the raw pointer in a counted
 * holder, and the set's constructor makes all seven parts at once, each in its own owning pointer.
 */
#include "profile/selvor_params.h"

#include <memory>

using Esricarto_tlb::IFeatureLayer;
using Esrigeodatabase_tlb::IFeature;

Tko_arcmap_new_map_params::Tko_arcmap_new_map_params() : f_name("new map") {}

Tko_arcmap_new_map_params::~Tko_arcmap_new_map_params() {}

Tko_selvor_line_params::Tko_selvor_line_params() {}

Tko_selvor_line_params::~Tko_selvor_line_params() {}

void Tko_selvor_line_params::set_feature(IFeature* feature) {
    f_feature = feature;
}

Tko_selvor_relief_params::Tko_selvor_relief_params() : f_x_scale(1.0), f_y_scale(1.0) {}

Tko_selvor_relief_params::~Tko_selvor_relief_params() {}

void Tko_selvor_relief_params::set_layer(IFeatureLayer* layer) {
    f_layer = layer;
}

Tko_selvor_cross_params::Tko_selvor_cross_params() {}

Tko_selvor_cross_params::~Tko_selvor_cross_params() {}

void Tko_selvor_cross_params::set_layer(IFeatureLayer* layer) {
    f_layer = layer;
}

// Shares the other item's host layer through a new reference rather than copying the layer; only
// the file name string is copied.
void Tko_selvor_cross_params::assign(const Tko_selvor_cross_params& other) {
    set_layer(other.f_layer);
    f_file_name = other.f_file_name;
}

Tko_selvor_crosses_params::Tko_selvor_crosses_params() {}

Tko_selvor_crosses_params::~Tko_selvor_crosses_params() {
    clear();
}

// The returned item stays owned by the list and keeps its address when the vector grows, since
// only the owning pointers move; it goes with clear() or the list's destruction.
Tko_selvor_cross_params* Tko_selvor_crosses_params::add_new() {
    f_items.push_back(std::make_unique<Tko_selvor_cross_params>());
    return f_items.back().get();
}

// Swapping with an empty vector frees the items and also the vector's storage, which the vector's
// own clear() would keep.
void Tko_selvor_crosses_params::clear() {
    std::vector<std::unique_ptr<Tko_selvor_cross_params>>().swap(f_items);
}

// A graph starts disabled until set_enabled(true) is called.
Tko_selvor_izolin_params::Tko_selvor_izolin_params() : f_enabled(false) {}

Tko_selvor_izolin_params::~Tko_selvor_izolin_params() {}

void Tko_selvor_izolin_params::set_layer(IFeatureLayer* layer) {
    f_layer = layer;
}

Tko_selvor_params::Tko_selvor_params()
    : f_new_map(std::make_unique<Tko_arcmap_new_map_params>()),
      f_line(std::make_unique<Tko_selvor_line_params>()),
      f_relief(std::make_unique<Tko_selvor_relief_params>()),
      f_line_crosses(std::make_unique<Tko_selvor_crosses_params>()),
      f_polygon_crosses(std::make_unique<Tko_selvor_crosses_params>()),
      f_grav(std::make_unique<Tko_selvor_izolin_params>()),
      f_magn(std::make_unique<Tko_selvor_izolin_params>()) {}

// The parts go from f_magn back to f_new_map, then the document (the order
// of the members).
Tko_selvor_params::~Tko_selvor_params() {}

void Tko_selvor_params::set_document(Esriarcmapui_tlb::IMxDocument* document) {
    f_document = document;
}
