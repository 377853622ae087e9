/*
 * Moves X and Y between host geometry and the system's points, paths and multi-part objects.
 * Writing clears the host collection and then adds one new host point per vertex, or one new path
 * or ring per part filled through path_to_points. Reading resizes a path to the host's point
 * count, and rebuilds an object from each member that has a point collection. Each entry checks
 * its host pointer before use.
 */
#include "arcgis/arcgis_geometry.h"

#include "arcgis/arcgis_text.h"

using namespace Esrigeometry_tlb;

namespace {

// The parts of the object become new host paths (or rings) of the target,
// which loses the parts it had. An empty target ends the operation.
template <class Part>
void object_to_parts(const Tko_op2d& object, IUnknown* target, REFCLSID part_class,
                     const char* what) {
    require_host_object(target, what);
    TComInterface<IGeometryCollection> parts(target);
    LONG count = 0;
    parts->get_GeometryCount(&count);
    // Without this a reused target would keep its old parts ahead of the new ones.
    if (count > 0)
        parts->RemoveGeometries(0, count);
    for (unsigned i = 0; i < object.count(); ++i) {
        TComInterface<Part> part = create_host_object<Part>(part_class);
        TComInterface<IPointCollection> points(part.get());
        path_to_points(*object.part(i), points);
        // Both position arguments are left missing, so each part is appended and the parts keep
        // the object's order.
        Tko_missing_arg before, after;
        parts->AddGeometry(part, before.get(), after.get());
    }
}

} // namespace

void set_host_point(const Tko_point2d& p, IPoint* point) {
    TComInterface<IPoint> held(point);
    require_host_object(point, "set_host_point");
    // Only X and Y are set; any Z or M of the host point is left untouched.
    held->put_X(p.x);
    held->put_Y(p.y);
}

namespace {

// Inlined into points_to_path, which calls it for every vertex it reads.
inline void read_host_point(IPoint* point, Tko_point2d& p) {
    TComInterface<IPoint> held(point);
    require_host_object(point, "get_host_point");
    held->get_X(&p.x);
    held->get_Y(&p.y);
}

} // namespace

void get_host_point(IPoint* point, Tko_point2d& p) {
    read_host_point(point, p);
}

void path_to_points(const Tko_pp2d& path, IPointCollection* points) {
    TComInterface<IPointCollection> held(points);
    require_host_object(points, "path_to_points");
    LONG count = 0;
    held->get_PointCount(&count);
    // A collection of 5 points written from a path of 3 holds just those 3 afterwards.
    if (count > 0)
        held->RemovePoints(0, count);
    for (unsigned i = 0; i < path.count(); ++i) {
        TComInterface<IPoint> point = create_host_object<IPoint>(CLSID_Point);
        set_host_point(path.point(i), point);
        Tko_missing_arg before, after;
        // Missing position arguments append, so the points keep the path's order.
        held->AddPoint(point, before.get(), after.get());
    }
}

void points_to_path(IPointCollection* points, Tko_pp2d& path) {
    TComInterface<IPointCollection> held(points);
    require_host_object(points, "points_to_path");
    LONG count = 0;
    held->get_PointCount(&count);
    // A negative count from the host becomes an empty path.
    path.resize(count > 0 ? static_cast<unsigned>(count) : 0);
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IPoint> point;
        held->get_Point(i, &point);
        Tko_point2d p;
        // A point the host does not give back ends the operation in the pointer check.
        read_host_point(point, p);
        // Stored from its two coordinates as the host wrote them, not copied
        // whole: a wide read right after two narrow writes stalls.
        path.set_point(static_cast<unsigned>(i), Tko_point2d(p.x, p.y));
    }
}

void geometry_to_object(IGeometryCollection* geometries, Tko_op2d& object) {
    TComInterface<IGeometryCollection> held(geometries);
    require_host_object(geometries, "geometry_to_object");
    // The object is replaced, not added to.
    object.clear();
    LONG count = 0;
    held->get_GeometryCount(&count);
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IGeometry> member;
        held->get_Geometry(i, &member);
        if (!member)
            continue;
        TComInterface<IPointCollection> points(member.get());
        // Members without a point collection are skipped, so the object can have fewer parts than
        // the collection has members.
        if (points)
            points_to_path(points, *object.add_part());
    }
}

void object_to_polyline(const Tko_op2d& object, IPolyline* polyline) {
    TComInterface<IPolyline> held(polyline);
    object_to_parts<IPath>(object, held, CLSID_Path, "object_to_polyline");
}

void object_to_polygon(const Tko_op2d& object, IPolygon* polygon) {
    TComInterface<IPolygon> held(polygon);
    object_to_parts<IRing>(object, held, CLSID_Ring, "object_to_polygon");
}
