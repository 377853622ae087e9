// The toolbar the host shows: one item, the profile command.
#pragma once

#include "esri_com/esrisystemui_tlb.h"
#include "profile/selvor_server.h"
#include "profile/vyt_selvor_tlb.h"

// The toolbar's COM object: a Tko_com_object that exposes IToolBarDef and one connection point for
// its events. Its IUnknown calls go to the controlling object through KO_DELEGATING_UNKNOWN, and
// interface lookup goes through find_interface. guarded wraps operations in the error-information
// rule with the toolbar's interface and class identifiers.
class Tko_selvor_tool_barImpl : public Tko_com_object,
                                public Esrisystemui_tlb::IToolBarDef,
                                public Tko_one_point_container {
public:
    explicit Tko_selvor_tool_barImpl(IUnknown* outer);

    static HRESULT UpdateRegistry(bool do_register);

    KO_DELEGATING_UNKNOWN

    HRESULT STDMETHODCALLTYPE get_ItemCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE GetItemInfo(LONG position, Esrisystemui_tlb::IItemDef* item) override;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_Caption(BSTR* caption) override;

protected:
    IUnknown* find_interface(REFIID riid) override;

private:
    template <class Body> HRESULT guarded(Body body) {
        return ko_with_error_info(Esrisystemui_tlb::IID_IToolBarDef,
                                  Vyt_selvor_tlb::CLSID_ko_selvor_tool_bar, body);
    }
};
