// A click step names an item by its text. Where two items of its list show
// that text (two sections "A-A", a section "Не выбран" beside the list's own,
// two layers of one name, a field "Не выбрано"), the step is refused, naming
// the items, and nothing is built; the build command reaches such a section
// by its object id, and its options refuse a layer name two layers share.
// The layers are written by GDAL itself (ogr2ogr from CSV
// made here) and read back with ogrinfo.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "profile_test_support.h"
#include "support/ansi_path.h"
#include "support/files.h"

using namespace profile_test;

namespace {

class shared_item_text : public ::testing::Test {
protected:
    void SetUp() override {
        // Sections 6 km, 4 km, 6 km and 5 km long; the first two named
        // alike, the third as the list's own first item.
        write("section.csv", u8R"csv(WKT,NAME
"LINESTRING (500000 6200000,506000 6200000)",A-A
"LINESTRING (500000 6200500,504000 6200500)",A-A
"LINESTRING (500000 6199500,506000 6199500)",Не выбран
"LINESTRING (500000 6199800,505000 6199800)",B-B
)csv");
        // Contours every kilometre: heights in ELEV, and a field whose name
        // is the field list's own first item.
        std::string contours = u8"WKT,ELEV,Не выбрано\n";
        for (int k = 0; k <= 6; ++k)
            contours += "\"LINESTRING (" + std::to_string(500000 + 1000 * k) + " 6199000," +
                        std::to_string(500000 + 1000 * k) + " 6201000)\"," +
                        std::to_string(100 + 20 * k) + "," + std::to_string(k) + "\n";
        write("contours.csv", contours);
        for (const char* layer : {"section", "contours"})
            ogr2ogr(layer);
        // Two line layers shown as "Lines", each of a dataset of its own.
        write("doc.json", R"({"format": "ko-host-document", "version": 1, "maps": [
            {"name": "Map", "spatial_reference": null, "layers": [
              {"type": "feature", "name": "Section", "shapefile": "data/section.shp"},
              {"type": "feature", "name": "Contours", "shapefile": "data/contours.shp"},
              {"type": "feature", "name": "Lines", "shapefile": "data/contours.shp"},
              {"type": "feature", "name": "Lines", "shapefile": "data/section.shp"}]}]})");
        int status = -1;
        const std::string out = run(environment() + "'" KO_HOST_EXE "' register '" +
                                        ko_test::ansi_path_to(KO_VYT_SELVOR) + "'",
                                    &status);
        ASSERT_EQ(0, status) << out;
    }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(root.file(name), std::ios::binary) << text;
    }

    // data/<layer>.shp from <layer>.csv, its texts in the code page 1251.
    void ogr2ogr(const std::string& layer) {
        std::filesystem::create_directories(root.file("data"));
        int status = -1;
        const std::string out =
            run("cd '" + root.path() +
                    "' && ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=CP1251 -nlt LINESTRING "
                    "-oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES data/" +
                    layer + ".shp " + layer + ".csv",
                &status);
        ASSERT_EQ(0, status) << out;
    }

    std::string environment() const {
        return "KO_REGISTRY_FILE='" + root.file("registry.reg") + "' KO_SHORT_PATH_DIR='" +
               root.file("short") + "' ";
    }

    // ko_host with the arguments in the test's folder; standard error too.
    std::string host(const std::string& arguments, int& status) {
        return run("cd '" + root.path() + "' && " + environment() + "'" KO_HOST_EXE "' " +
                       arguments,
                   &status);
    }

    temp_folder root;
};

// Every list a step picks, checks or selects in by text: the step whose
// text two items share is refused, naming them; the click saves nothing and
// builds nothing, though the script goes on to a whole build. The build
// command reaches the section the object list cannot tell apart.
TEST_F(shared_item_text, AStepWhoseTextNamesTwoItemsIsRefusedNamingThem) {
    // The sections as GDAL wrote them, read back by GDAL.
    const std::string sections =
        run("cd '" + root.file("data") + "' && ogrinfo -ro -al -q section.shp");
    for (const char* name : {"NAME (String) = A-A\n  LINESTRING (500000 6200000,506000 6200000)",
                             "NAME (String) = A-A\n  LINESTRING (500000 6200500,504000 6200500)",
                             u8"NAME (String) = Не выбран\n"})
        ASSERT_NE(std::string::npos, sections.find(name)) << name << "\n" << sections;

    const std::string build = u8R"({"tab": "Рельеф"},
        {"pick": "Contours", "in": "Слой изолиний"},
        {"pick": "ELEV", "in": "Поле значений изолиний"},
        {"file": "out/relief.shp", "in": "Файл с линией рельефа"},
        {"click": "Применить"}])";
    const std::string section = u8R"([{"pick": "Section", "in": "Слой линии разреза"},)";
    const std::string b_b = section + u8R"({"pick": "B-B", "in": "Объект линии разреза"},)";
    const std::string lines = u8R"("Lines", "in": "Список слоёв"},)";
    const std::string lines_layers =
        u8"item 3 (the layer of the dataset \"contours\"), item 4 (the layer of the dataset "
        u8"\"section\"); give the layers names of their own in the document\n";
    const struct {
        std::string script;
        std::string refusal;
    } cases[] = {
        {section + u8R"({"pick": "A-A", "in": "Объект линии разреза"},)" + build,
         u8"step 2 {\"pick\":\"A-A\",\"in\":\"Объект линии разреза\"}: \"A-A\" names 2 items "
         u8"in the list, which a step cannot tell apart: item 2 (the object of id 0), item 3 "
         u8"(the object of id 1); ko_host build --section-oid takes the section line's object "
         u8"by its id\n"},
        {section + u8R"({"pick": "Не выбран", "in": "Объект линии разреза"},)" + build,
         u8"step 2 {\"pick\":\"Не выбран\",\"in\":\"Объект линии разреза\"}: \"Не выбран\" "
         u8"names 2 items in the list, which a step cannot tell apart: item 1 (the list's own, "
         u8"for no object), item 4 (the object of id 2); ko_host build --section-oid"},
        {u8R"([{"pick": "Lines", "in": "Слой линии разреза"},)" + build,
         u8"step 1 {\"pick\":\"Lines\",\"in\":\"Слой линии разреза\"}: \"Lines\" names 2 items "
         u8"in the list, which a step cannot tell apart: item 4 (the layer of the dataset "
         u8"\"contours\"), item 5 (the layer of the dataset \"section\"); give the layers names "
         u8"of their own in the document\n"},
        {b_b + u8R"({"tab": "Засечки линий"}, {"check": )" + lines + build,
         u8"step 4 {\"check\":\"Lines\",\"in\":\"Список слоёв\"}: \"Lines\" names 2 items in "
         u8"the check list, which a step cannot tell apart: " +
             lines_layers},
        {b_b + u8R"({"tab": "Засечки линий"}, {"select": "lines", "in": "Список слоёв"},)" + build,
         u8"step 4 {\"select\":\"lines\",\"in\":\"Список слоёв\"}: \"lines\" names 2 items in "
         u8"the list, which a step cannot tell apart: " +
             lines_layers},
        {b_b + u8R"({"tab": "Рельеф"}, {"pick": "Contours", "in": "Слой изолиний"},
            {"pick": "Не выбрано", "in": "Поле значений изолиний"},)" +
             build,
         u8"step 5 {\"pick\":\"Не выбрано\",\"in\":\"Поле значений изолиний\"}: \"Не выбрано\" "
         u8"names 2 items in the list, which a step cannot tell apart: item 1 (the list's own, "
         u8"for no field), item 3 (a field of the layer)\n"},
    };
    for (const auto& c : cases) {
        write("script.json", c.script);
        int status = -1;
        const std::string out =
            host("click --document doc.json --script script.json --save saved.json", status);
        EXPECT_EQ(1, status) << c.script << "\n" << out;
        EXPECT_NE(std::string::npos, out.find("ko_host click: " + c.refusal)) << c.script << "\n"
                                                                              << out;
        EXPECT_FALSE(std::filesystem::exists(root.file("out"))) << c.script;
        EXPECT_FALSE(std::filesystem::exists(root.file("saved.json"))) << c.script;
    }

    // The build command's options take layers by name as the click's steps
    // do, and refuse a name that two layers share where the option looks, by
    // the name the map shows or, failing that, by the dataset's.
    const std::string relief = " --relief-layer Contours --relief-field ELEV --relief-file "
                               "out/relief.shp";
    const struct {
        std::string arguments;
        std::string refusal;
    } options[] = {
        {"--section-layer Lines" + relief,
         "--section-layer Lines names 2 of the line layers (polylines or lines) the dialog lists "
         "there, which the build cannot tell apart: the layer of the dataset \"contours\", the "
         "layer of the dataset \"section\"; give the layers names of their own in the document\n"},
        {"--section-layer Section" + relief + " --line-cross Lines=out/lines.shp",
         "--line-cross Lines names 2 of the line layers"},
        {"--section-layer contours" + relief,
         "--section-layer contours names 2 of the line layers (polylines or lines) the dialog "
         "lists there, which the build cannot tell apart: the layer Contours, the layer Lines; "
         "name one by the name the map shows it under\n"},
    };
    for (const auto& c : options) {
        int status = -1;
        const std::string out = host("build --document doc.json " + c.arguments, status);
        EXPECT_EQ(2, status) << c.arguments << "\n" << out;
        EXPECT_NE(std::string::npos, out.find("ko_host build: " + c.refusal)) << c.arguments << "\n"
                                                                              << out;
        EXPECT_FALSE(std::filesystem::exists(root.file("out"))) << c.arguments;
    }

    // The build command reaches the second "A-A" by its object id: 4 km at
    // 1 : 200 000, a relief 2 cm long (the first would give 3 cm).
    int status = -1;
    const std::string out =
        host("build --document doc.json --section-layer Section --section-oid 1 --relief-layer "
             "Contours --relief-field ELEV --relief-file out/relief.shp",
             status);
    ASSERT_EQ(0, status) << out;
    const std::string written = ogrinfo(root.file("out/relief.shp"));
    EXPECT_NE(std::string::npos, written.find("Extent: (0.000000, 0.000000) - (2.000000, "))
        << written;
}

} // namespace
