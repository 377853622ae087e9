/*
 * Implements the two item-order lists as thin wrappers over std::vector. The layer list stores
 * TComInterface entries, so push_back and clear add and drop references. The identifier list
 * stores plain LONG values. Each find scans from the front and stops at the first match, so when
 * entries repeat, the earliest index wins.
 */
#include "controls/arcgis_vectors.h"

using Esricarto_tlb::ILayer;

// --- Tko_arcgis_layers_vector

Tko_arcgis_layers_vector::Tko_arcgis_layers_vector() {}
Tko_arcgis_layers_vector::~Tko_arcgis_layers_vector() {}

void Tko_arcgis_layers_vector::clear() {
    f_layers.clear();
}

int Tko_arcgis_layers_vector::size() const {
    // The vector's size_t is narrowed to int to match the pickers' item indexes.
    return static_cast<int>(f_layers.size());
}

TComInterface<ILayer> Tko_arcgis_layers_vector::at(int index) const {
    // Returns a copy of the smart pointer, so the caller holds a reference of its own.
    return f_layers[index];
}

void Tko_arcgis_layers_vector::push_back(TComInterface<ILayer> layer) {
    f_layers.push_back(std::move(layer));
}

bool Tko_arcgis_layers_vector::find(TComInterface<ILayer> layer, int& index) const {
    for (size_t i = 0; i < f_layers.size(); ++i)
        if (f_layers[i].get() == layer.get()) {
            index = static_cast<int>(i);
            return true;
        }
    return false;
}

// --- Tko_arcgis_id_vector

Tko_arcgis_id_vector::Tko_arcgis_id_vector() {}
Tko_arcgis_id_vector::~Tko_arcgis_id_vector() {}

void Tko_arcgis_id_vector::clear() {
    f_ids.clear();
}

int Tko_arcgis_id_vector::size() const {
    return static_cast<int>(f_ids.size());
}

LONG Tko_arcgis_id_vector::at(int index) const {
    return f_ids[index];
}

void Tko_arcgis_id_vector::push_back(LONG id) {
    f_ids.push_back(id);
}

bool Tko_arcgis_id_vector::find(LONG id, int& index) const {
    // Equal identifiers may appear more than once; only the first position is reported.
    for (size_t i = 0; i < f_ids.size(); ++i)
        if (f_ids[i] == id) {
            index = static_cast<int>(i);
            return true;
        }
    return false;
}
