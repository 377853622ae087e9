/*
 * Builds host points and polylines or polygons from coordinate lists through the host's COM
 * classes, and registers the host environment for every test.
 */
#include "host_test_support.h"

#include "support/host_environment.h"

using namespace Esrigeometry_tlb;

namespace host_test {
namespace {

// gtest owns the registered environment and sets it up before any test runs.
const auto* environment = ::testing::AddGlobalTestEnvironment(new ko_test::host_environment);

} // namespace

TComInterface<IPoint> point(double x, double y) {
    auto p = make<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
}

TComInterface<IGeometry> shape(esriGeometryType type,
                               std::initializer_list<std::vector<double>> parts) {
    bool polygon = type == esriGeometryPolygon;
    auto whole = make<IGeometryCollection>(polygon ? CLSID_Polygon : CLSID_Polyline);
    for (const auto& xy : parts) {
        auto part = make<IPointCollection>(polygon ? CLSID_Ring : CLSID_Path);
        // Coordinates are read in x, y pairs: an odd count leaves the last value unused.
        for (size_t i = 0; i + 1 < xy.size(); i += 2)
            part->AddPoint(point(xy[i], xy[i + 1]), nullptr, nullptr);
        whole->AddGeometry(TComInterface<IGeometry>(part.get()), nullptr, nullptr);
    }
    return TComInterface<IGeometry>(whole.get());
}

} // namespace host_test
