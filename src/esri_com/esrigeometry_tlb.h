// The host's geometry library: points, curves, multi-part shapes, envelopes
// and spatial references. Coordinates are doubles; positions and counts are
// 32-bit. A collection copies the coordinates of a point it is given; a
// multi-part shape keeps the very part objects it is given.
#pragma once

#include "esri_com/esri_com.h"

namespace Esrigeometry_tlb {

enum esriGeometryType {
    esriGeometryNull = 0,
    esriGeometryPoint = 1,
    esriGeometryMultipoint = 2,
    esriGeometryPolyline = 3,
    esriGeometryPolygon = 4,
    esriGeometryEnvelope = 5,
    esriGeometryPath = 6,
    esriGeometryAny = 7,
    esriGeometryRing = 11,
    esriGeometryLine = 13,
};

struct IEnvelope;
struct IPoint;

struct ISpatialReference : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
};
KO_ESRI_IID(ISpatialReference)

// Answered only by a spatial reference whose system is not known.
struct IUnknownCoordinateSystem : public ISpatialReference {};
KO_ESRI_IID(IUnknownCoordinateSystem)

struct IGeometry : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_GeometryType(esriGeometryType* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SpatialReference(ISpatialReference** reference) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_SpatialReference(ISpatialReference* reference) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsEmpty(VARIANT_BOOL* empty) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetEmpty() = 0;
    // A new envelope around the shape.
    virtual HRESULT STDMETHODCALLTYPE get_Envelope(IEnvelope** envelope) = 0;
    // Projects the shape in place into another spatial reference.
    virtual HRESULT STDMETHODCALLTYPE Project(ISpatialReference* target) = 0;
};
KO_ESRI_IID(IGeometry)

struct IPoint : public IGeometry {
    virtual HRESULT STDMETHODCALLTYPE get_X(double* x) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_X(double x) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Y(double* y) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Y(double y) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Z(double* z) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Z(double z) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_M(double* m) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_M(double m) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutCoords(double x, double y) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryCoords(double* x, double* y) = 0;
};
KO_ESRI_IID(IPoint)

struct IEnvelope : public IGeometry {
    virtual HRESULT STDMETHODCALLTYPE get_XMin(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_XMin(double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_YMin(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_YMin(double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_XMax(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_XMax(double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_YMax(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_YMax(double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Width(double* width) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Height(double* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutCoords(double xmin, double ymin, double xmax,
                                                double ymax) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryCoords(double* xmin, double* ymin, double* xmax,
                                                  double* ymax) = 0;
};
KO_ESRI_IID(IEnvelope)

// A shape with a start and an end. The end points come back as new points.
struct ICurve : public IGeometry {
    virtual HRESULT STDMETHODCALLTYPE get_Length(double* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FromPoint(IPoint** point) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ToPoint(IPoint** point) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsClosed(VARIANT_BOOL* closed) = 0;
};
KO_ESRI_IID(ICurve)

struct IPath : public ICurve {};
KO_ESRI_IID(IPath)

struct IRing : public ICurve {
    // True for a clockwise ring (x right, y up).
    virtual HRESULT STDMETHODCALLTYPE get_IsExterior(VARIANT_BOOL* exterior) = 0;
    // Appends the first point when the ring does not end with it.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};
KO_ESRI_IID(IRing)

// A segment of two points.
struct ILine : public ICurve {
    virtual HRESULT STDMETHODCALLTYPE put_FromPoint(IPoint* point) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ToPoint(IPoint* point) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutCoords(IPoint* from, IPoint* to) = 0;
};
KO_ESRI_IID(ILine)

struct IPolycurve : public ICurve {};
KO_ESRI_IID(IPolycurve)

struct IPolyline : public IPolycurve {};
KO_ESRI_IID(IPolyline)

struct IPolygon : public IPolycurve {
    // Closes every ring.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};
KO_ESRI_IID(IPolygon)

struct IMultipoint : public IGeometry {};
KO_ESRI_IID(IMultipoint)

// The vertices of a path, ring, line or multipoint. The optional positions
// of AddPoint are vertex indexes; a missing one is a VT_ERROR variant with
// DISP_E_PARAMNOTFOUND (or a null pointer); both missing appends.
struct IPointCollection : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_PointCount(LONG* count) = 0;
    // A new point with the coordinates of vertex index.
    virtual HRESULT STDMETHODCALLTYPE get_Point(LONG index, IPoint** point) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddPoint(IPoint* point, VARIANT* before, VARIANT* after) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemovePoints(LONG index, LONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdatePoint(LONG index, IPoint* point) = 0;
};
KO_ESRI_IID(IPointCollection)

// The parts of a polyline (paths) or polygon (rings); positions as above.
struct IGeometryCollection : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_GeometryCount(LONG* count) = 0;
    // The part object itself, not a copy.
    virtual HRESULT STDMETHODCALLTYPE get_Geometry(LONG index, IGeometry** geometry) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddGeometry(IGeometry* geometry, VARIANT* before,
                                                  VARIANT* after) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveGeometries(LONG index, LONG count) = 0;
};
KO_ESRI_IID(IGeometryCollection)

KO_ESRI_CLSID(Point);
KO_ESRI_CLSID(Multipoint);
KO_ESRI_CLSID(Path);
KO_ESRI_CLSID(Ring);
KO_ESRI_CLSID(Line);
KO_ESRI_CLSID(Polyline);
KO_ESRI_CLSID(Polygon);
KO_ESRI_CLSID(Envelope);
KO_ESRI_CLSID(UnknownCoordinateSystem);

} // namespace Esrigeometry_tlb
