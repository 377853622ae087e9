// Host geometry: points, paths, rings, lines, multipoints, polylines,
// polygons and envelopes. Every shape keeps its vertices as x, y pairs and a
// spatial reference (none at first). The interface methods live in small
// templates shared by the shape classes.
#pragma once

#include <cmath>
#include <vector>

#include <utilcls.h>

#include "esri_com/esrigeometry_tlb.h"
#include "host_object.h"

namespace ko_host {

using Esrigeometry_tlb::esriGeometryType;
using Esrigeometry_tlb::IEnvelope;
using Esrigeometry_tlb::IGeometry;
using Esrigeometry_tlb::IPoint;
using Esrigeometry_tlb::ISpatialReference;

struct vertex {
    double x;
    double y;
};
inline bool same_vertex(const vertex& a, const vertex& b) {
    return a.x == b.x && a.y == b.y;
}

// What host code knows of every shape.
class geometry_object : public host_object {
public:
    virtual esriGeometryType type() const = 0;
    virtual bool empty() const = 0;
    virtual void clear() = 0;
    // Every vertex in order; set_vertices takes as many back.
    virtual std::vector<vertex> vertices() const = 0;
    virtual void set_vertices(const std::vector<vertex>& v) = 0;

    ISpatialReference* reference() const { return reference_; }
    void set_reference(ISpatialReference* r) { reference_ = r; }
    HRESULT project(ISpatialReference* target);
    HRESULT envelope(IEnvelope** out) const;

private:
    TComInterface<ISpatialReference> reference_;
};

// A new host object held by an interface holder.
template <class I> TComInterface<I> hold(host_object* object) {
    TComInterface<I> holder;
    hand_out(object, TComInterface<I>::iid(), reinterpret_cast<void**>(&holder));
    return holder;
}

// Hands out a new point with the coordinates of v.
HRESULT new_point(const vertex& v, IPoint** out);
// The x and y of any host point; false for an empty one.
bool point_coords(IPoint* point, vertex& v);

// IGeometry over Self's geometry_object.
template <class I, class Self> class geometry_methods : public I {
public:
    HRESULT STDMETHODCALLTYPE get_GeometryType(esriGeometryType* type) override {
        if (!type)
            return E_POINTER;
        *type = self().type();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_SpatialReference(ISpatialReference** reference) override {
        return get_ref(reference, self().reference());
    }
    HRESULT STDMETHODCALLTYPE putref_SpatialReference(ISpatialReference* reference) override {
        self().set_reference(reference);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsEmpty(VARIANT_BOOL* empty) override {
        return get_bool(empty, self().empty());
    }
    HRESULT STDMETHODCALLTYPE SetEmpty() override {
        self().clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Envelope(IEnvelope** envelope) override {
        return self().envelope(envelope);
    }
    HRESULT STDMETHODCALLTYPE Project(ISpatialReference* target) override {
        return self().project(target);
    }

protected:
    Self& self() { return static_cast<Self&>(*this); }
};

// ICurve over Self's curve_length, first_vertex and last_vertex.
template <class I, class Self> class curve_methods : public geometry_methods<I, Self> {
public:
    HRESULT STDMETHODCALLTYPE get_Length(double* length) override {
        if (!length)
            return E_POINTER;
        *length = this->self().curve_length();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_FromPoint(IPoint** point) override {
        vertex v{NAN, NAN};
        this->self().first_vertex(v);
        return new_point(v, point);
    }
    HRESULT STDMETHODCALLTYPE get_ToPoint(IPoint** point) override {
        vertex v{NAN, NAN};
        this->self().last_vertex(v);
        return new_point(v, point);
    }
    HRESULT STDMETHODCALLTYPE get_IsClosed(VARIANT_BOOL* closed) override {
        if (!closed)
            return E_POINTER;
        vertex a{}, b{};
        bool yes = this->self().first_vertex(a) && this->self().last_vertex(b) &&
                   same_vertex(a, b) && this->self().curve_length() > 0;
        *closed = yes ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
};

// The vertices of one path, ring, line or multipoint.
class vertex_list : public geometry_object {
public:
    explicit vertex_list(esriGeometryType type, std::vector<vertex> points = {})
        : type_(type), points_(std::move(points)) {}

    esriGeometryType type() const override { return type_; }
    bool empty() const override { return points_.empty(); }
    void clear() override { points_.clear(); }
    std::vector<vertex> vertices() const override { return points_; }
    void set_vertices(const std::vector<vertex>& v) override { points_ = v; }

    std::vector<vertex>& points() { return points_; }
    const std::vector<vertex>& points() const { return points_; }
    // A line keeps its two points: nothing is added or removed.
    virtual bool fixed_size() const { return false; }

    double curve_length() const;
    bool first_vertex(vertex& v) const;
    bool last_vertex(vertex& v) const;

private:
    esriGeometryType type_;
    std::vector<vertex> points_;
};

// A new path, ring or multipoint of these vertices.
host_object* new_vertex_list(esriGeometryType type, std::vector<vertex> points);

// A polyline (of paths) or polygon (of rings). The parts are the very objects
// added; the collection holds a reference to each.
class multipart : public geometry_object {
public:
    explicit multipart(esriGeometryType type, esriGeometryType part_type)
        : type_(type), part_type_(part_type) {}

    esriGeometryType type() const override { return type_; }
    esriGeometryType part_type() const { return part_type_; }
    bool empty() const override;
    void clear() override { parts_.clear(); }
    std::vector<vertex> vertices() const override;
    void set_vertices(const std::vector<vertex>& v) override;

    size_t part_count() const { return parts_.size(); }
    vertex_list& part(size_t i) const { return *parts_[i].impl; }
    IGeometry* part_interface(size_t i) const { return parts_[i].holder; }
    // Inserts a part of the right type at index; false for another kind.
    bool insert_part(IGeometry* part, size_t index);
    void remove_parts(size_t index, size_t count);
    void append_part(std::vector<vertex> points);

    double curve_length() const;
    bool first_vertex(vertex& v) const;
    bool last_vertex(vertex& v) const;

private:
    struct part_ref {
        TComInterface<IGeometry> holder;
        vertex_list* impl;
    };
    esriGeometryType type_;
    esriGeometryType part_type_;
    std::vector<part_ref> parts_;
};

// A new envelope of the corners (empty when any is not a number), and a new
// envelope with the corners and spatial reference of another (empty for
// none).
TComInterface<IEnvelope> make_envelope(double xmin, double ymin, double xmax, double ymax,
                                       ISpatialReference* reference = nullptr);
TComInterface<IEnvelope> copy_envelope(IEnvelope* envelope);
// Hands the envelope out through an out parameter (E_POINTER without one).
HRESULT give_envelope(TComInterface<IEnvelope> envelope, IEnvelope** out);
// The corners of an envelope; false for none or an empty one.
bool envelope_coords(IEnvelope* envelope, double& xmin, double& ymin, double& xmax, double& ymax);

// A new empty polyline or polygon.
multipart* new_multipart(esriGeometryType type);
// A new point.
host_object* new_point_object(const vertex& v);

HRESULT create_point(REFIID riid, void** object);
HRESULT create_multipoint(REFIID riid, void** object);
HRESULT create_path(REFIID riid, void** object);
HRESULT create_ring(REFIID riid, void** object);
HRESULT create_line(REFIID riid, void** object);
HRESULT create_polyline(REFIID riid, void** object);
HRESULT create_polygon(REFIID riid, void** object);
HRESULT create_envelope(REFIID riid, void** object);

} // namespace ko_host
