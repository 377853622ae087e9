// The layers a map or a group layer holds: in the order added, each once.
#pragma once

#include <vector>

#include <utilcls.h>

#include "esri_com/esricarto_tlb.h"

namespace ko_host {

using layer_list = std::vector<TComInterface<Esricarto_tlb::ILayer>>;

class member_layers {
public:
    const layer_list& items() const { return layers_; }
    HRESULT get_count(LONG* count) const;
    HRESULT get_item(LONG index, Esricarto_tlb::ILayer** layer) const;
    // E_POINTER for no layer, E_INVALIDARG with the message for a layer held
    // already, S_OK for one that may be added.
    HRESULT check_new(Esricarto_tlb::ILayer* layer, const char* held_already) const;
    // Adds the layer after the others.
    void add(Esricarto_tlb::ILayer* layer) { layers_.emplace_back(layer); }
    void clear() { layers_.clear(); }

private:
    layer_list layers_;
};

// The layers a group holds, in order (those it cannot give are left out).
layer_list members_of(Esricarto_tlb::ICompositeLayer* group);

} // namespace ko_host
