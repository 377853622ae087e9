// The toolbar's IToolBarDef operations, in the order of the interface.
#include "profile/selvor_toolbar.h"

#include <memory>

#include <utilcls.h>

#include "profile/selvor_register.h"

using namespace Esrisystemui_tlb;
using namespace Vyt_selvor_tlb;

namespace {

// Answers the host's questions about the toolbar: it has one item, the profile command named by
// its ProgID, and its name and caption are the same text. Every operation except GetItemInfo runs
// through guarded, so an exception there becomes error information and DISP_E_EXCEPTION.
// Construction passes the controlling object to the base and the toolbar's events identifier to
// its single connection point.
const OLECHAR toolbar_caption[] = u"Построение профиля";
const OLECHAR command_prog_id[] = u"vyt_selvor.ko_selvor_command_impl";

} // namespace

Tko_selvor_tool_barImpl::Tko_selvor_tool_barImpl(IUnknown* outer)
    : Tko_com_object(outer), Tko_one_point_container(DIID_Iko_selvor_tool_barEvents) {}

HRESULT Tko_selvor_tool_barImpl::UpdateRegistry(bool do_register) {
    return ko_update_class_registry(CLSID_ko_selvor_tool_bar, PROGID_ko_selvor_tool_bar,
                                    do_register);
}

// IUnknown is answered by the base before this is asked. Any other identifier not listed here
// returns null, which the base reports as E_NOINTERFACE.
IUnknown* Tko_selvor_tool_barImpl::find_interface(REFIID riid) {
    if (riid == IID_IToolBarDef)
        return static_cast<IToolBarDef*>(this);
    if (riid == IID_IConnectionPointContainer)
        return static_cast<IConnectionPointContainer*>(this);
    return nullptr;
}

HRESULT STDMETHODCALLTYPE Tko_selvor_tool_barImpl::get_ItemCount(LONG* count) {
    return guarded([&] {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    });
}

// Describes the one item, the command by its ProgID, starting a group. Runs
// without the error-information rule: the item's own results are returned,
// and an exception becomes E_UNEXPECTED.
HRESULT STDMETHODCALLTYPE Tko_selvor_tool_barImpl::GetItemInfo(LONG position, IItemDef* item) {
    if (!item)
        return E_POINTER;
    try {
        TComInterface<IItemDef> held(item);
        if (position != 0)
            return E_INVALIDARG;
        // The ID is a temporary BSTR that unique_ptr frees on every return; put_ID receives it as
        // an in-parameter and does not own it.
        std::unique_ptr<OLECHAR, decltype(&SysFreeString)> id(SysAllocString(command_prog_id),
                                                              &SysFreeString);
        if (!id)
            return E_OUTOFMEMORY;
        HRESULT hr = held->put_ID(id.get());
        if (FAILED(hr))
            return hr;
        hr = held->put_Group(VARIANT_TRUE);
        // A success code other than S_OK from put_Group is reported as S_OK.
        return FAILED(hr) ? hr : S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT STDMETHODCALLTYPE Tko_selvor_tool_barImpl::get_Name(BSTR* name) {
    // The name and the caption return the same text.
    return guarded([&] { return ko_new_text(toolbar_caption, name); });
}

HRESULT STDMETHODCALLTYPE Tko_selvor_tool_barImpl::get_Caption(BSTR* caption) {
    return guarded([&] { return ko_new_text(toolbar_caption, caption); });
}
