// Spatial references read from .prj files and the projection of shapes
// between them through PROJ.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <proj.h>
#include <shapefil.h>

#include "document_test_support.h"

using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using namespace host_test;

namespace {

// Text of a coordinate system as PROJ writes it in GDAL's flavour of WKT1; the tests write this
// text into .prj files and compare it with what the host writes back.
std::string wkt_of(const char* code) {
    PJ* crs = proj_create(nullptr, code);
    std::string text = proj_as_wkt(nullptr, crs, PJ_WKT1_GDAL, nullptr);
    proj_destroy(crs);
    return text;
}

// A polyline shapefile of one feature, with a .prj file when wkt is given.
void write_line(const std::string& base, const std::vector<double>& x, const std::vector<double>& y,
                const std::string& wkt) {
    // Shape and index files of one arc through the given vertices; x and y must be of equal
    // length, as shapelib reads both arrays by the size of x.
    SHPHandle shp = SHPCreate(base.c_str(), SHPT_ARC);
    SHPObject* o =
        SHPCreateSimpleObject(SHPT_ARC, static_cast<int>(x.size()), x.data(), y.data(), nullptr);
    SHPWriteObject(shp, -1, o);
    SHPDestroyObject(o);
    SHPClose(shp);
    // A table of one integer column and one row, so the shapes, index and table agree on a single
    // record.
    DBFHandle dbf = DBFCreate((base + ".dbf").c_str());
    DBFAddField(dbf, "Id", FTInteger, 6, 0);
    DBFWriteIntegerAttribute(dbf, 0, 0, 0);
    DBFClose(dbf);
    // An empty wkt leaves no .prj, the case the host reads as the unknown system; the temporary
    // stream writes and closes within the statement.
    if (!wkt.empty())
        std::ofstream(base + ".prj") << wkt;
}

// Each test starts in a fresh folder of four one-line shapefiles: two geographic ones of identical
// text, one in UTM zone 33N, and one without a .prj.
class HostProjection : public ::testing::Test {
protected:
    void SetUp() override {
        geographic = wkt_of("EPSG:4326");
        utm = wkt_of("EPSG:32633");
        write_line(dir.file("geo"), {15, 15.5, 16}, {0, 1, 52}, geographic);
        write_line(dir.file("geo_too"), {0, 1}, {0, 1}, geographic);
        write_line(dir.file("utm"), {500000, 500100}, {0, 100}, utm);
        write_line(dir.file("plain"), {15, 16}, {0, 1}, "");
        workspace = open_workspace(dir.path());
    }

    TComInterface<IGeometry> first_shape(const char* name) {
        TComInterface<IFeatureClass> c;
        workspace->OpenFeatureClass(bstr(name), &c);
        TComInterface<IFeature> f;
        c->GetFeature(0, &f);
        TComInterface<IGeometry> s;
        f->get_Shape(&s);
        return s;
    }
    // Returns the reference object itself; the tests compare its pointer, so whether two shapes
    // share one system object is what they check.
    static TComInterface<ISpatialReference> reference_of(IGeometry* shape) {
        TComInterface<ISpatialReference> r;
        shape->get_SpatialReference(&r);
        return r;
    }

    // Declared before workspace, so the workspace is released before the folder and its files are
    // removed.
    temp_folder dir;
    std::string geographic, utm;
    TComInterface<IFeatureWorkspace> workspace;
};

} // namespace

// Projected in place, the line takes the target's own reference object, and each of its three
// vertices must match PROJ's transformation between the same two texts within 1e-6 metres.
TEST_F(HostProjection, ProjectsEveryVertexAsProjSays) {
    auto line = first_shape("geo");
    auto target = reference_of(first_shape("utm"));
    ASSERT_EQ(S_OK, line->Project(target));
    EXPECT_EQ(target.get(), reference_of(line).get());

    PJ* from = proj_create(nullptr, geographic.c_str());
    PJ* to = proj_create(nullptr, utm.c_str());
    PJ* raw = proj_create_crs_to_crs_from_pj(nullptr, from, to, nullptr, nullptr);
    // Normalised to longitude, latitude order, since EPSG:4326 puts latitude first while the
    // coordinates here, like the shapefile's x and y, are longitude first.
    PJ* transform = proj_normalize_for_visualization(nullptr, raw);
    std::vector<double> expected;
    const double lon[] = {15, 15.5, 16}, lat[] = {0, 1, 52};
    for (int i = 0; i < 3; ++i) {
        PJ_COORD c = proj_trans(transform, PJ_FWD, proj_coord(lon[i], lat[i], 0, HUGE_VAL));
        expected.push_back(c.xy.x);
        expected.push_back(c.xy.y);
    }
    for (PJ* p : {from, to, raw, transform})
        proj_destroy(p);
    auto moved = host_parts(line);
    ASSERT_EQ(1u, moved.size());
    ASSERT_EQ(expected.size(), moved[0].size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], moved[0][i], 1e-6) << i;
    // Longitude 15 is the central meridian of zone 33, which spans 12 to 18 degrees east, and
    // latitude 0 the equator, so the first vertex lands on the false easting 500000 with northing
    // 0.
    EXPECT_NEAR(500000.0, moved[0][0], 1e-6) << "the central meridian of zone 33";
    EXPECT_NEAR(0.0, moved[0][1], 1e-6);
}

// The same text, no .prj and a new unknown system all leave the vertices and the line's own
// reference unchanged; a shape of unknown system projected to UTM stays put too.
TEST_F(HostProjection, LeavesShapesAloneBetweenEqualOrUnknownSystems) {
    const std::vector<std::vector<double>> as_read = {{15, 0, 15.5, 1, 16, 52}};
    auto line = first_shape("geo");
    auto own = reference_of(line);
    EXPECT_EQ(S_OK, line->Project(reference_of(first_shape("geo_too"))));
    EXPECT_EQ(as_read, host_parts(line));
    EXPECT_EQ(S_OK, line->Project(reference_of(first_shape("plain"))));
    EXPECT_EQ(as_read, host_parts(line));
    EXPECT_EQ(S_OK, line->Project(make<ISpatialReference>(CLSID_UnknownCoordinateSystem)));
    EXPECT_EQ(as_read, host_parts(line));
    EXPECT_EQ(own.get(), reference_of(line).get());

    auto plain = first_shape("plain");
    EXPECT_TRUE(TComInterface<IUnknownCoordinateSystem>(reference_of(plain).get()).IsBound());
    EXPECT_EQ(S_OK, plain->Project(reference_of(first_shape("utm"))));
    EXPECT_EQ((std::vector<std::vector<double>>{{15, 0, 16, 1}}), host_parts(plain));
}

// Systems are shared by exact text alone: equal .prj texts give one object, a trailing space gives
// another, and two reads of the class without .prj give two.
TEST_F(HostProjection, ClassesOfOneProjectionTextShareOneSystem) {
    auto geo = reference_of(first_shape("geo"));
    EXPECT_EQ(geo.get(), reference_of(first_shape("geo_too")).get()) << "one text, one system";
    EXPECT_NE(geo.get(), reference_of(first_shape("utm")).get());
    EXPECT_NE(reference_of(first_shape("plain")).get(), reference_of(first_shape("plain")).get())
        << "unknown systems are not shared";
    // Written while geo still holds the shared system, so a new object here comes from the text
    // differing, not from the old one being gone.
    write_line(dir.file("geo_spaced"), {15, 16}, {0, 1}, geographic + " ");
    EXPECT_NE(geo.get(), reference_of(first_shape("geo_spaced")).get()) << "another text";

    // When every holder has let a system go, its text makes a new one that
    // still projects.
    geo.Reset();
    auto line = first_shape("geo");
    ASSERT_EQ(S_OK, line->Project(reference_of(first_shape("utm"))));
    EXPECT_NEAR(500000.0, host_parts(line)[0][0], 1e-6);
}

// A class created with a known reference writes exactly the WKT it came from into made.prj and
// reports that very reference object as its own.
TEST_F(HostProjection, ANewClassOfAKnownSystemWritesItsPrjFile) {
    auto reference = reference_of(first_shape("utm"));
    BSTR name = nullptr;
    reference->get_Name(&name);
    EXPECT_NE(std::string::npos, utf8(name).find("33N"));
    TComInterface<IFeatureClass> c;
    ASSERT_EQ(S_OK, workspace->CreateFeatureClass(
                        bstr("made"), make_fields(esriGeometryPolyline, {}, reference), nullptr,
                        nullptr, esriFTSimple, bstr("SHAPE"), bstr(""), &c));
    std::ifstream prj(dir.file("made.prj"));
    EXPECT_EQ(utm, std::string(std::istreambuf_iterator<char>(prj), {}));
    TComInterface<ISpatialReference> own;
    TComInterface<IGeoDataset>(c.get())->get_SpatialReference(&own);
    EXPECT_EQ(reference.get(), own.get());
}

// The projection file of a new class is written over a regular file of its
// name, never through a link there: the class is not made, no file of it
// stays, and what the link leads to is unchanged.
TEST_F(HostProjection, ANewClassNeverWritesItsPrjThroughALink) {
    const std::string document = dir.file("document.json");
    std::ofstream(document) << "the document";
    auto reference = reference_of(first_shape("utm"));
    for (bool hard : {false, true}) {
        // Removing first clears the previous round: the second round puts a hard link where the
        // first left its symbolic link; with nothing there, remove returns false without throwing.
        std::filesystem::remove(dir.file("made.prj"));
        if (hard)
            std::filesystem::create_hard_link(document, dir.file("made.prj"));
        else
            std::filesystem::create_symlink(document, dir.file("made.prj"));
        TComInterface<IFeatureClass> c;
        EXPECT_FAILED(workspace->CreateFeatureClass(
            bstr("made"), make_fields(esriGeometryPolyline, {}, reference), nullptr, nullptr,
            esriFTSimple, bstr("SHAPE"), bstr(""), &c));
        EXPECT_FALSE(c.IsBound());
        const std::string error = ko_win::take_error_description();
        EXPECT_NE(std::string::npos, error.find(dir.file("made.prj"))) << error;
        EXPECT_EQ("the document", read_file(document)) << hard;
        // No file of the class may remain, or the next round would be refused for that file rather
        // than for the link at made.prj.
        for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
            EXPECT_FALSE(std::filesystem::exists(dir.file(std::string("made") + ext))) << ext;
    }
    // A regular file of that name is written over.
    std::filesystem::remove(dir.file("made.prj"));
    std::ofstream(dir.file("made.prj")) << "old";
    TComInterface<IFeatureClass> c;
    ASSERT_EQ(S_OK, workspace->CreateFeatureClass(
                        bstr("made"), make_fields(esriGeometryPolyline, {}, reference), nullptr,
                        nullptr, esriFTSimple, bstr("SHAPE"), bstr(""), &c));
    EXPECT_EQ(utm, read_file(dir.file("made.prj")));
}

// A .prj is read alike as a map's spatial reference and as a layer's: a
// UTF-8 byte-order mark before its text (as some editors save it) is
// skipped, blanks alone are the unknown system (as no file is, and as GDAL
// takes them), and a text that names no coordinate system is refused,
// naming the file, for both: taken for none, it would leave a layer
// unprojected without a word.
TEST_F(HostProjection, AProjectionFileIsReadAlikeForMapsAndLayers) {
    // The map's and the layer's spatial references when both read the file.
    const auto references_of = [&](const std::string& name) {
        // The document names one base for the map's spatial_reference and for its one layer's
        // shapefile, so both read the same .prj file.
        const std::string description =
            R"({"format": "ko-host-document", "version": 1, "maps": [{"spatial_reference": ")" +
            name + R"(.prj", "layers": [{"type": "feature", "shapefile": ")" + name +
            R"(.shp"}]}]})";
        auto map = focus_map(ko_host::load_document(description, dir.path(), "doc.json"));
        TComInterface<ISpatialReference> of_map, of_layer;
        map->get_SpatialReference(&of_map);
        TComInterface<IFeatureClass> data;
        TComInterface<IFeatureLayer>(layer_at(map, 0).get())->get_FeatureClass(&data);
        TComInterface<IGeoDataset>(data.get())->get_SpatialReference(&of_layer);
        return std::vector<TComInterface<ISpatialReference>>{of_map, of_layer};
    };
    // The marked file holds the UTM text after the mark, so, as systems are shared by text, both
    // references must be the very object the utm class holds.
    write_line(dir.file("marked"), {500000, 500100}, {0, 100}, "\xEF\xBB\xBF" + utm);
    const auto utm_reference = reference_of(first_shape("utm"));
    for (const auto& reference : references_of("marked"))
        EXPECT_EQ(utm_reference.get(), reference.get()) << "the text of the file without its mark";
    // GDAL, independent of the host, reads the same file.
    EXPECT_NE(std::string::npos,
              run("ogrinfo -ro -so -al '" + dir.file("marked.shp") + "' 2>&1").find("33N"));

    write_line(dir.file("empty"), {0, 1}, {0, 1}, "");
    // Flushing the fresh stream leaves a .prj of zero bytes, as write_line wrote none for the
    // empty text.
    std::ofstream(dir.file("empty.prj")).flush();
    write_line(dir.file("blank"), {0, 1}, {0, 1}, " \r\n\t");
    for (const char* name : {"empty", "blank"})
        for (const auto& reference : references_of(name))
            EXPECT_TRUE(TComInterface<IUnknownCoordinateSystem>(reference.get()).IsBound()) << name;

    write_line(dir.file("garbage"), {0, 1}, {0, 1}, "\xEF\xBB\xBFnot a coordinate system");
    const std::string head = R"({"format": "ko-host-document", "version": 1, "maps": [)";
    // The map's own reference refuses the file directly; the layer's refusal comes through its
    // shapefile failing to open, and its position is maps[1] because an empty first map precedes
    // it.
    const struct {
        std::string description;
        std::string message;
    } refused[] = {
        {head + R"({"spatial_reference": "garbage.prj"}]})",
         "doc.json: maps[0].spatial_reference: the file " + dir.file("garbage.prj") +
             " holds no readable coordinate system"},
        {head + R"({}, {"layers": [{"type": "feature", "shapefile": "garbage.shp"}]}]})",
         "doc.json: maps[1].layers[0]: the shapefile " + dir.file("garbage.shp") +
             " does not open: the projection file " + dir.file("garbage.prj") +
             " holds no readable coordinate system"},
    };
    // load_document reports a refusal by throwing document_error, so returning is itself a
    // failure, and the message must match whole, document name and file path included.
    for (const auto& c : refused) {
        try {
            ko_host::load_document(c.description, dir.path(), "doc.json");
            ADD_FAILURE() << "opened: " << c.description;
        } catch (const ko_host::document_error& e) {
            EXPECT_EQ(c.message, e.what());
        }
    }
}
