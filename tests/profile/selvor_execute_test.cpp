// The build driver on small hand-made documents: the section line and the
// isoline profiles, the three functions, ticks and areas, the frames of the
// relief and of the graphs, and the new map.
#include <shapefil.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "core/pp2d.h"
#include "core/profile2d_cross.h"
#include "core/segment_func.h"
#include "profile/selvor_execute.h"
#include "profile/selvor_params.h"
#include "profile_test_support.h"

using namespace profile_test;
using namespace Esricarto_tlb;

namespace {

// -1e300 marks a value the function never wrote. An undefined point fails the expectation, but the
// value is still returned.
double func_at(Tko_segment_func* func, double x) {
    double value = -1e300;
    bool defined = false;
    func->value_at(x, value, defined);
    EXPECT_TRUE(defined) << "at " << x;
    return value;
}

// The text is compared after its length, so a mismatch also reports whether only the size differs.
void expect_prj(const std::string& shp) {
    const std::string text = read_file(shp.substr(0, shp.size() - 4) + ".prj");
    EXPECT_EQ(381u, text.size()) << shp;
    EXPECT_EQ(selvor_prj_text, text) << shp;
}

// Traced: the section (0,0)-(10,0)-(10,10) is 20 long. The isoline at x 5 crosses it at distance 5
// with value 7, and the line at y 5 crosses the second leg at (10,5), distance 10 + 5 = 15, with
// value 8. This gives the curve (5,7)-(15,8) and a sea line from 0 to 20.
TEST(SelvorSection, CornerSectionGivesTheReliefCurveAndSeaLine) {
    scene s;
    s.add_layer("sect", SHPT_ARC, name_field, {line({0, 0, 10, 0, 10, 10}, "a")});
    s.add_layer("relief", SHPT_ARC, value_field,
                {line({5, -1, 5, 1}, "7"), line({9, 5, 11, 5}, "8")});
    s.open();
    Tko_selvor_params params;
    // A Windows-style path: the folders and every file of the relief go
    // through the same path rules.
    const std::string relief_file = s.out("ramr\\ramrl.shp");
    // Scales 1 and 1 keep outputs in section units: distance along the section across, isoline
    // value up.
    set_basics(params, s, "sect", 0, "relief", "ABS", 1.0, 1.0, relief_file);
    Tko_selvor_execute execute;
    ASSERT_EQ(0, execute.run(&params));
    expect_parts({{5, 7, 15, 8}}, object_parts(*execute.relief_curve()));
    expect_parts({{0, 0, 20, 0}}, object_parts(*execute.sea_line()));

    // Read back with forward slashes: the backslash path given above must land in this same
    // folder.
    const shapefile_content relief = read_shapefile(s.out("ramr/ramrl.shp"));
    EXPECT_EQ(SHPT_ARC, relief.shape_type);
    ASSERT_EQ(2u, relief.shapes.size());
    expect_parts({{5, 7, 15, 8}}, relief.shapes[0].parts);
    expect_parts({{0, 0, 20, 0}}, relief.shapes[1].parts);
    ASSERT_EQ(std::vector<std::string>({"T"}), relief.field_names);
    // The T column tags the records as written here: 1 for the relief curve, 2 for the sea line.
    EXPECT_EQ("1", relief.values[0][0]);
    EXPECT_EQ("2", relief.values[1][0]);
    for (const std::string& shp :
         {s.out("ramr/ramrl.shp"), s.out("ramr/ramrl_axis.shp"), s.out("ramr/ramrl_text.shp")})
        expect_prj(shp);
    EXPECT_NE(std::string::npos, ogrinfo(s.out("ramr/ramrl.shp")).find("Feature Count: 2"));
}

// The parts {0,0,10,0} and {10,5,20,5} join through (10,0)-(10,5), making four points and a length
// of 10 + 5 + 10 = 25. The isoline at y 2 crosses the joining leg at distance 10 + 2 = 12 with
// value 3.
TEST(SelvorSection, PartsOfTheSectionAreJoinedIntoOnePath) {
    scene s;
    s.add_layer("sect", SHPT_ARC, name_field, {feature{{{0, 0, 10, 0}, {10, 5, 20, 5}}, {"a"}}});
    s.add_layer("relief", SHPT_ARC, value_field, {line({9, 2, 11, 2}, "3")});
    s.open();
    Tko_selvor_params params;
    set_basics(params, s, "sect", 0, "relief", "ABS", 1.0, 1.0, s.out("r.shp"));
    Tko_selvor_execute execute;
    ASSERT_EQ(0, execute.run(&params));
    const Tko_pp2d* path = execute.section_path();
    ASSERT_EQ(4u, path->count());
    EXPECT_EQ(25.0, path->length());
    EXPECT_EQ(10.0, path->point(1).x);
    EXPECT_EQ(5.0, path->point(2).y);
    expect_parts({{12, 3}}, object_parts(*execute.relief_curve()));
}

// A feature whose shape is a host line (a segment of two points), as no
// shapefile holds one.
class line_feature : public Esrigeodatabase_tlb::IFeature {
public:
    // The shape is a host Line, a single segment, so the build reads a geometry that is not a
    // polyline.
    line_feature(double x0, double y0, double x1, double y1) {
        using namespace Esrigeometry_tlb;
        auto from = make<IPoint>(CLSID_Point);
        auto to = make<IPoint>(CLSID_Point);
        from->PutCoords(x0, y0);
        to->PutCoords(x1, y1);
        auto segment = make<ILine>(CLSID_Line);
        segment->PutCoords(from, to);
        f_shape = TComInterface<IGeometry>(segment.get());
    }
    // Only the row and feature interfaces are answered, all with the same pointer, and each answer
    // adds a reference as COM requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        using namespace Esrigeodatabase_tlb;
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IRowBuffer) ||
            IsEqualGUID(riid, IID_IRow) || IsEqualGUID(riid, IID_IFeature)) {
            *object = static_cast<IFeature*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count is only tracked and never deletes the object; the object lives on the test's stack
    // instead.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++f_count; }
    ULONG STDMETHODCALLTYPE Release() override { return --f_count; }
    HRESULT STDMETHODCALLTYPE get_Value(LONG, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Value(LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Fields(Esrigeodatabase_tlb::IFields**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_HasOID(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_OID(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Store() override { return E_NOTIMPL; }
    // The shared segment is handed out with a reference added for the caller, as a COM
    // out-parameter requires.
    HRESULT STDMETHODCALLTYPE get_Shape(Esrigeometry_tlb::IGeometry** shape) override {
        *shape = f_shape;
        f_shape->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE putref_Shape(Esrigeometry_tlb::IGeometry*) override {
        return E_NOTIMPL;
    }

private:
    ULONG f_count = 1;
    TComInterface<Esrigeometry_tlb::IGeometry> f_shape;
};

TEST(SelvorSection, LineGeometryIsReadAsAPathOfTwoPoints) {
    scene s;
    s.add_layer("sect", SHPT_ARC, name_field, {line({0, 0, 1, 0}, "a")});
    s.add_layer("relief", SHPT_ARC, value_field, {line({5, -1, 5, 1}, "7")});
    s.open();
    line_feature section(0, 0, 10, 0); // outlives the parameter set that holds it
    Tko_selvor_params params;
    set_basics(params, s, "sect", 0, "relief", "ABS", 1.0, 1.0, s.out("r.shp"));
    // Replaces the shapefile feature that set_basics chose, so the path comes from the segment
    // (0,0)-(10,0): two points, and the isoline at x 5 gives (5, 7).
    params.line()->set_feature(&section);
    Tko_selvor_execute execute;
    ASSERT_EQ(0, execute.run(&params));
    ASSERT_EQ(2u, execute.section_path()->count());
    EXPECT_EQ(10.0, execute.section_path()->point(1).x);
    expect_parts({{5, 7}}, object_parts(*execute.relief_curve()));
}

// The zigzag (10,-5)-(20,5)-(30,-5) crosses y 0 twice, at x 15 and x 25, both times with value 4,
// so one feature gives two curve points.
TEST(SelvorSection, AnIsolineCrossingTwiceAndAMissingFieldOrLayer) {
    scene s;
    s.add_layer("sect", SHPT_ARC, name_field, {line({0, 0, 100, 0}, "a")});
    s.add_layer("relief", SHPT_ARC, value_field, {line({10, -5, 20, 5, 30, -5}, "4")});
    s.open();
    {
        Tko_selvor_params params;
        set_basics(params, s, "sect", 0, "relief", "ABS", 1.0, 1.0, s.out("a.shp"));
        Tko_selvor_execute execute;
        ASSERT_EQ(0, execute.run(&params));
        expect_parts({{15, 4, 25, 4}}, object_parts(*execute.relief_curve()));
    }
    {
        // A field the layer does not have reads nothing: no curve, a sea line,
        // and no relief line written, a line of no point.
        Tko_selvor_params params;
        // NOPE names no field of the relief layer.
        set_basics(params, s, "sect", 0, "relief", "NOPE", 1.0, 1.0, s.out("b.shp"));
        Tko_selvor_execute execute;
        ASSERT_EQ(0, execute.run(&params));
        EXPECT_EQ(0u, execute.relief_curve()->count());
        expect_parts({{0, 0, 100, 0}}, object_parts(*execute.sea_line()));
        const shapefile_content b = read_shapefile(s.out("b.shp"));
        ASSERT_EQ(1u, b.shapes.size());
        // The single record written is the sea line, with the tag 2.
        EXPECT_EQ("2", b.values[0][0]);
    }
}

// The section (0, 0)-(100, 0) with the relief crossing it at 20 and 80, a
// fault crossing at 50, and the relief drawn at 1 : 200 000 across and
// 1 : 50 000 up.
struct level_case {
    const char* name;
    std::vector<std::pair<double, std::string>> relief; // empty: isolines miss the section
    double bottom;
    double top;
    Tko_box2d frame;
    double tick_y0;
    double tick_y1;
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const level_case& c, std::ostream* os) {
    *os << c.name;
}

class SelvorLevels : public ::testing::TestWithParam<level_case> {};

Tko_box2d box(double x0, double y0, double x1, double y1) {
    return Tko_box2d(Tko_point2d(x0, y0), Tko_point2d(x1, y1));
}

TEST_P(SelvorLevels, FunctionsFrameAndTick) {
    const level_case& c = GetParam();
    scene s;
    s.add_layer("sect", SHPT_ARC, name_field, {line({0, 0, 100, 0}, "a")});
    std::vector<feature> relief = vertical_isolines(c.relief);
    // A horizontal line at y 10 runs parallel to the section at y 0 and never crosses it.
    if (relief.empty())
        relief = {line({0, 10, 100, 10}, "30")}; // parallel, never crossing
    s.add_layer("relief", SHPT_ARC, value_field, relief);
    s.add_layer("faults", SHPT_ARC, name_field, {line({50, -5, 50, 5}, "f1")});
    s.add_layer("gravl", SHPT_ARC, value_field, vertical_isolines({{30, "980"}, {70, "990"}}));
    s.open();
    Tko_selvor_params params;
    // At 0.0005 across and 0.002 up, the section's 100 becomes 0.05 and a value of 50 becomes 0.1.
    set_basics(params, s, "sect", 0, "relief", "ABS", 0.0005, 0.002, s.out("ramrl.shp"));
    add_line_cross(params, s, "faults", s.out("ticks.shp"));
    set_graph(params.grav(), s, "gravl", "ABS", s.out("gravl.shp"));
    Tko_selvor_execute execute;
    ASSERT_EQ(0, execute.run(&params));

    Tko_profile2d_cross* cross = execute.profile_cross();
    // Sampled 10 beyond each end of the section, where both functions must hold their constant
    // level.
    EXPECT_NEAR(c.bottom, func_at(cross->lower_func(), -10), 1e-9);
    EXPECT_NEAR(c.bottom, func_at(cross->lower_func(), 110), 1e-9);
    EXPECT_NEAR(c.top, func_at(cross->upper_func(), -10), 1e-9);
    EXPECT_NEAR(c.top, func_at(cross->upper_func(), 110), 1e-9);
    const Tko_box2d frame = execute.relief_frame();
    EXPECT_TRUE(frame.valid);
    EXPECT_NEAR(c.frame.xmin, frame.xmin, 1e-12);
    EXPECT_NEAR(c.frame.ymin, frame.ymin, 1e-12);
    EXPECT_NEAR(c.frame.xmax, frame.xmax, 1e-12);
    EXPECT_NEAR(c.frame.ymax, frame.ymax, 1e-12);

    // A tick of no length (the relief on the base at the fault) is left out,
    // and the fault with it.
    const shapefile_content ticks = read_shapefile(s.out("ticks.shp"));
    // The ASSERT returns early, so the tick's parts are checked only when a tick is expected.
    ASSERT_EQ(c.tick_y0 == c.tick_y1 ? 0u : 1u, ticks.shapes.size());
    if (!ticks.shapes.empty())
        expect_parts({{0.025, c.tick_y0, 0.025, c.tick_y1}}, ticks.shapes[0].parts, 1e-12);
    // The graph is stretched onto the frame, a flat one included: 980 on its
    // bottom, 990 on its top.
    const shapefile_content grav = read_shapefile(s.out("gravl.shp"));
    ASSERT_EQ(1u, grav.shapes.size());
    // The graph isolines at x 30 and 70 become 0.015 and 0.035 across.
    expect_parts({{0.015, c.frame.ymin, 0.035, c.frame.ymax}}, grav.shapes[0].parts, 1e-12);
    for (const char* name : {"ramrl.shp", "ramrl_axis.shp", "ramrl_text.shp", "ticks.shp",
                             "gravl_axis.shp", "gravl_text.shp"}) {
        const shapefile_content content = read_shapefile(s.out(name));
        EXPECT_TRUE(all_finite(content)) << name;
        // ogrinfo runs in the file's own folder, so "nan" could only come from the summary itself.
        EXPECT_EQ(std::string::npos, ogrinfo(s.out(name)).find("nan")) << name;
    }
}

// Test names come from the name field. In AboveZero, the tick at 50 is interpolated between 50 at
// x 20 and 20 at x 80, giving 35 × 0.002 = 0.07. In NoReliefPoint, 0.005 is the top 2.5 times
// 0.002.
INSTANTIATE_TEST_SUITE_P(
    Relief, SelvorLevels,
    ::testing::Values(
        // The worked case: top 50, bottom 0; the tick at 50 reaches 35.
        level_case{"AboveZero", {{20, "50"}, {80, "20"}}, 0, 50, box(0, 0, 0.05, 0.1), 0, 0.07},
        level_case{"AcrossZero",
                   {{20, "50"}, {80, "-20"}},
                   -20,
                   50,
                   box(0, -0.04, 0.05, 0.1),
                   -0.04,
                   0.03},
        level_case{"BelowZero",
                   {{20, "-40"}, {80, "-10"}},
                   -40,
                   2.5,
                   box(0, -0.08, 0.05, 0),
                   -0.08,
                   -0.05},
        // No relief point: a frame of zero height, ticks from 0 to 0.025 L.
        level_case{"NoReliefPoint", {}, 0, 2.5, box(0, 0, 0.05, 0), 0, 0.005},
        // A relief all at 0: the frame is flat as well, and the relief lies on
        // the base at the fault: no tick.
        level_case{"AllAtZero", {{20, "0"}, {80, "0"}}, 0, 2.5, box(0, 0, 0.05, 0), 0, 0}),
    [](const ::testing::TestParamInfo<level_case>& info) { return std::string(info.param.name); });

// Relief 50 at x 20 and 20 at x 80 gives the upper function (-10,50), (20,50), (80,20), (110,50).
// The function is held at the top beyond the relief breakpoints.
TEST(SelvorLevels, WorkedFunctionsHoldTheReliefBreakpoints) {
    scene s;
    s.add_layer("sect", SHPT_ARC, name_field, {line({0, 0, 100, 0}, "a")});
    s.add_layer("relief", SHPT_ARC, value_field, vertical_isolines({{20, "50"}, {80, "20"}}));
    s.open();
    Tko_selvor_params params;
    set_basics(params, s, "sect", 0, "relief", "ABS", 0.0005, 0.002, s.out("ramrl.shp"));
    Tko_selvor_execute execute;
    ASSERT_EQ(0, execute.run(&params));
    Tko_profile2d_cross* cross = execute.profile_cross();
    std::vector<double> upper;
    double x, v;
    bool d;
    // first and next return false once the function has no more breakpoints.
    for (bool more = cross->upper_func()->first(x, v, d); more;
         more = cross->upper_func()->next(x, v, d)) {
        upper.push_back(x);
        upper.push_back(v);
    }
    const std::vector<double> expected = {-10, 50, 20, 50, 80, 20, 110, 50};
    ASSERT_EQ(expected.size(), upper.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], upper[i], 1e-12) << i;
    // The curve function starts at the first relief point, (20, 50), without the extensions the
    // upper function has.
    ASSERT_TRUE(cross->curve_func()->first(x, v, d));
    EXPECT_EQ(20.0, x);
    EXPECT_EQ(50.0, v);
    // The relief line on paper: 1 000 m across are 0.5 cm, 100 m up 0.2 cm.
    const shapefile_content relief = read_shapefile(s.out("ramrl.shp"));
    ASSERT_EQ(2u, relief.shapes.size());
    // 20 × 0.0005 = 0.01 and 50 × 0.002 = 0.1; 80 × 0.0005 = 0.04 and 20 × 0.002 = 0.04.
    expect_parts({{0.01, 0.1, 0.04, 0.04}}, relief.shapes[0].parts, 1e-12);
    expect_parts({{0, 0, 0.05, 0}}, relief.shapes[1].parts, 1e-12);
    // The axes of the frame (0, 0)-(0.05, 0.1) label 0 to 100 across and 0 to
    // 50 up.
    const shapefile_content axes = read_shapefile(s.out("ramrl_axis.shp"));
    std::vector<coords> lines;
    // Parts from every axis record are pooled, so the check does not depend on how the axes are
    // split into records.
    for (const shape_record& shape : axes.shapes)
        lines.insert(lines.end(), shape.parts.begin(), shape.parts.end());
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), coords({0, 0, 0, 0.1})));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), coords({0, 0, 0.05, 0})));
    const shapefile_content labels = read_shapefile(s.out("ramrl_text.shp"));
    std::vector<std::string> texts;
    // The label text is read from the second column of the label table.
    for (const auto& row : labels.values)
        texts.push_back(row[1]);
    for (const char* text : {"0", "50", "100"})
        EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), text)) << text;
}

} // namespace
