// The host's user-interface contracts that extensions implement: a command
// and a toolbar definition with its items.
#pragma once

#include "esri_com/esri_com.h"

namespace Esrisystemui_tlb {

// Library identifier of the host's user-interface type library.
extern const GUID LIBID_esriSystemUI;

struct ICommand : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Checked(VARIANT_BOOL* checked) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Caption(BSTR* caption) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Tooltip(BSTR* tooltip) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Message(BSTR* message) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HelpFile(BSTR* help_file) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HelpContextID(LONG* help_context) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bitmap(OLE_HANDLE* bitmap) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Category(BSTR* category) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnCreate(IDispatch* hook) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnClick() = 0;
};
KO_ESRI_IID(ICommand)

// One item of a toolbar, filled by the toolbar definition.
struct IItemDef : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE put_ID(BSTR id) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Group(VARIANT_BOOL group) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SubType(LONG sub_type) = 0;
};
KO_ESRI_IID(IItemDef)

struct IToolBarDef : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_ItemCount(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemInfo(LONG position, IItemDef* item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Caption(BSTR* caption) = 0;
};
KO_ESRI_IID(IToolBarDef)

} // namespace Esrisystemui_tlb
