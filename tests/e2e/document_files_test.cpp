// The document's own files through the host application's commands, each
// run as a process of its own in a folder of the test's own: a description
// named by its bare name beside its shapefiles, saves through symbolic
// links, and descriptions that do not open and so are never saved over.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ansi_path.h"
#include "support/command.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

class document_files : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(KO_SAMPLE_DIR, folder.path("/sample"), fs::copy_options::recursive);
    }

    // ko_host with the arguments, run in the folder (under the sample) given,
    // errors included.
    std::string host(const std::string& args, int& status, const std::string& in = "") const {
        return ko_test::run("cd '" + sample(in) + "' && timeout 120 env KO_REGISTRY_FILE='" +
                                folder.path("/registry.reg") + "' KO_SHORT_PATH_DIR='" +
                                folder.path("/short") + "' '" + KO_HOST_EXE + "' " + args +
                                " 2>&1",
                            &status);
    }
    std::string sample(const std::string& name = "") const {
        return folder.path("/sample") + (name.empty() ? "" : "/" + name);
    }
    std::string read(const std::string& name) const { return ko_test::read_file(sample(name)); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(sample(name), std::ios::binary) << text;
    }

    ko_test::temp_folder folder;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A description beside its shapefiles names them by their bare names, and
// is itself named by its bare name: its folder is the current folder. It
// opens, saves over itself and builds by that name, and what a save beside
// the outputs wrote opens again by its bare name.
TEST_F(document_files, ADocumentBesideItsShapefilesOpensByItsBareName) {
    const std::string here = "area1/shape";
    write(here + "/my_map.json", R"({"format": "ko-host-document", "version": 1, "maps": [
        {"name": "Слои", "spatial_reference": "sectl.prj", "layers": [
          {"type": "feature", "shapefile": "sectl.shp", "display_field": "NAME"},
          {"type": "feature", "shapefile": "physl.shp"},
          {"type": "feature", "shapefile": "gravl.shp"},
          {"type": "feature", "shapefile": "magnl.shp"}]}]})");
    int status = -1;
    std::string out = host("open my_map.json", status, here);
    EXPECT_EQ(0, status) << out;
    EXPECT_TRUE(contains(out, "  layer \"sectl\"\n")) << out;

    out = host("open my_map.json --save my_map.json", status, here);
    EXPECT_EQ(0, status) << out;
    EXPECT_EQ("sectl.shp",
              json::parse(read(here + "/my_map.json"))["maps"][0]["layers"][0]["shapefile"]);
    out = host("open my_map.json", status, here);
    EXPECT_EQ(0, status) << out;

    // The dialog's defaults on the same layers; the saved document names
    // them beside itself.
    out = host("register '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'", status);
    ASSERT_EQ(0, status) << out;
    out = host("click --document my_map.json --save clicked.json", status, here);
    EXPECT_EQ(0, status) << out;
    out = host("open clicked.json", status, here);
    EXPECT_EQ(0, status) << out;
    EXPECT_TRUE(contains(out, "map 1 \"Профиль\"")) << out;

    // Outputs beside the description, which the build leaves as the user
    // wrote it; the document with the new map goes to --save only, and may
    // be the description itself when asked.
    const std::string written = read(here + "/my_map.json");
    const std::string build = "build --document my_map.json --section-layer sectl "
                              "--section-oid 1 --relief-layer physl --relief-file ";
    out = host(build + "relief.shp", status, here);
    EXPECT_EQ(0, status) << out;
    EXPECT_TRUE(fs::exists(sample(here + "/relief.shp")));
    EXPECT_FALSE(contains(out, "document saved")) << out;
    EXPECT_EQ(written, read(here + "/my_map.json"));
    out = host(build + "again.shp --save my_map.json", status, here);
    EXPECT_EQ(0, status) << out;
    EXPECT_TRUE(contains(read(here + "/my_map.json"), "\"shapefile\": \"again.shp\""));
    out = host("open my_map.json", status, here);
    EXPECT_EQ(0, status) << out;
    EXPECT_TRUE(contains(out, "    layer \"again.shp\"\n")) << out;
}

// A save through a symbolic link replaces the file the link names, through
// links to links, and keeps the link and the file's mode; its new file is
// made beside that file, wherever the link is, and the paths it writes are
// taken from that file's folder, where the reader takes them from too.
TEST_F(document_files, ASaveThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
    int status = -1;
    std::string out = host("open document.json --save direct.json", status);
    ASSERT_EQ(0, status) << out;
    const std::string expected = read("direct.json");
    fs::remove(sample("direct.json"));
    const std::string old = R"({"format": "ko-host-document", "version": 1, "maps": [{}]})";
    fs::create_directories(sample("sub"));
    fs::create_symlink("mine.json", sample("same.json"));
    fs::create_symlink("same.json", sample("chain.json"));
    fs::create_symlink("../mine.json", sample("sub/away.json"));
    for (const char* link : {"same.json", "chain.json", "sub/away.json"}) {
        write("mine.json", old);
        ASSERT_EQ(0, ::chmod(sample("mine.json").c_str(), 0640));
        const std::vector<std::string> files = ko_test::files_under(sample());
        out = host(std::string("open document.json --save ") + link, status);
        EXPECT_EQ(0, status) << link << "\n" << out;
        EXPECT_TRUE(fs::is_symlink(sample(link))) << link;
        EXPECT_EQ(expected, read("mine.json")) << link;
        struct stat st {};
        ASSERT_EQ(0, ::stat(sample("mine.json").c_str(), &st));
        EXPECT_EQ(0640u, st.st_mode & 0777) << link;
        EXPECT_EQ(files, ko_test::files_under(sample())) << link << ": no file left beside";
        out = host(std::string("open ") + link, status);
        EXPECT_EQ(0, status) << link << "\n" << out;
    }

    // A build saves over the document given through a link when --save names
    // the link.
    fs::copy_file(sample("document.json"), sample("mine.json"),
                  fs::copy_options::overwrite_existing);
    out = host("build --document chain.json --section-layer sectl --section-oid 1 "
               "--relief-layer physl --relief-file out/relief.shp --save chain.json",
               status);
    EXPECT_EQ(0, status) << out;
    EXPECT_TRUE(fs::is_symlink(sample("chain.json")));
    EXPECT_TRUE(fs::is_symlink(sample("same.json")));
    EXPECT_EQ(2u, json::parse(read("mine.json"))["maps"].size());
}

// A link whose file a save must not replace is refused before anything is
// done, naming the link and where it leads: one that leads to no file (a
// new file there, or in place of the link, is not what the user asked
// for), a loop, a link to a shapefile or to a read-only description. A
// click's --save that names its document through a link is refused as the
// document itself is.
TEST_F(document_files, ALinkASaveMustNotReplaceIsRefused) {
    fs::create_symlink("missing.json", sample("gone.json"));
    // Outside the sample, whose files are listed through their links.
    fs::create_directories(folder.path("/loops"));
    fs::create_symlink("loop.json", folder.path("/loops/loop.json"));
    fs::create_symlink("area1/shape/sectl.shp", sample("shapefile.json"));
    fs::copy_file(sample("document.json"), sample("fixed.json"));
    ASSERT_EQ(0, ::chmod(sample("fixed.json").c_str(), 0444));
    fs::create_symlink("fixed.json", sample("read_only.json"));
    fs::create_symlink("document.json", sample("document_link.json"));
    const std::vector<std::string> files = ko_test::files_under(sample());
    const std::string document = read("document.json");
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"open document.json --save gone.json",
         "gone.json: a link to missing.json, which does not exist; nothing is written through it"},
        {"build --document document.json --section-layer sectl --section-oid 1 "
         "--relief-layer physl --relief-file out/relief.shp --save gone.json",
         "gone.json: a link to missing.json, which does not exist"},
        {"open document.json --save " + folder.path("/loops/loop.json"),
         folder.path("/loops/loop.json") +
             ": a link to loop.json, which leads round a loop of links"},
        {"click --document document.json --save shapefile.json",
         "shapefile.json (a link to " + sample("area1/shape/sectl.shp") +
             "): exists and is not a document description; it is not replaced"},
        {"open document.json --save read_only.json",
         "read_only.json (a link to " + sample("fixed.json") +
             "): the description is read-only; it is not replaced"},
        {"click --document document.json --save document_link.json",
         "--save names the document itself; the input is never replaced"},
        {"click --document document_link.json --save document.json",
         "--save names the document itself; the input is never replaced"},
    };
    for (const auto& c : cases) {
        int status = -1;
        const std::string out = host(c.args, status);
        EXPECT_EQ(2, status) << c.args << "\n" << out;
        EXPECT_TRUE(contains(out, c.message)) << c.args << "\n" << out;
        EXPECT_EQ(files, ko_test::files_under(sample())) << c.args;
        EXPECT_EQ(document, read("document.json")) << c.args;
    }
    EXPECT_TRUE(fs::is_symlink(sample("gone.json")));
    EXPECT_FALSE(fs::exists(sample("missing.json")));
}

// A description the reader refuses (a key it does not take, a layer's .prj
// that names no coordinate system) does not open, on every command, and so
// is never saved over: what the user wrote stays.
TEST_F(document_files, ADescriptionThatDoesNotOpenIsNeverSavedOver) {
    json top = json::parse(read("document.json"));
    top["comment"] = "the geologist's notes";
    write("commented.json", top.dump(2));
    top.erase("comment");
    top["maps"][0]["layers"][1]["Visible"] = false;
    write("misspelt.json", top.dump(2));
    write("area1/shape/physl.prj", "\xEF\xBB\xBFnot a coordinate system\n");
    const std::string build = " --section-layer sectl --section-oid 1 --relief-layer physl "
                              "--relief-file out/relief.shp";
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"open commented.json --save commented.json",
         "commented.json: the description: the key \"comment\" is not taken; the description "
         "takes \"format\""},
        {"build --document commented.json" + build,
         "commented.json: the description: the key \"comment\" is not taken"},
        {"open misspelt.json --save misspelt.json",
         "misspelt.json: maps[0].layers[1]: the key \"Visible\" is not taken; a feature layer "
         "takes \"type\""},
        {"build --document misspelt.json" + build,
         "misspelt.json: maps[0].layers[1]: the key \"Visible\" is not taken"},
        {"open document.json --save document.json",
         "document.json: maps[0].layers[1]: the shapefile " + sample("area1/shape/physl.shp") +
             " does not open: the projection file " + sample("area1/shape/physl.prj") +
             " holds no readable coordinate system"},
        {"build --document document.json" + build,
         "document.json: maps[0].layers[1]: the shapefile "},
        {"click --document document.json --save saved.json",
         "the projection file " + sample("area1/shape/physl.prj") +
             " holds no readable coordinate system"},
    };
    const std::vector<std::string> files = ko_test::files_under(sample());
    const std::string commented = read("commented.json"), misspelt = read("misspelt.json");
    const std::string document = read("document.json");
    int status = -1;
    std::string out = host("register '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'", status);
    ASSERT_EQ(0, status) << out;
    for (const auto& c : cases) {
        out = host(c.args, status);
        EXPECT_EQ(1, status) << c.args << "\n" << out;
        EXPECT_TRUE(contains(out, c.message)) << c.args << "\n" << out;
        EXPECT_EQ(files, ko_test::files_under(sample())) << c.args;
        EXPECT_EQ(commented, read("commented.json"));
        EXPECT_EQ(misspelt, read("misspelt.json"));
        EXPECT_EQ(document, read("document.json"));
    }
}

} // namespace
