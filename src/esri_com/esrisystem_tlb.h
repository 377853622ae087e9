// The host's system library: identifiers of objects and property sets.
#pragma once

#include "esri_com/esri_com.h"

namespace Esrisystem_tlb {

// An identifier object; its value is the text form of a GUID with braces.
struct IUID : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Value(VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Value(VARIANT value) = 0;
};
KO_ESRI_IID(IUID)

// Named values; names compare without regard to letter case.
struct IPropertySet : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProperty(BSTR name, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProperty(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveProperty(BSTR name) = 0;
};
KO_ESRI_IID(IPropertySet)

KO_ESRI_CLSID(UID);
KO_ESRI_CLSID(PropertySet);

} // namespace Esrisystem_tlb
