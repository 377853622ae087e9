/*
 * Keeps the layers of a map or group layer as owning references in the order they were added.
 * Reads go through the shared get_item helper, which checks the index. check_new compares layer
 * pointers, and callers run it before add so that no layer is held twice. members_of copies any
 * composite's layers into a list through that composite's own Count and Layer.
 */
#include "member_layers.h"

#include "host_object.h"

using namespace Esricarto_tlb;

namespace ko_host {

HRESULT member_layers::get_count(LONG* count) const {
    if (!count)
        return E_POINTER;
    *count = static_cast<LONG>(layers_.size());
    return S_OK;
}

HRESULT member_layers::get_item(LONG index, ILayer** layer) const {
    return ko_host::get_item(layers_, index, layer, "layer index out of range");
}

HRESULT member_layers::check_new(ILayer* layer, const char* held_already) const {
    if (!layer)
        return E_POINTER;
    for (const TComInterface<ILayer>& held : layers_)
        if (held.get() == layer)
            return fail(E_INVALIDARG, held_already);
    return S_OK;
}

layer_list members_of(ICompositeLayer* group) {
    layer_list members;
    LONG count = 0;
    // If get_Count fails and writes nothing, count stays 0 and the group yields an empty list.
    group->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        TComInterface<ILayer> member;
        if (SUCCEEDED(group->get_Layer(i, &member)) && member)
            members.push_back(member);
    }
    return members;
}

} // namespace ko_host
