// The document: its maps, the focus map, the page layout and the active view.
#include "document.h"

#include "host_classes.h"

using namespace Esricarto_tlb;

namespace ko_host {
namespace {

// The maps of a document as they were when the collection was asked for.
class maps_obj final : public IMaps, public host_object {
public:
    explicit maps_obj(std::vector<TComInterface<IMap>> maps) : maps_(std::move(maps)) {}
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(maps_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Item(LONG index, IMap** map) override {
        return get_item(maps_, index, map, "map index out of range");
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IMaps>(riid))
            return static_cast<IMaps*>(this);
        return nullptr;
    }

private:
    std::vector<TComInterface<IMap>> maps_;
};

IUnknown* identity(IUnknown* p) {
    IUnknown* unknown = nullptr;
    if (!p || FAILED(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown))))
        return p;
    unknown->Release();
    return unknown;
}

} // namespace

bool same_object(IUnknown* a, IUnknown* b) {
    return identity(a) == identity(b);
}

document_obj::document_obj() {
    layout_impl_ = new page_layout_obj([this](IMap* map) { add_map(map); });
    layout_ = hold<IPageLayout>(layout_impl_);
}

document_obj::~document_obj() {
    layout_impl_->forget_document();
}

void* document_obj::find_interface(REFIID riid) {
    if (is_one_of<IUnknown, IMxDocument>(riid))
        return static_cast<IMxDocument*>(this);
    if (is_one_of<Esriframework_tlb::IDocument>(riid))
        return static_cast<Esriframework_tlb::IDocument*>(this);
    return nullptr;
}

HRESULT document_obj::get_Title(BSTR* title) {
    return get_text(title, title_);
}

HRESULT document_obj::get_FocusMap(IMap** map) {
    return get_ref(map, focus_);
}

HRESULT document_obj::get_PageLayout(IPageLayout** layout) {
    return get_ref(layout, layout_);
}

HRESULT document_obj::get_ActiveView(IActiveView** view) {
    return get_ref(view, active_);
}

// The page layout, or one of the document's maps. A map as the active view is
// shown in the data view, which always shows the focus map: the map becomes
// the focus map as well.
HRESULT document_obj::putref_ActiveView(IActiveView* view) {
    if (!view)
        return E_POINTER;
    if (same_object(view, layout_)) {
        active_ = view;
        return S_OK;
    }
    int index = map_index(view);
    if (index < 0)
        return fail(E_INVALIDARG, "the active view is the page layout or a map of the document");
    active_ = view;
    focus_ = maps_[static_cast<size_t>(index)];
    return S_OK;
}

HRESULT document_obj::UpdateContents() {
    ++updates_;
    return S_OK;
}

HRESULT document_obj::get_Maps(IMaps** maps) {
    if (!maps)
        return E_POINTER;
    return hand_out(new maps_obj(maps_), IID_IMaps, reinterpret_cast<void**>(maps));
}

void document_obj::add_map(IMap* map) {
    if (map && map_index(map) < 0)
        maps_.emplace_back(map);
}

int document_obj::map_index(IUnknown* map) const {
    for (size_t i = 0; i < maps_.size(); ++i)
        if (same_object(maps_[i], map))
            return static_cast<int>(i);
    return -1;
}

void document_obj::set_focus_map(IMap* map) {
    int index = map_index(map);
    if (index >= 0)
        focus_ = maps_[static_cast<size_t>(index)];
}

} // namespace ko_host
