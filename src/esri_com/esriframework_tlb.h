// The host's application framework: the application and its document.
#pragma once

#include "esri_com/esri_com.h"

namespace Esriframework_tlb {

struct IDocument : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Title(BSTR* title) = 0;
};
KO_ESRI_IID(IDocument)

// The running host application. It is an automation object: a command
// receives it as the IDispatch hook of OnCreate and converts it.
struct IApplication : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Document(IDocument** document) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Caption(BSTR* caption) = 0;
};
KO_ESRI_IID(IApplication)

} // namespace Esriframework_tlb
