// The document of the host application: its maps, the focus map, the page
// layout with its elements, and the active view; and the page layout itself,
// which tells its document when a map frame brings a map onto the page.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <utilcls.h>

#include "esri_com/esriarcmapui_tlb.h"
#include "host_object.h"

namespace ko_host {

using Esriarcmapui_tlb::IMxDocument;
using Esricarto_tlb::IActiveView;
using Esricarto_tlb::IElement;
using Esricarto_tlb::IGraphicsContainer;
using Esricarto_tlb::IMap;
using Esricarto_tlb::IMaps;
using Esricarto_tlb::IPageLayout;
using Esrigeometry_tlb::IEnvelope;

// The same object behind two interfaces (or two null pointers).
bool same_object(IUnknown* a, IUnknown* b);

// The page of a document, in centimetres: an A4 sheet standing upright.
class page_layout_obj final : public IPageLayout,
                              public IGraphicsContainer,
                              public IActiveView,
                              public host_object {
public:
    static constexpr double page_width = 21.0;
    static constexpr double page_height = 29.7;

    // map_shown is called with the map of every map frame added to the page.
    explicit page_layout_obj(std::function<void(IMap*)> map_shown);
    KO_HOST_IUNKNOWN

    // IGraphicsContainer: elements in the order added; z-order 0 puts an
    // element on top, which is the end of the list.
    HRESULT STDMETHODCALLTYPE AddElement(IElement* element, LONG z_order) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Next(IElement** element) override;
    // IActiveView
    HRESULT STDMETHODCALLTYPE get_Extent(IEnvelope** extent) override;
    HRESULT STDMETHODCALLTYPE put_Extent(IEnvelope* extent) override;
    HRESULT STDMETHODCALLTYPE get_FullExtent(IEnvelope** extent) override;
    HRESULT STDMETHODCALLTYPE put_FullExtent(IEnvelope* extent) override;
    HRESULT STDMETHODCALLTYPE Refresh() override { return S_OK; }

    const std::vector<TComInterface<IElement>>& elements() const { return elements_; }
    // The document goes: no more calls to it.
    void forget_document() { map_shown_ = nullptr; }

protected:
    void* find_interface(REFIID riid) override;

private:
    std::function<void(IMap*)> map_shown_;
    std::vector<TComInterface<IElement>> elements_;
    size_t next_ = 0;
    TComInterface<IEnvelope> extent_;
    TComInterface<IEnvelope> full_extent_;
};

class document_obj final : public Esriframework_tlb::IDocument,
                           public IMxDocument,
                           public host_object {
public:
    document_obj();
    ~document_obj() override;
    KO_HOST_IUNKNOWN

    // IDocument
    HRESULT STDMETHODCALLTYPE get_Title(BSTR* title) override;
    // IMxDocument
    HRESULT STDMETHODCALLTYPE get_FocusMap(IMap** map) override;
    HRESULT STDMETHODCALLTYPE get_PageLayout(IPageLayout** layout) override;
    HRESULT STDMETHODCALLTYPE get_ActiveView(IActiveView** view) override;
    HRESULT STDMETHODCALLTYPE putref_ActiveView(IActiveView* view) override;
    HRESULT STDMETHODCALLTYPE UpdateContents() override;
    HRESULT STDMETHODCALLTYPE get_Maps(IMaps** maps) override;

    // Adds the map to the document's maps unless it is there already.
    void add_map(IMap* map);
    // The position of the map among the document's maps, or -1.
    int map_index(IUnknown* map) const;
    const std::vector<TComInterface<IMap>>& maps() const { return maps_; }
    // Makes one of the document's maps the focus map.
    void set_focus_map(IMap* map);
    page_layout_obj& page_layout() const { return *layout_impl_; }
    void set_title(const std::u16string& title) { title_ = title; }
    int contents_updates() const { return updates_; }

protected:
    void* find_interface(REFIID riid) override;

private:
    std::u16string title_;
    std::vector<TComInterface<IMap>> maps_;
    TComInterface<IMap> focus_;
    TComInterface<IPageLayout> layout_;
    page_layout_obj* layout_impl_;
    TComInterface<IActiveView> active_;
    int updates_ = 0;
};

// A new application around the document.
TComInterface<Esriframework_tlb::IApplication> new_application(IMxDocument* document);
// The document of an application, or null.
document_obj* document_of(IUnknown* application);

} // namespace ko_host
