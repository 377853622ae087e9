// What every shape shares: its envelope, its projection, the measures of a
// vertex list and of a multi-part shape.
#include <algorithm>

#include "geometry.h"
#include "spatial_reference.h"

namespace ko_host {

// Projection works on a copy of the vertices. If project_vertices fails, the shape is left exactly
// as it was. If it reports no change, the old reference stays even though target differs.
HRESULT geometry_object::project(ISpatialReference* target) {
    // Shapes are mostly read in the system they are projected into: those
    // are left alone without a copy of their vertices.
    if (projection_changes_nothing(reference_, target))
        return S_OK;
    std::vector<vertex> v = vertices();
    bool changed = false;
    HRESULT hr = project_vertices(reference_, target, v, changed);
    if (FAILED(hr))
        return hr;
    // Vertices and reference are replaced together, so a shape never holds projected vertices
    // under its old reference.
    if (changed) {
        set_vertices(v);
        reference_ = target;
    }
    return S_OK;
}

HRESULT new_envelope(const std::vector<vertex>& corners, ISpatialReference* reference,
                     IEnvelope** out);

// The envelope is built afresh from the vertices on each call, in the shape's own reference; a
// shape with no vertices gives an empty envelope.
HRESULT geometry_object::envelope(IEnvelope** out) const {
    return new_envelope(vertices(), reference_, out);
}

// Returns false for a null point, a failing QueryCoords, or a NaN x or y. v may already hold what
// QueryCoords wrote even when false comes back.
bool point_coords(IPoint* point, vertex& v) {
    if (!point || FAILED(point->QueryCoords(&v.x, &v.y)))
        return false;
    return !std::isnan(v.x) && !std::isnan(v.y);
}

// Sums straight segments between consecutive vertices; e.g. (0,0),(3,4),(3,0) gives 5 + 4 = 9.
// Fewer than two vertices give 0, and no closing segment is added.
double vertex_list::curve_length() const {
    double length = 0;
    for (size_t i = 1; i < points_.size(); ++i)
        length += std::hypot(points_[i].x - points_[i - 1].x, points_[i].y - points_[i - 1].y);
    return length;
}

// On an empty list this returns false and leaves v untouched.
bool vertex_list::first_vertex(vertex& v) const {
    if (points_.empty())
        return false;
    v = points_.front();
    return true;
}

bool vertex_list::last_vertex(vertex& v) const {
    if (points_.empty())
        return false;
    v = points_.back();
    return true;
}

// A multipart with no parts at all is also empty, since all_of over nothing is true.
bool multipart::empty() const {
    return std::all_of(parts_.begin(), parts_.end(),
                       [](const part_ref& p) { return p.impl->empty(); });
}

// Concatenates the parts' vertices in part order, which is the order set_vertices relies on to
// write them back.
std::vector<vertex> multipart::vertices() const {
    std::vector<vertex> all;
    for (const part_ref& p : parts_)
        all.insert(all.end(), p.impl->points().begin(), p.impl->points().end());
    return all;
}

// Writes v back in the order vertices() produced and never changes a part's size. Extra values are
// ignored; when v is short, the remaining points keep their old values.
void multipart::set_vertices(const std::vector<vertex>& v) {
    size_t next = 0;
    for (part_ref& p : parts_)
        for (vertex& point : p.impl->points())
            if (next < v.size())
                point = v[next++];
}

// Accepts only host objects whose vertex_list type equals part_type_. A foreign or wrong-typed
// part returns false and nothing is inserted. index must not exceed part_count().
bool multipart::insert_part(IGeometry* part, size_t index) {
    auto* impl = impl_of<vertex_list>(part);
    if (!impl || impl->type() != part_type_)
        return false;
    parts_.insert(parts_.begin() + static_cast<std::ptrdiff_t>(index), part_ref{part, impl});
    return true;
}

void multipart::remove_parts(size_t index, size_t count) {
    auto first = parts_.begin() + static_cast<std::ptrdiff_t>(index);
    parts_.erase(first, first + static_cast<std::ptrdiff_t>(count));
}

// The part is made with part_type_, so its type matches what insert_part checks.
void multipart::append_part(std::vector<vertex> points) {
    auto part = hold<IGeometry>(new_vertex_list(part_type_, std::move(points)));
    insert_part(part, parts_.size());
}

// Each part's own length is added up; no segment joins one part's end to the next part's start.
double multipart::curve_length() const {
    double length = 0;
    for (const part_ref& p : parts_)
        length += p.impl->curve_length();
    return length;
}

// Returns the first vertex of the first part that has one, skipping empty parts.
bool multipart::first_vertex(vertex& v) const {
    for (const part_ref& p : parts_)
        if (p.impl->first_vertex(v))
            return true;
    return false;
}

// Walks the parts backward, so empty trailing parts are skipped.
bool multipart::last_vertex(vertex& v) const {
    for (auto p = parts_.rbegin(); p != parts_.rend(); ++p)
        if (p->impl->last_vertex(v))
            return true;
    return false;
}

} // namespace ko_host
