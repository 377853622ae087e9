// Polylines and polygons: collections of the very path and ring objects they
// are given.
#include "geometry.h"

using namespace Esrigeometry_tlb;

namespace ko_host {
namespace {

// IGeometryCollection over Self's multipart.
template <class Self> class geometry_collection_methods : public IGeometryCollection {
public:
    HRESULT STDMETHODCALLTYPE get_GeometryCount(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(self().part_count());
        return S_OK;
    }
    // The part comes with a reference added for the caller; an index outside 0..count-1 leaves
    // *geometry null.
    HRESULT STDMETHODCALLTYPE get_Geometry(LONG index, IGeometry** geometry) override {
        if (!geometry)
            return E_POINTER;
        *geometry = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= self().part_count())
            return fail(E_INVALIDARG, "part index out of range");
        *geometry = self().part_interface(static_cast<size_t>(index));
        (*geometry)->AddRef();
        return S_OK;
    }
    // before and after are optional indexes: before=i inserts at i, after=i inserts at i+1, and
    // neither appends. For example, with 3 parts, after=2 gives index 3, the end.
    HRESULT STDMETHODCALLTYPE AddGeometry(IGeometry* geometry, VARIANT* before,
                                          VARIANT* after) override {
        if (!geometry)
            return E_POINTER;
        size_t index = 0;
        HRESULT hr = insert_position(before, after, self().part_count(), index);
        if (FAILED(hr))
            return hr;
        // A refused part leaves the collection unchanged, and the message names the part type the
        // shape needs.
        if (!self().insert_part(geometry, index))
            return fail(E_INVALIDARG, self().part_type() == esriGeometryRing
                                          ? "a polygon takes rings only"
                                          : "a polyline takes paths only");
        return S_OK;
    }
    // The range [index, index+count) must lie inside the parts; count 0 removes nothing.
    HRESULT STDMETHODCALLTYPE RemoveGeometries(LONG index, LONG count) override {
        if (index < 0 || count < 0 || static_cast<size_t>(index) + count > self().part_count())
            return fail(E_INVALIDARG, "parts out of range");
        self().remove_parts(static_cast<size_t>(index), static_cast<size_t>(count));
        return S_OK;
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
};

// Combines the curve methods, the part collection and the multipart storage; each final class
// supplies its interface and its part type.
template <class I, class Self>
class parts_shape : public curve_methods<I, Self>,
                    public geometry_collection_methods<Self>,
                    public multipart {
public:
    using multipart::multipart;
    KO_HOST_IUNKNOWN

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IGeometry, ICurve, IPolycurve, I>(riid))
            return static_cast<I*>(this);
        if (is_one_of<IGeometryCollection>(riid))
            return static_cast<IGeometryCollection*>(this);
        return nullptr;
    }
};

class polyline_obj final : public parts_shape<IPolyline, polyline_obj> {
public:
    // The arguments are the shape's own type, then the type every part must have.
    polyline_obj() : parts_shape(esriGeometryPolyline, esriGeometryPath) {}
};

class polygon_obj final : public parts_shape<IPolygon, polygon_obj> {
public:
    polygon_obj() : parts_shape(esriGeometryPolygon, esriGeometryRing) {}

    // Each ring whose ends differ gets its first vertex appended; empty rings and already closed
    // rings are untouched, so a second call adds nothing.
    HRESULT STDMETHODCALLTYPE Close() override {
        for (size_t i = 0; i < part_count(); ++i) {
            auto& p = part(i).points();
            if (!p.empty() && !same_vertex(p.front(), p.back()))
                p.push_back(p.front());
        }
        return S_OK;
    }
};

} // namespace

// Any type other than polygon gives a polyline.
multipart* new_multipart(esriGeometryType type) {
    if (type == esriGeometryPolygon)
        return new polygon_obj();
    return new polyline_obj();
}

HRESULT create_polyline(REFIID riid, void** object) {
    return create_object<polyline_obj>(riid, object);
}
HRESULT create_polygon(REFIID riid, void** object) {
    return create_object<polygon_obj>(riid, object);
}

} // namespace ko_host
