// The page layout and its map frames. A frame shows one map inside an
// envelope on the page; the page keeps its elements in the order added.
#include "document.h"
#include "geometry.h"
#include "host_classes.h"

using namespace Esricarto_tlb;
using namespace Esrigeometry_tlb;

namespace ko_host {
namespace {

// A frame keeps a copy of the box around the geometry it is given.
class map_frame_obj final : public IMapFrame, public IElement, public host_object {
public:
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Map(IMap** map) override { return get_ref(map, map_); }
    HRESULT STDMETHODCALLTYPE putref_Map(IMap* map) override {
        map_ = map;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Geometry(IGeometry** geometry) override {
        if (!geometry)
            return E_POINTER;
        *geometry = nullptr;
        // A frame with no box yet returns S_OK with a null geometry.
        if (!box_)
            return S_OK;
        // A fresh copy of the box is handed out, not the stored envelope.
        return copy_envelope(box_)->QueryInterface(IID_IGeometry,
                                                   reinterpret_cast<void**>(geometry));
    }
    HRESULT STDMETHODCALLTYPE put_Geometry(IGeometry* geometry) override {
        if (!geometry)
            return E_POINTER;
        TComInterface<IEnvelope> box;
        // Only the envelope of the given geometry is kept, so a polygon becomes its bounding box.
        // If get_Envelope fails, the previous box stays.
        HRESULT hr = geometry->get_Envelope(&box);
        if (FAILED(hr))
            return hr;
        box_ = box;
        return S_OK;
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IMapFrame>(riid))
            return static_cast<IMapFrame*>(this);
        if (is_one_of<IElement>(riid))
            return static_cast<IElement*>(this);
        return nullptr;
    }

private:
    TComInterface<IMap> map_;
    TComInterface<IEnvelope> box_;
};

} // namespace

page_layout_obj::page_layout_obj(std::function<void(IMap*)> map_shown)
    : map_shown_(std::move(map_shown)) {}

void* page_layout_obj::find_interface(REFIID riid) {
    if (is_one_of<IUnknown, IPageLayout>(riid))
        return static_cast<IPageLayout*>(this);
    if (is_one_of<IGraphicsContainer>(riid))
        return static_cast<IGraphicsContainer*>(this);
    if (is_one_of<IActiveView>(riid))
        return static_cast<IActiveView*>(this);
    return nullptr;
}

// The LONG argument is ignored, so elements stay in the order added.
HRESULT page_layout_obj::AddElement(IElement* element, LONG) {
    if (!element)
        return E_POINTER;
    // same_object compares object identity rather than interface pointers, so the same element
    // reached through another interface is also refused.
    for (const TComInterface<IElement>& held : elements_)
        if (same_object(held, element))
            return fail(E_INVALIDARG, "the element is on the page already");
    // The element is stored before the frame check, so it stays on the page whether or not it is a
    // frame with a map.
    elements_.emplace_back(element);
    IMapFrame* frame = nullptr;
    if (SUCCEEDED(element->QueryInterface(IID_IMapFrame, reinterpret_cast<void**>(&frame)))) {
        TComInterface<IMap> map;
        frame->get_Map(&map);
        frame->Release();
        // map_shown_ is called only when a frame is added and already holds a map; a map set on
        // the frame afterwards does not call it.
        if (map && map_shown_)
            map_shown_(map);
    }
    return S_OK;
}

HRESULT page_layout_obj::Reset() {
    next_ = 0;
    return S_OK;
}

HRESULT page_layout_obj::Next(IElement** element) {
    if (!element)
        return E_POINTER;
    *element = nullptr;
    // Next walks the elements in the order added, with one cursor shared with Reset, and returns
    // S_FALSE with null after the last one.
    if (next_ >= elements_.size())
        return S_FALSE;
    *element = elements_[next_++];
    (*element)->AddRef();
    return S_OK;
}

HRESULT page_layout_obj::get_Extent(IEnvelope** extent) {
    return extent_ ? give_envelope(copy_envelope(extent_), extent) : get_FullExtent(extent);
}

HRESULT page_layout_obj::put_Extent(IEnvelope* extent) {
    if (!extent)
        return E_POINTER;
    // Unlike a map's view, any envelope given is stored here, empty ones included.
    extent_ = copy_envelope(extent);
    return S_OK;
}

// The whole sheet until another full extent is set.
HRESULT page_layout_obj::get_FullExtent(IEnvelope** extent) {
    if (full_extent_)
        return give_envelope(copy_envelope(full_extent_), extent);
    // The default full extent runs from the origin to page_width by page_height, and no spatial
    // reference is given to make_envelope.
    return give_envelope(make_envelope(0, 0, page_width, page_height), extent);
}

HRESULT page_layout_obj::put_FullExtent(IEnvelope* extent) {
    if (!extent)
        return E_POINTER;
    full_extent_ = copy_envelope(extent);
    return S_OK;
}

HRESULT create_map_frame(REFIID riid, void** object) {
    return create_object<map_frame_obj>(riid, object);
}

} // namespace ko_host
