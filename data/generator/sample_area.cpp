/*
 * Moves layers from local metres into the projected system. It adds the area's easting and
 * northing, rounds to the millimetre and drops consecutive repeated points. It then discards parts
 * too short for their geometry and features left with no parts. Since repeats are removed after
 * rounding, points less than a millimetre apart can merge.
 */
#include "sample_area.h"

#include <cmath>

namespace ko_sample {

const char* const projection_wkt =
    "PROJCS[\"WGS_1984_UTM_Zone_37N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
    "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
    "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
    "PARAMETER[\"Central_Meridian\",39.0],PARAMETER[\"Scale_Factor\",0.9996],"
    "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";

namespace {

double to_millimetres(double v) {
    // For example, 12.34567 becomes 12.346.
    return std::round(v * 1000.0) / 1000.0;
}

Part placed(const Part& part) {
    Part out;
    out.reserve(part.size());
    for (const Point& p : part) {
        Point q{to_millimetres(area_east + p.x), to_millimetres(area_north + p.y)};
        // Only consecutive repeats go, so a ring's closing point, equal to its first, stays.
        if (out.empty() || out.back() != q)
            out.push_back(q);
    }
    return out;
}

bool long_enough(const Part& part, Geometry geometry) {
    if (geometry == Geometry::polyline)
        return part.size() >= 2;
    // A polygon ring needs at least three corners plus the repeated closing point.
    return part.size() >= 4 && part.front() == part.back();
}

} // namespace

void place_layer(Layer& layer) {
    std::vector<Feature> kept;
    for (Feature& f : layer.features) {
        std::vector<Part> parts;
        for (const Part& p : f.parts) {
            Part q = placed(p);
            if (long_enough(q, layer.geometry))
                parts.push_back(std::move(q));
        }
        f.parts = std::move(parts);
        if (!f.parts.empty())
            kept.push_back(std::move(f));
    }
    // Surviving features keep their order.
    layer.features = std::move(kept);
}

} // namespace ko_sample
