// Conversion between the host's geometry and the system's own: points, point
// paths and multi-part objects. Only X and Y pass, unchanged: nothing closes,
// turns or simplifies a shape on the way.
#ifndef KO_ARCGIS_ARCGIS_GEOMETRY_H
#define KO_ARCGIS_ARCGIS_GEOMETRY_H

#include <windows.h>
#include <utilcls.h>

#include "core/geom2d.h"
#include "core/pp2d.h"
#include "esri_com/esrigeometry_tlb.h"

void set_host_point(const Tko_point2d& p, Esrigeometry_tlb::IPoint* point);
void get_host_point(Esrigeometry_tlb::IPoint* point, Tko_point2d& p);
// Makes the host collection's points those of the path, each a host point
// of its own.
void path_to_points(const Tko_pp2d& path, Esrigeometry_tlb::IPointCollection* points);
void points_to_path(Esrigeometry_tlb::IPointCollection* points, Tko_pp2d& path);
// One part per member of the host collection, in its order.
void geometry_to_object(Esrigeometry_tlb::IGeometryCollection* geometries, Tko_op2d& object);
// The paths of the polyline (the rings of the polygon) become the parts.
void object_to_polyline(const Tko_op2d& object, Esrigeometry_tlb::IPolyline* polyline);
void object_to_polygon(const Tko_op2d& object, Esrigeometry_tlb::IPolygon* polygon);

#endif
