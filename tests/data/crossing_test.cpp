// Every section line of the sample crosses every isoline and geological layer.
#include "sample_reader.h"

#include <gtest/gtest.h>

using namespace sample_test;

TEST(SampleCrossing, EverySectionCrossesEveryLayer) {
    expect_sections_cross(
        KO_SAMPLE_DIR, {"area1/shape/physl.shp", "area1/shape/gravl.shp", "area1/shape/magnl.shp",
                        "area1/geology/STRA_units.shp", "area1/geology/TECT_zones.shp",
                        "area1/geology/PETR_bodies.shp", "area1/geology/TECT_faults.shp",
                        "area1/geology/drud_veins.shp", "area1/geology/faults_misc.shp"});
}

// A polygon layer must not be reached only by lying around the whole line:
// each section also crosses a boundary of each polygon layer.
TEST(SampleCrossing, SectionsCrossPolygonBoundaries) {
    Shapefile sections = read_shapes(std::string(KO_SAMPLE_DIR) + "/area1/shape/sectl.shp");
    for (const char* name : {"STRA_units", "TECT_zones", "PETR_bodies"}) {
        Shapefile layer =
            read_shapes(std::string(KO_SAMPLE_DIR) + "/area1/geology/" + name + ".shp");
        for (size_t k = 0; k < sections.shapes.size(); ++k) {
            bool crossed = false;
            for (const Shape& s : layer.shapes)
                for (const Path& ring : s.parts)
                    for (const Path& sp : sections.shapes[k].parts)
                        crossed = crossed || paths_meet(sp, ring);
            EXPECT_TRUE(crossed) << "section " << k << ", " << name;
        }
    }
}
