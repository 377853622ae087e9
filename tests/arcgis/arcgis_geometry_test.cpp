// Conversion between host geometry and the system's own.
#include "arcgis/arcgis_geometry.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "arcgis/arcgis_text.h"
#include "arcgis_test_support.h"
#include "ko_exception.h"

using namespace Esrigeometry_tlb;
using namespace arcgis_test;

namespace {

// Compares the raw bytes, so -0.0 and 0.0 count as different, which EXPECT_EQ on doubles would
// treat as equal.
bool same_bits(const coords& a, const coords& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Flattens the path into x, y pairs, the same layout that fill_path takes.
coords path_coords(const Tko_pp2d& path) {
    coords xy;
    for (unsigned i = 0; i < path.count(); ++i) {
        xy.push_back(path.point(i).x);
        xy.push_back(path.point(i).y);
    }
    return xy;
}

// A collection of ready-made members, to hand the conversion what the host's
// own shapes never hold.
class member_list final : public IGeometryCollection {
public:
    explicit member_list(std::vector<TComInterface<IGeometry>> members)
        : members_(std::move(members)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IGeometryCollection)
            return E_NOINTERFACE;
        *object = static_cast<IGeometryCollection*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Never deletes, because the object lives on the test's stack. refs only shows whether every
    // AddRef taken was given back.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE get_GeometryCount(LONG* count) override {
        *count = static_cast<LONG>(members_.size());
        return S_OK;
    }
    // A null member comes back as null with S_OK.
    HRESULT STDMETHODCALLTYPE get_Geometry(LONG index, IGeometry** geometry) override {
        *geometry = members_[index];
        if (*geometry)
            (*geometry)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddGeometry(IGeometry*, VARIANT*, VARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RemoveGeometries(LONG, LONG) override { return E_NOTIMPL; }
    // Public, so the test can read the balance once the conversion is over.
    ULONG refs = 0;

private:
    std::vector<TComInterface<IGeometry>> members_;
};

} // namespace

TEST(ArcgisGeometry, PathsPassBitForBit) {
    // Negative zero, a subnormal, the extremes and the number just after 1.0 would each change
    // under any rounding or narrowing along the way.
    const coords xy = {
        0.1, -0.0, 1e300, DBL_MIN / 4, -DBL_MAX, std::nextafter(1.0, 2.0), 123456.789, -987654.321};
    Tko_pp2d path, back;
    fill_path(path, xy);
    auto points = make<IPointCollection>(CLSID_Path);
    path_to_points(path, points);
    EXPECT_TRUE(same_bits(xy, host_points(points)));
    // back starts with six points. points_to_path replaces them, leaving the four points of xy.
    fill_path(back, {5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10});
    points_to_path(points, back);
    EXPECT_TRUE(same_bits(xy, path_coords(back)));
}

TEST(ArcgisGeometry, EmptyPathsAndCollections) {
    auto points = make<IPointCollection>(CLSID_Path);
    Tko_pp2d three;
    fill_path(three, {1, 1, 2, 2, 3, 3});
    path_to_points(three, points);
    Tko_pp2d empty;
    // An empty path empties the host collection, and converting that collection back empties a
    // path of three points.
    path_to_points(empty, points);
    EXPECT_TRUE(host_points(points).empty()) << "the host collection loses its points";
    points_to_path(points, three);
    EXPECT_EQ(0u, three.count());
}

TEST(ArcgisGeometry, ObjectsBecomePolylinesAndBack) {
    Tko_op2d object, back;
    // The middle part has no points, yet it still becomes an empty path of its own.
    fill_object(object, {{0, 0, 1, 1, 2, 0}, {}, {5, 5, 6, 7}});
    auto polyline = make<IPolyline>(CLSID_Polyline);
    object_to_polyline(object, polyline);
    EXPECT_EQ(object_parts(object), host_parts(polyline)) << "a part without points is a path";
    // back's single part is replaced by the polyline's three parts.
    fill_object(back, {{9, 9}});
    geometry_to_object(TComInterface<IGeometryCollection>(polyline.get()), back);
    EXPECT_EQ(object_parts(object), object_parts(back));

    Tko_op2d nothing;
    // An object with no parts leaves the polyline with no paths.
    object_to_polyline(nothing, polyline);
    EXPECT_TRUE(host_parts(polyline).empty());
}

TEST(ArcgisGeometry, RingsAreHandedOverAsTheyAre) {
    Tko_op2d object, back;
    // The outer ring is left open in 4 points, while the hole repeats its first point at the end.
    fill_object(object, {{0, 0, 0, 10, 10, 10, 10, 0}, {2, 2, 4, 2, 4, 4, 2, 2}});
    auto polygon = make<IPolygon>(CLSID_Polygon);
    object_to_polygon(object, polygon);
    EXPECT_EQ(object_parts(object), host_parts(polygon))
        << "no closing point added, the repeated point kept";
    geometry_to_object(TComInterface<IGeometryCollection>(polygon.get()), back);
    EXPECT_EQ(object_parts(object), object_parts(back)) << "outer ring and hole, in order";
    TComInterface<IGeometry> first;
    TComInterface<IGeometryCollection>(polygon.get())->get_Geometry(0, &first);
    esriGeometryType type = esriGeometryNull;
    first->get_GeometryType(&type);
    // The members of a polygon are rings, not paths.
    EXPECT_EQ(esriGeometryRing, type);
}

TEST(ArcgisGeometry, OnlyXAndYPass) {
    auto point = make<IPoint>(CLSID_Point);
    point->PutCoords(1.5, -2.5);
    point->put_Z(100);
    point->put_M(7);
    Tko_point2d p;
    get_host_point(point, p);
    EXPECT_EQ(1.5, p.x);
    EXPECT_EQ(-2.5, p.y);

    Tko_pp2d path;
    fill_path(path, {3, 4});
    auto points = make<IPointCollection>(CLSID_Path);
    path_to_points(path, points);
    TComInterface<IPoint> written;
    points->get_Point(0, &written);
    // Points written from a path get NaN for Z and M, and reading a point takes only X and Y.
    double z = 0, m = 0;
    written->get_Z(&z);
    written->get_M(&m);
    EXPECT_TRUE(std::isnan(z));
    EXPECT_TRUE(std::isnan(m));
}

TEST(ArcgisGeometry, AMemberWithoutPointsIsAFailedConversion) {
    message_boxes boxes;
    auto path = make<IPointCollection>(CLSID_Path);
    Tko_pp2d one;
    fill_path(one, {1, 2});
    path_to_points(one, path);
    // The members are a path with one point, a null member, and an envelope, which is no point
    // collection.
    member_list members(
        {TComInterface<IGeometry>(path.get()), nullptr, make<IGeometry>(CLSID_Envelope)});
    Tko_op2d object;
    // The envelope throws after the first path has been added, and the null member is passed over.
    EXPECT_THROW(geometry_to_object(&members, object), Exception);
    EXPECT_EQ((std::vector<coords>{{1, 2}}), object_parts(object))
        << "a missing member adds nothing; parts added stay";
    // The one message box names the interface that the envelope lacks.
    ASSERT_EQ(1u, boxes.calls.size());
    EXPECT_NE(std::string::npos, boxes.calls[0].text_utf8.find("IPointCollection"));
    // A balance of 0 shows that every reference the conversion took was released, even though it
    // threw.
    EXPECT_EQ(0u, members.refs);
}

TEST(ArcgisGeometry, EmptyTargetsEndTheOperation) {
    Tko_op2d object;
    fill_object(object, {{0, 0, 1, 1}});
    // A null target throws rather than being skipped.
    EXPECT_THROW(object_to_polyline(object, nullptr), Exception);
    EXPECT_THROW(object_to_polygon(object, nullptr), Exception);
    Tko_pp2d path;
    EXPECT_THROW(points_to_path(nullptr, path), Exception);
}
