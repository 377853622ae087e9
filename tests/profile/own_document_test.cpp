// A user's own data as the README shows it: its minimal document, on small
// shapefiles in UTM metres written here, opens and the README's build
// command makes the cross-section, read back with shapelib and ogrinfo.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <shapefil.h>

#include "profile_test_support.h"
#include "support/ansi_path.h"
#include "support/documentation.h"

using namespace profile_test;

namespace {

// The README's block that begins with the text, or an empty text.
std::string readme_block(const std::string& start) {
    for (const std::string& block : ko_test::code_blocks(read_file(KO_SOURCE_DIR "/README.md")))
        if (block.compare(0, start.size(), start) == 0)
            return block;
    return "";
}

const double x0 = 500000, y0 = 6200000;

// Contours every kilometre across the section line, with their heights.
std::vector<feature> own_contours() {
    std::vector<feature> contours;
    for (int k = 0; k <= 6; ++k)
        contours.push_back(line({x0 + 1000 * k, y0 - 1000, x0 + 1000 * k, y0 + 1000},
                                std::to_string(100 + 20 * k)));
    return contours;
}

// A section line 6 km long across contours every kilometre and two
// geological units, around (500000, 6200000) in UTM metres.
void write_own_data(const std::string& data) {
    std::filesystem::create_directories(data);
    write_shapefile(data + "/section", SHPT_ARC, name_field,
                    {line({x0, y0, x0 + 6000, y0}, "A-A")});
    write_shapefile(data + "/contours", SHPT_ARC, {{"ELEV", 'N'}}, own_contours());
    auto unit = [&](double from, double to, const std::string& name) {
        return feature{{{x0 + from, y0 - 500, x0 + from, y0 + 500, x0 + to, y0 + 500, x0 + to,
                         y0 - 500, x0 + from, y0 - 500}},
                       {name}};
    };
    write_shapefile(data + "/geology", SHPT_POLYGON, name_field,
                    {unit(500, 2500, "Sandstone"), unit(3000, 5500, "Granite")});
    for (const char* layer : {"section", "contours", "geology"})
        std::filesystem::copy_file(KO_SAMPLE_DIR "/area1/shape/sectl.prj",
                                   data + "/" + layer + ".prj");
}

TEST(OwnDocument, TheReadmesMinimalExampleBuildsASection) {
    const std::string document = readme_block("{\n  \"format\": \"ko-host-document\"");
    const std::string command = readme_block("ko_host build --document my_map.json");
    ASSERT_FALSE(document.empty()) << "the README shows no minimal document";
    ASSERT_FALSE(command.empty()) << "the README shows no build command for it";
    temp_folder root;
    write_own_data(root.path("/data"));
    std::ofstream(root.path("/my_map.json")) << document;

    int status = -1;
    const std::string output =
        run("cd '" + root.path() + "' && '" KO_HOST_EXE "'" + command.substr(7) + " 2>&1", &status);
    ASSERT_EQ(0, status) << command << "\n" << output;
    EXPECT_NE(std::string::npos, output.find("result 0 (built)")) << output;
    // The relief line and the sea line, 6 km at 1 : 200 000: 3 cm.
    const shapefile_content relief = read_shapefile(root.path("/out/relief.shp"));
    ASSERT_EQ(2u, relief.shapes.size());
    expect_parts({{0, 0, 3, 0}}, relief.shapes[1].parts, 1e-9);
    // Both units cover a stretch of the section.
    const std::string geology = ogrinfo(root.path("/out/geology.shp"));
    EXPECT_NE(std::string::npos, geology.find("Feature Count: 2")) << geology;
}

// The README's user script for the same document plays the dialog: the
// section, its object, the relief and its field set as the sample's names
// would, it builds what the build command builds, and saves the document.
// A field list left at "Не выбрано" is told as it is: no field picked, the
// step that picked "Не выбрано" there if one did, and the value fields of
// its layer. On one's own document the dialog picks no field by default,
// also for contours that have the default's name (ABS).
TEST(OwnDocument, TheReadmesClickScriptPlaysTheDialogOnIt) {
    const std::string document = readme_block("{\n  \"format\": \"ko-host-document\"");
    const std::string script = readme_block("[\n  {\"pick\": \"Section\"");
    const std::string command = readme_block("ko_host click --document my_map.json --script");
    ASSERT_FALSE(script.empty()) << "the README shows no script for its minimal document";
    ASSERT_FALSE(command.empty()) << "the README shows no click command for it";
    temp_folder root;
    write_own_data(root.path("/data"));
    std::ofstream(root.path("/my_map.json")) << document;
    std::ofstream(root.path("/my_script.json")) << script;
    const std::string environment = "KO_REGISTRY_FILE='" + root.path("/registry.reg") +
                                    "' KO_SHORT_PATH_DIR='" + root.path("/short") + "' ";
    int status = -1;
    std::string output = run(environment + "'" KO_HOST_EXE "' register '" +
                                 ko_test::ansi_path_to(KO_VYT_SELVOR) + "' 2>&1",
                             &status);
    ASSERT_EQ(0, status) << output;
    output = run("cd '" + root.path() + "' && " + environment + "'" KO_HOST_EXE "'" +
                     command.substr(7) + " 2>&1",
                 &status);
    ASSERT_EQ(0, status) << command << "\n" << output;
    EXPECT_TRUE(file_exists(root.path("/my_map_profile.json")));
    const shapefile_content relief = read_shapefile(root.path("/out/relief.shp"));
    ASSERT_EQ(2u, relief.shapes.size());
    expect_parts({{0, 0, 3, 0}}, relief.shapes[1].parts, 1e-9);
    const std::string geology = ogrinfo(root.path("/out/geology.shp"));
    EXPECT_NE(std::string::npos, geology.find("Feature Count: 2")) << geology;

    // The same contours with their heights in a field ABS.
    const std::string contours = "\"data/contours.shp\"";
    std::string abs_document = document;
    ASSERT_NE(std::string::npos, abs_document.find(contours)) << document;
    abs_document.replace(abs_document.find(contours), contours.size(), "\"data/abs.shp\"");
    std::ofstream(root.path("/abs_map.json")) << abs_document;
    write_shapefile(root.path("/data/abs"), SHPT_ARC, {{"ABS", 'N'}}, own_contours());

    const std::string field_step =
        u8"  {\"pick\": \"ELEV\", \"in\": \"Поле значений изолиний\"},\n";
    const size_t field_at = script.find(field_step);
    ASSERT_NE(std::string::npos, field_at) << script;
    std::string no_field = script, field_undone = script;
    no_field.erase(field_at, field_step.size());
    field_undone.insert(field_at + field_step.size(),
                        u8"  {\"pick\": \"Не выбрано\", \"in\": \"Поле значений изолиний\"},\n");
    const std::string list =
        u8"on the tab \"Рельеф\", \"Поле значений изолиний\" has no field picked";
    const struct {
        const char* document;
        std::string script;
        std::string told;
    } cases[] = {
        {"my_map.json", no_field,
         list + u8"; the value fields of its layer \"Contours\": \"ELEV\"\n"},
        {"my_map.json", field_undone,
         list + u8" (step 6 picked \"Не выбрано\" in it); the value fields of its layer "
                u8"\"Contours\": \"ELEV\"\n"},
        {"abs_map.json", no_field,
         list + u8"; the value fields of its layer \"Contours\": \"ABS\"\n"},
    };
    for (const auto& c : cases) {
        std::ofstream(root.path("/case.json")) << c.script;
        output =
            run("cd '" + root.path() + "' && " + environment +
                    "'" KO_HOST_EXE "' click --document " + c.document + " --script case.json 2>&1",
                &status);
        EXPECT_EQ(1, status) << c.document << "\n" << c.script << output;
        EXPECT_NE(std::string::npos, output.find(c.told)) << c.script << output;
    }
}

} // namespace
