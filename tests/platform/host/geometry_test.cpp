// Host geometry: point and part collections with their optional positions,
// shared part objects, type codes, lines and envelopes.
#include <cmath>

#include "host_test_support.h"

using namespace Esrigeometry_tlb;
using namespace host_test;

namespace {

// A VARIANT of type VT_ERROR holding DISP_E_PARAMNOTFOUND is the COM form of an omitted optional
// argument; the test expects it to act like a null pointer.
VARIANT missing() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// Reads only the X of each vertex, in order, which is enough to see where points were inserted.
std::vector<double> xs(IPointCollection* points) {
    std::vector<double> result;
    LONG n = 0;
    points->get_PointCount(&n);
    for (LONG i = 0; i < n; ++i) {
        TComInterface<IPoint> p;
        points->get_Point(i, &p);
        double x = 0;
        p->get_X(&x);
        result.push_back(x);
    }
    return result;
}

} // namespace

TEST(HostGeometry, PointsGoWhereTheOptionalPositionsSay) {
    auto path = make<IPointCollection>(CLSID_Path);
    VARIANT none = missing();
    ASSERT_EQ(S_OK, path->AddPoint(point(1, 0), &none, &none));
    ASSERT_EQ(S_OK, path->AddPoint(point(2, 0), nullptr, nullptr));
    VARIANT first = long_variant(0);
    ASSERT_EQ(S_OK, path->AddPoint(point(3, 0), &first, &none));
    ASSERT_EQ(S_OK, path->AddPoint(point(4, 0), &none, &first));
    // Trace: 1 is appended, then 2; 3 goes before index 0, giving 3, 1, 2; 4 goes after index 0,
    // the 3, giving 3, 4, 1, 2.
    EXPECT_EQ((std::vector<double>{3, 4, 1, 2}), xs(path));

    // Refused: a position both before and after, index 4 in a collection of four points (valid
    // indices 0 to 3), and a point with no coordinates.
    EXPECT_EQ(E_INVALIDARG, path->AddPoint(point(5, 0), &first, &first));
    VARIANT beyond = long_variant(4);
    EXPECT_EQ(E_INVALIDARG, path->AddPoint(point(5, 0), &beyond, &none));
    EXPECT_EQ(E_INVALIDARG, path->AddPoint(make<IPoint>(CLSID_Point), nullptr, nullptr));

    // RemovePoints(1, 2) takes 4 and 1 out of 3, 4, 1, 2, leaving 3, 2; the same call then fails
    // because only indices 0 and 1 remain.
    EXPECT_EQ(S_OK, path->RemovePoints(1, 2));
    EXPECT_EQ((std::vector<double>{3, 2}), xs(path));
    EXPECT_EQ(E_INVALIDARG, path->RemovePoints(1, 2));
    EXPECT_EQ(S_OK, path->RemovePoints(0, 2));
    EXPECT_TRUE(xs(path).empty());
}

TEST(HostGeometry, APointHandedOutIsACopyOfTheVertex) {
    auto path = make<IPointCollection>(CLSID_Path);
    path->AddPoint(point(1, 2), nullptr, nullptr);
    TComInterface<IPoint> p;
    path->get_Point(0, &p);
    // Moving the handed-out point leaves the vertex at x 1.
    p->put_X(9);
    EXPECT_EQ((std::vector<double>{1}), xs(path));
}

// Points handed out by a collection are taken from those released before:
// the object a holder let go comes back as a new point, and one that is still
// held is never handed out again.
TEST(HostGeometry, AReleasedPointComesBackNewAndAHeldOneNeverChanges) {
    auto path = make<IPointCollection>(CLSID_Path);
    for (double x : {1, 3, 5})
        path->AddPoint(point(x, x + 1), nullptr, nullptr);
    TComInterface<IPoint> held;
    path->get_Point(0, &held);
    IPoint* released = nullptr;
    {
        TComInterface<IPoint> p;
        path->get_Point(1, &p);
        // While held is still held, the next point handed out is a different object.
        ASSERT_NE(held.get(), p.get());
        p->put_Z(7);
        p->put_M(8);
        p->putref_SpatialReference(make<ISpatialReference>(CLSID_UnknownCoordinateSystem));
        // The raw pointer is kept only to compare identity after p releases the point at the end
        // of the block.
        released = p.get();
    }
    TComInterface<IPoint> again;
    path->get_Point(2, &again);
    // The object released at the block's end is reused for vertex 2.
    EXPECT_EQ(released, again.get()) << "the released point object is handed out again";
    double x = 0, y = 0, z = 0, m = 0;
    again->QueryCoords(&x, &y);
    again->get_Z(&z);
    again->get_M(&m);
    EXPECT_EQ(5, x);
    EXPECT_EQ(6, y);
    // The reused object is reset: vertex 2's coordinates (5, 6), NaN for Z and M, and no spatial
    // reference from its earlier use.
    EXPECT_TRUE(std::isnan(z) && std::isnan(m)) << "no Z or M of its former holder";
    TComInterface<ISpatialReference> reference;
    again->get_SpatialReference(&reference);
    EXPECT_FALSE(reference.IsBound());
    held->QueryCoords(&x, &y);
    EXPECT_EQ(1, x);
    // The point held all along still has vertex 0's coordinates.
    EXPECT_EQ(2, y);
}

TEST(HostGeometry, ManyPointsHeldAtOnceAreDistinctObjects) {
    auto path = make<IPointCollection>(CLSID_Path);
    const LONG n = 100;
    for (LONG i = 0; i < n; ++i)
        path->AddPoint(point(i, -i), nullptr, nullptr);
    // In the second round the hundred points released with the first round's vector are handed out
    // again, and each held point must still be a separate object with its own vertex.
    for (int round = 0; round < 2; ++round) {
        std::vector<TComInterface<IPoint>> points(n);
        for (LONG i = 0; i < n; ++i)
            path->get_Point(i, &points[i]);
        for (LONG i = 0; i < n; ++i) {
            double x = 0, y = 0;
            points[i]->QueryCoords(&x, &y);
            EXPECT_EQ(i, x);
            EXPECT_EQ(-i, y);
            for (LONG k = 0; k < i; ++k)
                ASSERT_NE(points[k].get(), points[i].get()) << k << " " << i;
        }
    }
}

TEST(HostGeometry, MultiPartShapesKeepTheirPartObjectsInOrder) {
    auto polyline = make<IGeometryCollection>(CLSID_Polyline);
    auto a = make<IPath>(CLSID_Path);
    auto b = make<IPath>(CLSID_Path);
    ASSERT_EQ(S_OK, polyline->AddGeometry(a, nullptr, nullptr));
    VARIANT first = long_variant(0);
    ASSERT_EQ(S_OK, polyline->AddGeometry(b, &first, nullptr));
    TComInterface<IGeometry> got;
    polyline->get_Geometry(1, &got);
    // Inserting b before index 0 moves a to index 1, and the collection returns the very path
    // object, not a copy.
    EXPECT_EQ(static_cast<IGeometry*>(a.get()), got.get());

    TComInterface<IPointCollection>(a.get())->AddPoint(point(1, 1), nullptr, nullptr);
    VARIANT_BOOL empty = VARIANT_TRUE;
    // A point added to the part afterwards makes the polyline non-empty, because the part is
    // shared.
    TComInterface<IGeometry>(polyline.get())->get_IsEmpty(&empty);
    EXPECT_EQ(VARIANT_FALSE, empty);

    // A polyline takes only paths and a polygon only rings; the wrong part type gives
    // E_INVALIDARG.
    EXPECT_EQ(E_INVALIDARG, polyline->AddGeometry(make<IGeometry>(CLSID_Ring), nullptr, nullptr));
    auto polygon = make<IGeometryCollection>(CLSID_Polygon);
    EXPECT_EQ(E_INVALIDARG, polygon->AddGeometry(make<IGeometry>(CLSID_Path), nullptr, nullptr));
    EXPECT_EQ(S_OK, polygon->AddGeometry(make<IGeometry>(CLSID_Ring), nullptr, nullptr));

    // Removing both parts leaves a count of zero.
    EXPECT_EQ(S_OK, polyline->RemoveGeometries(0, 2));
    LONG count = -1;
    polyline->get_GeometryCount(&count);
    EXPECT_EQ(0, count);
}

TEST(HostGeometry, GeometryTypeCodes) {
    const struct {
        const CLSID& clsid;
        esriGeometryType type;
    } cases[] = {{CLSID_Point, esriGeometryPoint},       {CLSID_Multipoint, esriGeometryMultipoint},
                 {CLSID_Polyline, esriGeometryPolyline}, {CLSID_Polygon, esriGeometryPolygon},
                 {CLSID_Envelope, esriGeometryEnvelope}, {CLSID_Path, esriGeometryPath},
                 {CLSID_Ring, esriGeometryRing},         {CLSID_Line, esriGeometryLine}};
    for (const auto& c : cases) {
        esriGeometryType type = esriGeometryNull;
        make<IGeometry>(c.clsid)->get_GeometryType(&type);
        EXPECT_EQ(c.type, type);
    }
    EXPECT_EQ(1, esriGeometryPoint);
    EXPECT_EQ(2, esriGeometryMultipoint);
    EXPECT_EQ(3, esriGeometryPolyline);
    EXPECT_EQ(4, esriGeometryPolygon);
    EXPECT_EQ(13, esriGeometryLine);
}

TEST(HostGeometry, ALineIsTwoPointsThatStayTwo) {
    auto line = make<ILine>(CLSID_Line);
    TComInterface<IPointCollection> points(line.get());
    // The point collection view of a new line has no vertices.
    EXPECT_TRUE(xs(points).empty());
    ASSERT_EQ(S_OK, line->PutCoords(point(1, 5), point(4, 9)));
    EXPECT_EQ((std::vector<double>{1, 4}), xs(points));
    // A line is always two points, so adding or removing through the collection gives E_NOTIMPL.
    EXPECT_EQ(E_NOTIMPL, points->AddPoint(point(0, 0), nullptr, nullptr));
    EXPECT_EQ(E_NOTIMPL, points->RemovePoints(0, 1));
    double length = 0;
    line->get_Length(&length);
    // From (1, 5) to (4, 9): the square root of 3² + 4², which is 5.
    EXPECT_DOUBLE_EQ(5.0, length);
}

TEST(HostGeometry, EnvelopesFromCornersAndAroundShapes) {
    auto envelope = make<IEnvelope>(CLSID_Envelope);
    envelope->PutCoords(0, 0, 5, 5);
    double xmin, ymin, xmax, ymax;
    envelope->QueryCoords(&xmin, &ymin, &xmax, &ymax);
    EXPECT_EQ((std::vector<double>{0, 0, 5, 5}), (std::vector<double>{xmin, ymin, xmax, ymax}));

    // Two parts, and the envelope spans both: x from 0 to 7, y from -3 to 2.
    auto polygon = shape(esriGeometryPolygon, {{1, 2, 7, 2, 7, -3}, {0, 0, 1, 1, 2, 0}});
    TComInterface<IEnvelope> around;
    polygon->get_Envelope(&around);
    around->QueryCoords(&xmin, &ymin, &xmax, &ymax);
    EXPECT_EQ((std::vector<double>{0, -3, 7, 2}), (std::vector<double>{xmin, ymin, xmax, ymax}));
}
