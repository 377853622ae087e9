// What ko_host says when the file given as the document is none: each
// failure gives its cause once, names the file once, and a shapefile or
// other binary file is named as not a document description rather than by
// the JSON parser's complaint.
#include <filesystem>
#include <fstream>

#include "host_test_support.h"

using namespace host_test;
namespace fs = std::filesystem;

namespace {

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(HostDocumentMessages, EachFailureNamesTheFileAndItsCauseOnce) {
    temp_folder root;
    const std::string sample = root.path("/sample");
    fs::copy(KO_SAMPLE_DIR, sample, fs::copy_options::recursive);
    std::ofstream(sample + "/binary.json") << std::string("{\x01\x02", 3);
    {
        // The description's first layer, sectl, with a main file that holds
        // no shapes: the host cannot open it.
        fs::create_directories(sample + "/broken");
        fs::copy(sample + "/area1", sample + "/broken/area1", fs::copy_options::recursive);
        fs::copy(sample + "/document.json", sample + "/broken/document.json");
        std::ofstream(sample + "/broken/area1/shape/sectl.shp") << "not a shapefile";
    }
    const std::string build = " --section-layer sectl --relief-layer physl "
                              "--relief-file geols1/ramr/ramrl.shp --save saved.json";
    const struct {
        std::string args;
        std::string named; // the file the message names, once
        std::string message;
    } cases[] = {
        {"open area1/shape/physl.shp", "physl.shp",
         "area1/shape/physl.shp is a shapefile, not a document description"},
        {"build --document area1/shape/physl.dbf" + build, "physl.dbf",
         "area1/shape/physl.dbf is a shapefile's dBASE table, not a document description"},
        {"click --document area1/shape/physl.shx --save saved.json", "physl.shx",
         sample + "/area1/shape/physl.shx is a shapefile, not a document description"},
        {"open binary.json", "binary.json",
         "binary.json is not a document description (no JSON: the control byte 0x01 at line 1, "
         "column 2)"},
        {"build --document none.json" + build, "none.json",
         "the description file none.json does not open: No such file or directory"},
        {"click --document area1 --save saved.json", "area1",
         "the description file " + sample + "/area1 is not a regular file"},
        {"open broken/document.json", "sectl.shp",
         "broken/document.json: maps[0].layers[0]: cannot open the shapefile " + sample +
             "/broken/area1/shape/sectl.shp with its table"},
    };
    for (const auto& c : cases) {
        const std::string out = run("cd '" + sample + "' && KO_REGISTRY_FILE='" +
                                    root.path("/registry.reg") + "' KO_SHORT_PATH_DIR='" +
                                    root.path("/short") + "' timeout 60 '" KO_HOST_EXE "' " +
                                    c.args + " 2>&1; echo rc=$?");
        EXPECT_NE(std::string::npos, out.find(c.message + "\n")) << c.args << "\n" << out;
        EXPECT_EQ(1u, occurrences(out, c.named)) << c.args << "\n" << out;
        EXPECT_EQ(0u, occurrences(out, "does not open: the")) << c.args << "\n" << out;
        EXPECT_NE(std::string::npos, out.find("rc=1")) << c.args << "\n" << out;
        EXPECT_FALSE(fs::exists(sample + "/saved.json")) << c.args;
        EXPECT_FALSE(fs::exists(sample + "/geols1")) << c.args;
    }
}

} // namespace
