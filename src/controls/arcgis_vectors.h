// The host objects behind the items of the host-aware pickers: the listed
// layers and the listed object identifiers, in item order. Neither list
// sorts, deduplicates or checks its entries, and neither tests the indexes it
// is given: the pickers keep them below the size.
#ifndef KO_CONTROLS_ARCGIS_VECTORS_H
#define KO_CONTROLS_ARCGIS_VECTORS_H

#include <vector>

#include <windows.h>
#include <utilcls.h>

#include "esri_com/esricarto_tlb.h"

// Each entry holds a reference of its own, released when the entry goes.
class Tko_arcgis_layers_vector {
public:
    Tko_arcgis_layers_vector();
    ~Tko_arcgis_layers_vector();
    Tko_arcgis_layers_vector(const Tko_arcgis_layers_vector&) = delete;
    Tko_arcgis_layers_vector& operator=(const Tko_arcgis_layers_vector&) = delete;

    void clear();
    int size() const;
    TComInterface<Esricarto_tlb::ILayer> at(int index) const;
    void push_back(TComInterface<Esricarto_tlb::ILayer> layer);
    // The first entry that is the very same interface pointer (no interface
    // query); index is left untouched when there is none.
    bool find(TComInterface<Esricarto_tlb::ILayer> layer, int& index) const;

private:
    std::vector<TComInterface<Esricarto_tlb::ILayer>> f_layers;
};

class Tko_arcgis_id_vector {
public:
    Tko_arcgis_id_vector();
    ~Tko_arcgis_id_vector();
    Tko_arcgis_id_vector(const Tko_arcgis_id_vector&) = delete;
    Tko_arcgis_id_vector& operator=(const Tko_arcgis_id_vector&) = delete;

    void clear();
    int size() const;
    LONG at(int index) const;
    void push_back(LONG id);
    // The first equal identifier; index is left untouched when there is none.
    bool find(LONG id, int& index) const;

private:
    std::vector<LONG> f_ids;
};

#endif
