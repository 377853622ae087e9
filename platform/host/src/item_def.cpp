// The host's toolbar item: what a toolbar definition writes into it
// (IToolBarDef::GetItemInfo), read back by the host.
#include "esri_com/esrisystemui_tlb.h"
#include "host_object.h"
#include "ko_host_standin.h"

using namespace Esrisystemui_tlb;

namespace ko_host {
namespace {

class item_def_obj final : public IItemDef, public host_object {
public:
    KO_HOST_IUNKNOWN

    // The ID of an item is the ProgID (or the braced CLSID) of its command.
    HRESULT STDMETHODCALLTYPE put_ID(BSTR id) override {
        if (!id || SysStringLen(id) == 0)
            return fail(E_INVALIDARG, "a toolbar item needs the identifier of its command");
        values.id = bstr_utf8(id);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Group(VARIANT_BOOL group) override {
        values.group = group != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_SubType(LONG sub_type) override {
        values.sub_type = sub_type;
        return S_OK;
    }

    item_values values;

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IItemDef>(riid))
            return static_cast<IItemDef*>(this);
        return nullptr;
    }
};

} // namespace

TComInterface<IItemDef> new_item_def() {
    TComInterface<IItemDef> item;
    create_object<item_def_obj>(IID_IItemDef, reinterpret_cast<void**>(&item));
    return item;
}

item_values item_def_values(IItemDef* item) {
    auto* object = impl_of<item_def_obj>(item);
    return object ? object->values : item_values();
}

} // namespace ko_host
