// Points, envelopes and the single-part shapes: paths, rings, lines and
// multipoints with their point collections.
#include <algorithm>
#include <type_traits>

#include "geometry.h"

using namespace Esrigeometry_tlb;

namespace ko_host {
namespace {

// Shared setter body: any value is taken, NaN included. A NaN x or y makes a point read as empty,
// and a NaN xmin does the same for an envelope.
HRESULT put_value(double& field, double value) {
    field = value;
    return S_OK;
}

// Coordinates are held directly, with NaN in x or y marking the point empty. Z and M ride along
// but take no part in vertices(), so projection moves only x and y.
class point_obj final : public geometry_methods<IPoint, point_obj>, public geometry_object {
public:
    // By default a point is built empty.
    explicit point_obj(const vertex& v = {NAN, NAN}) : x_(v.x), y_(v.y) {}
    KO_HOST_IUNKNOWN

    // Makes a released point new again: these coordinates, no Z, M or
    // spatial reference.
    void renew(const vertex& v) {
        x_ = v.x;
        y_ = v.y;
        z_ = m_ = NAN;
    }

    esriGeometryType type() const override { return esriGeometryPoint; }
    bool empty() const override { return std::isnan(x_) || std::isnan(y_); }
    void clear() override { x_ = y_ = z_ = m_ = NAN; }
    // Gives at most one vertex and none when empty, so projecting or enveloping an empty point
    // changes nothing.
    std::vector<vertex> vertices() const override {
        return empty() ? std::vector<vertex>() : std::vector<vertex>{{x_, y_}};
    }
    // Only the first vertex is taken; an empty list leaves the point as it was, and Z and M keep
    // their values.
    void set_vertices(const std::vector<vertex>& v) override {
        if (!v.empty()) {
            x_ = v[0].x;
            y_ = v[0].y;
        }
    }

    HRESULT STDMETHODCALLTYPE get_X(double* x) override { return get_value(x, x_); }
    HRESULT STDMETHODCALLTYPE put_X(double x) override { return put_value(x_, x); }
    HRESULT STDMETHODCALLTYPE get_Y(double* y) override { return get_value(y, y_); }
    HRESULT STDMETHODCALLTYPE put_Y(double y) override { return put_value(y_, y); }
    HRESULT STDMETHODCALLTYPE get_Z(double* z) override { return get_value(z, z_); }
    HRESULT STDMETHODCALLTYPE put_Z(double z) override { return put_value(z_, z); }
    HRESULT STDMETHODCALLTYPE get_M(double* m) override { return get_value(m, m_); }
    HRESULT STDMETHODCALLTYPE put_M(double m) override { return put_value(m_, m); }
    // Z and M keep their values.
    HRESULT STDMETHODCALLTYPE PutCoords(double x, double y) override {
        x_ = x;
        y_ = y;
        return S_OK;
    }
    // NaN coordinates are returned as they are; callers needing a real point use point_coords.
    HRESULT STDMETHODCALLTYPE QueryCoords(double* x, double* y) override {
        if (!x || !y)
            return E_POINTER;
        *x = x_;
        *y = y_;
        return S_OK;
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IGeometry, IPoint>(riid))
            return static_cast<IPoint*>(this);
        return nullptr;
    }
    // Parks the point in spares instead of deleting it, unless spares is full.
    void last_released() override;

private:
    double x_, y_, z_ = NAN, m_ = NAN;
};

// Points that their last holder has released wait here to be handed out again
// as new points, so that reading a shape point by point allocates nothing per
// point; a point that someone still holds is never among them. Host objects
// live on one thread (their counts are not atomic), so one list serves. It
// has no destructor: points left in it at exit stay reachable.
struct spare_points {
    // At most this many released points wait; releases beyond that delete the point.
    static constexpr size_t capacity = 16;
    point_obj* points[capacity];
    size_t count;
};
// It sits at namespace scope, so count is zero before any point is made.
spare_points spares;

// Reuses the most recently parked point (last in, first out) when one waits, otherwise allocates.
// The point comes back with a count of zero, and the caller adds the first reference.
point_obj* take_point(const vertex& v) {
    if (spares.count == 0)
        return new point_obj(v);
    point_obj* point = spares.points[--spares.count];
    point->renew(v);
    return point;
}

// A point is an IPoint: no interface lookup on the way out.
HRESULT give_point(const vertex& v, IPoint** out) {
    // A null out is rejected before any point is taken, so nothing is allocated or unparked.
    if (!out)
        return E_POINTER;
    point_obj* point = take_point(v);
    // This single reference belongs to *out; releasing it sends the point back to spares.
    point->add_ref();
    *out = point;
    return S_OK;
}

// Runs when the count reaches zero. The spatial reference is dropped first, so a parked point
// holds none, then the point is deleted if spares is full or pushed on top of it.
void point_obj::last_released() {
    set_reference(nullptr);
    if (spares.count == spare_points::capacity) {
        delete this;
        return;
    }
    spares.points[spares.count++] = this;
}

// IPointCollection over Self's vertex_list.
template <class Self> class point_collection_methods : public IPointCollection {
public:
    HRESULT STDMETHODCALLTYPE get_PointCount(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(items().size());
        return S_OK;
    }
    // Each call hands out a fresh or recycled point holding a copy of the vertex. Changing that
    // point leaves the shape alone until UpdatePoint writes it back.
    HRESULT STDMETHODCALLTYPE get_Point(LONG index, IPoint** point) override {
        if (!point)
            return E_POINTER;
        *point = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= items().size())
            return fail(E_INVALIDARG, "point index out of range");
        return give_point(items()[static_cast<size_t>(index)], point);
    }
    // A line refuses before any argument is read. The coordinates are copied, so the caller's
    // point stays separate. On a bad position nothing is inserted and the failure is returned.
    HRESULT STDMETHODCALLTYPE AddPoint(IPoint* point, VARIANT* before, VARIANT* after) override {
        if (self().fixed_size())
            return fail(E_NOTIMPL, "a line keeps its two points");
        vertex v{};
        if (!point_coords(point, v))
            return fail(E_INVALIDARG, "an empty point cannot be added");
        size_t index = 0;
        HRESULT hr = insert_position(before, after, items().size(), index);
        if (SUCCEEDED(hr))
            items().insert(items().begin() + static_cast<std::ptrdiff_t>(index), v);
        return hr;
    }
    // The range [index, index+count) must lie inside the points; count 0 removes nothing.
    HRESULT STDMETHODCALLTYPE RemovePoints(LONG index, LONG count) override {
        if (self().fixed_size())
            return fail(E_NOTIMPL, "a line keeps its two points");
        if (index < 0 || count < 0 || static_cast<size_t>(index) + count > items().size())
            return fail(E_INVALIDARG, "points out of range");
        auto first = items().begin() + index;
        items().erase(first, first + count);
        return S_OK;
    }
    // Lines accept this too, since the count stays the same; e.g. UpdatePoint(1, p) moves a line's
    // end point.
    HRESULT STDMETHODCALLTYPE UpdatePoint(LONG index, IPoint* point) override {
        vertex v{};
        if (index < 0 || static_cast<size_t>(index) >= items().size())
            return fail(E_INVALIDARG, "point index out of range");
        if (!point_coords(point, v))
            return fail(E_INVALIDARG, "an empty point cannot be set");
        items()[static_cast<size_t>(index)] = v;
        return S_OK;
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
    // The qualified name reaches vertex_list's own points(), the stored vertices.
    std::vector<vertex>& items() { return self().vertex_list::points(); }
};

// The base of a shape's own interface: ICurve for curves.
template <class I, class Self>
using shape_methods = std::conditional_t<std::is_base_of_v<ICurve, I>, curve_methods<I, Self>,
                                         geometry_methods<I, Self>>;

// A path, ring, line or multipoint: its interface I and IPointCollection.
template <class I, class Self>
class list_shape : public shape_methods<I, Self>,
                   public point_collection_methods<Self>,
                   public vertex_list {
public:
    using vertex_list::vertex_list;
    KO_HOST_IUNKNOWN

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IGeometry, I>(riid))
            return static_cast<I*>(this);
        if (std::is_base_of_v<ICurve, I> && is_one_of<ICurve>(riid))
            return static_cast<I*>(this);
        if (is_one_of<IPointCollection>(riid))
            return static_cast<IPointCollection*>(this);
        return nullptr;
    }
};

class path_obj final : public list_shape<IPath, path_obj> {
public:
    explicit path_obj(std::vector<vertex> points = {})
        : list_shape(esriGeometryPath, std::move(points)) {}
};

class multipoint_obj final : public list_shape<IMultipoint, multipoint_obj> {
public:
    explicit multipoint_obj(std::vector<vertex> points = {})
        : list_shape(esriGeometryMultipoint, std::move(points)) {}
};

// Rings keep their points as given: nothing closes them but Close.
class ring_obj final : public list_shape<IRing, ring_obj> {
public:
    explicit ring_obj(std::vector<vertex> points = {})
        : list_shape(esriGeometryRing, std::move(points)) {}

    // Shoelace sum over consecutive vertices plus the wrap from last to first, which is zero for
    // an already closed ring, so open and closed rings give the same sign. For
    // (0,0),(0,1),(1,1),(1,0) the terms are 0, -1, -1, 0, a total of -2, so the ring is exterior.
    // Fewer than three points give 0, which reads as not exterior.
    HRESULT STDMETHODCALLTYPE get_IsExterior(VARIANT_BOOL* exterior) override {
        if (!exterior)
            return E_POINTER;
        double twice_area = 0;
        const auto& p = points();
        for (size_t i = 0; i + 1 < p.size(); ++i)
            twice_area += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
        if (!p.empty())
            twice_area += p.back().x * p.front().y - p.front().x * p.back().y;
        *exterior = twice_area < 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // Appends the first vertex when the ends differ; an empty ring stays empty.
    HRESULT STDMETHODCALLTYPE Close() override {
        if (!points().empty() && !same_vertex(points().front(), points().back()))
            points().push_back(points().front());
        return S_OK;
    }
};

// A segment: no points until both ends are set, then always two.
class line_obj final : public list_shape<ILine, line_obj> {
public:
    // A new line has no points.
    line_obj() : list_shape(esriGeometryLine) {}
    // This makes AddPoint and RemovePoints fail with E_NOTIMPL, so a line's count stays 0 or 2.
    bool fixed_size() const override { return true; }

    HRESULT STDMETHODCALLTYPE put_FromPoint(IPoint* point) override { return put_end(point, 0); }
    HRESULT STDMETHODCALLTYPE put_ToPoint(IPoint* point) override { return put_end(point, 1); }
    HRESULT STDMETHODCALLTYPE PutCoords(IPoint* from, IPoint* to) override {
        vertex a{}, b{};
        if (!point_coords(from, a) || !point_coords(to, b))
            return fail(E_INVALIDARG, "a line needs two points");
        // Replaces whatever points the line had. If either point is empty, neither end changes.
        points() = {a, b};
        return S_OK;
    }

private:
    // Setting an end of an empty line first fills both ends with v. For example, put_ToPoint with
    // (2,3) on a new line gives (2,3),(2,3) until FromPoint is set.
    HRESULT put_end(IPoint* point, size_t end) {
        vertex v{};
        if (!point_coords(point, v))
            return fail(E_INVALIDARG, "an empty point cannot end a line");
        if (points().empty())
            points() = {v, v};
        points()[end] = v;
        return S_OK;
    }
};

// The box of the vertices, empty when there are none.
class envelope_obj final : public geometry_methods<IEnvelope, envelope_obj>,
                           public geometry_object {
public:
    // Starts empty, with all four bounds NaN.
    envelope_obj() { clear(); }
    KO_HOST_IUNKNOWN

    esriGeometryType type() const override { return esriGeometryEnvelope; }
    // Only xmin_ is tested: extend and PutCoords set all four bounds together, and put_XMin alone
    // decides emptiness.
    bool empty() const override { return std::isnan(xmin_); }
    void clear() override { xmin_ = ymin_ = xmax_ = ymax_ = NAN; }
    // The four corners, starting at (xmin,ymin) and going up, across and down. Projecting them and
    // passing them to set_vertices rebuilds the box around the projected corners.
    std::vector<vertex> vertices() const override {
        if (empty())
            return {};
        return {{xmin_, ymin_}, {xmin_, ymax_}, {xmax_, ymax_}, {xmax_, ymin_}};
    }
    // Becomes the box of any vertex list; e.g. (1,5),(3,2) gives xmin 1, ymin 2, xmax 3, ymax 5.
    // An empty list leaves the envelope empty.
    void set_vertices(const std::vector<vertex>& v) override {
        clear();
        for (const vertex& p : v)
            extend(p);
    }

    HRESULT STDMETHODCALLTYPE get_XMin(double* value) override { return get_value(value, xmin_); }
    HRESULT STDMETHODCALLTYPE put_XMin(double value) override { return put_value(xmin_, value); }
    HRESULT STDMETHODCALLTYPE get_YMin(double* value) override { return get_value(value, ymin_); }
    HRESULT STDMETHODCALLTYPE put_YMin(double value) override { return put_value(ymin_, value); }
    HRESULT STDMETHODCALLTYPE get_XMax(double* value) override { return get_value(value, xmax_); }
    HRESULT STDMETHODCALLTYPE put_XMax(double value) override { return put_value(xmax_, value); }
    HRESULT STDMETHODCALLTYPE get_YMax(double* value) override { return get_value(value, ymax_); }
    HRESULT STDMETHODCALLTYPE put_YMax(double value) override { return put_value(ymax_, value); }
    // NaN for an empty envelope.
    HRESULT STDMETHODCALLTYPE get_Width(double* width) override {
        return get_value(width, xmax_ - xmin_);
    }
    HRESULT STDMETHODCALLTYPE get_Height(double* height) override {
        return get_value(height, ymax_ - ymin_);
    }
    // Each pair is sorted, so PutCoords(3,5,1,2) stores xmin 1, ymin 2, xmax 3, ymax 5.
    HRESULT STDMETHODCALLTYPE PutCoords(double xmin, double ymin, double xmax,
                                        double ymax) override {
        xmin_ = std::min(xmin, xmax);
        xmax_ = std::max(xmin, xmax);
        ymin_ = std::min(ymin, ymax);
        ymax_ = std::max(ymin, ymax);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryCoords(double* xmin, double* ymin, double* xmax,
                                          double* ymax) override {
        if (!xmin || !ymin || !xmax || !ymax)
            return E_POINTER;
        *xmin = xmin_;
        *ymin = ymin_;
        *xmax = xmax_;
        *ymax = ymax_;
        return S_OK;
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IGeometry, IEnvelope>(riid))
            return static_cast<IEnvelope*>(this);
        return nullptr;
    }

private:
    // The first vertex sets all four bounds; later vertices only widen them.
    void extend(const vertex& p) {
        if (empty()) {
            xmin_ = xmax_ = p.x;
            ymin_ = ymax_ = p.y;
            return;
        }
        xmin_ = std::min(xmin_, p.x);
        xmax_ = std::max(xmax_, p.x);
        ymin_ = std::min(ymin_, p.y);
        ymax_ = std::max(ymax_, p.y);
    }
    double xmin_, ymin_, xmax_, ymax_;
};

} // namespace

HRESULT new_point(const vertex& v, IPoint** out) {
    return give_point(v, out);
}

// The point comes with a count of zero; the caller takes the first reference.
host_object* new_point_object(const vertex& v) {
    return take_point(v);
}

// Ring and multipoint are chosen by type; every other type gives a path.
host_object* new_vertex_list(esriGeometryType type, std::vector<vertex> points) {
    switch (type) {
    case esriGeometryRing:
        return new ring_obj(std::move(points));
    case esriGeometryMultipoint:
        return new multipoint_obj(std::move(points));
    default:
        return new path_obj(std::move(points));
    }
}

// The envelope is the box around the corners, not the corners themselves. hand_out deletes it when
// IEnvelope cannot be handed out, for example for a null out.
HRESULT new_envelope(const std::vector<vertex>& corners, ISpatialReference* reference,
                     IEnvelope** out) {
    auto* envelope = new envelope_obj();
    envelope->set_vertices(corners);
    envelope->set_reference(reference);
    return hand_out(envelope, IID_IEnvelope, reinterpret_cast<void**>(out));
}

// A NaN in any bound leaves the envelope empty; hold takes the only reference.
TComInterface<IEnvelope> make_envelope(double xmin, double ymin, double xmax, double ymax,
                                       ISpatialReference* reference) {
    auto* envelope = new envelope_obj();
    if (!std::isnan(xmin) && !std::isnan(ymin) && !std::isnan(xmax) && !std::isnan(ymax))
        envelope->PutCoords(xmin, ymin, xmax, ymax);
    envelope->set_reference(reference);
    return hold<IEnvelope>(envelope);
}

// Returns false for a null envelope, a failed query or any NaN bound; the outputs may still have
// been written.
bool envelope_coords(IEnvelope* envelope, double& xmin, double& ymin, double& xmax, double& ymax) {
    if (!envelope || FAILED(envelope->QueryCoords(&xmin, &ymin, &xmax, &ymax)))
        return false;
    return !std::isnan(xmin) && !std::isnan(ymin) && !std::isnan(xmax) && !std::isnan(ymax);
}

// Moves the holder's reference into *out. On a null out the holder releases it as usual.
HRESULT give_envelope(TComInterface<IEnvelope> envelope, IEnvelope** out) {
    if (!out)
        return E_POINTER;
    *out = envelope.Detach();
    return S_OK;
}

// A null or empty source gives an empty envelope, with whatever spatial reference the source
// reports.
TComInterface<IEnvelope> copy_envelope(IEnvelope* envelope) {
    double xmin = NAN, ymin = NAN, xmax = NAN, ymax = NAN;
    TComInterface<ISpatialReference> reference;
    if (envelope) {
        envelope_coords(envelope, xmin, ymin, xmax, ymax);
        envelope->get_SpatialReference(&reference);
    }
    return make_envelope(xmin, ymin, xmax, ymax, reference);
}

// Class-factory points also come from spares.
HRESULT create_point(REFIID riid, void** object) {
    return hand_out(take_point({NAN, NAN}), riid, object);
}
HRESULT create_multipoint(REFIID riid, void** object) {
    return create_object<multipoint_obj>(riid, object);
}
HRESULT create_path(REFIID riid, void** object) {
    return create_object<path_obj>(riid, object);
}
HRESULT create_ring(REFIID riid, void** object) {
    return create_object<ring_obj>(riid, object);
}
HRESULT create_line(REFIID riid, void** object) {
    return create_object<line_obj>(riid, object);
}
HRESULT create_envelope(REFIID riid, void** object) {
    return create_object<envelope_obj>(riid, object);
}

} // namespace ko_host
