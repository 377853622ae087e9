// The host application: its document and its display. It is the automation
// object a command receives as its hook; the hook names no members of its
// own, so every name lookup through IDispatch fails.
#include "document.h"
#include "drawing.h"
#include "geometry.h"
#include "host_classes.h"

using namespace Esriarcmapui_tlb;
using namespace Esriframework_tlb;

namespace ko_host {
namespace {

class application_obj final : public IApplication, public IMxApplication, public host_object {
public:
    // Each application makes its own display when it is built and keeps a reference to the
    // document it is given, so recording on that display belongs to this application alone.
    explicit application_obj(IMxDocument* document)
        : document_(document), display_(new_app_display()) {}
    KO_HOST_IUNKNOWN

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        // Reporting zero type-information objects tells automation clients that there is no type
        // library to ask for.
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID,
                                            DISPID* ids) override {
        // Every name is marked unknown; the loop is skipped when ids is null, so a null array is
        // not written to.
        for (UINT i = 0; ids && i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    // IApplication
    HRESULT STDMETHODCALLTYPE get_Document(IDocument** document) override {
        if (!document)
            return E_POINTER;
        // The caller's reference comes from QueryInterface on the held document; a document that
        // lacks IDocument fails here.
        return document_->QueryInterface(IID_IDocument, reinterpret_cast<void**>(document));
    }
    HRESULT STDMETHODCALLTYPE get_Caption(BSTR* caption) override {
        return get_text(caption, std::string("Host"));
    }
    // IMxApplication
    HRESULT STDMETHODCALLTYPE get_Display(IAppDisplay** display) override {
        return get_ref(display, display_);
    }

protected:
    // IUnknown and IDispatch answer with the IApplication pointer, so both give the same identity
    // and the IDispatch methods above serve them.
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IDispatch, IApplication>(riid))
            return static_cast<IApplication*>(this);
        if (is_one_of<IMxApplication>(riid))
            return static_cast<IMxApplication*>(this);
        return nullptr;
    }

private:
    TComInterface<IMxDocument> document_;
    TComInterface<IAppDisplay> display_;
};

} // namespace

TComInterface<IApplication> new_application(IMxDocument* document) {
    return hold<IApplication>(new application_obj(document));
}

// Finds the host's document object behind any object that answers IApplication, or null. The
// pointer holds no reference, so it stays valid only while the application keeps its document.
document_obj* document_of(IUnknown* application) {
    if (!application)
        return nullptr;
    IApplication* app = nullptr;
    if (FAILED(application->QueryInterface(IID_IApplication, reinterpret_cast<void**>(&app))))
        return nullptr;
    TComInterface<IDocument> document;
    app->get_Document(&document);
    app->Release();
    return impl_of<document_obj>(document);
}

} // namespace ko_host
