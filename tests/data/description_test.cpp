// The sample's document description: what the host opens, and the defaults
// the profile dialog finds in it.
#include "sample_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>

using namespace sample_test;
using nlohmann::json;

namespace {

// Folder of the built sample document; every path the description lists is relative to it.
const std::string root = KO_SAMPLE_DIR;

// One feature entry from the map's layer tree, flattened, with its shapefile path relative to root
// and its nesting depth.
struct Listed {
    std::string shapefile;
    std::string name;
    int depth; // groups around it
};

// Walks the layer tree depth-first in document order and appends each feature entry. Each group
// raises the depth by one, and max_depth keeps the deepest group level seen. A failed ASSERT here
// returns only from this call, so the caller goes on with a partial list.
void collect(const json& list, int depth, std::vector<Listed>& out, int* max_depth) {
    for (const json& entry : list) {
        if (entry.at("type") == "group") {
            ASSERT_TRUE(entry.at("layers").is_array());
            *max_depth = std::max(*max_depth, depth + 1);
            collect(entry.at("layers"), depth + 1, out, max_depth);
        } else {
            ASSERT_EQ(entry.at("type"), "feature");
            out.push_back(Listed{entry.at("shapefile").get<std::string>(),
                                 entry.at("name").get<std::string>(), depth});
        }
    }
}

// Cuts out the file name and drops a four-character extension: for "area1/geology/STRA_units.shp"
// the last slash is at 13, so substr(14, 28 - 13 - 5) gives "STRA_units".
std::string dataset_of(const std::string& shapefile) {
    size_t slash = shapefile.rfind('/');
    return shapefile.substr(slash + 1, shapefile.size() - slash - 5);
}

// Everything before the last slash: "area1/shape/sectl.shp" gives "area1/shape".
std::string folder_of(const std::string& shapefile) {
    return shapefile.substr(0, shapefile.rfind('/'));
}

// Four-letter layer codes that a geological dataset name may begin with.
const char* const codes[] = {"BASE", "OVER", "RMET", "ALTR", "TECT", "STRC", "ISLN", "VOLC",
                             "TECH", "BEDD", "ROBS", "OOBS", "STRA", "PETR", "DRUD", "DPLC",
                             "PANN", "CHEM", "PHYS", "MFA2", "SECT", "DNET"};

// A name of four characters or fewer never counts. The first four are compared in upper case, so
// "drud_veins" matches as "DRUD" and "faults_misc" matches nothing.
bool begins_with_code(const std::string& name) {
    if (name.size() <= 4)
        return false;
    std::string head = name.substr(0, 4);
    for (char& c : head)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const char* code : codes)
        if (head == code)
            return true;
    return false;
}

} // namespace

TEST(SampleDescription, OneMapWithTheSampleLayers) {
    json doc = json::parse(read_file(root + "/document.json"));
    EXPECT_EQ(doc.at("format"), "ko-host-document");
    EXPECT_EQ(doc.at("version"), 1);
    EXPECT_EQ(doc.at("focus_map"), 0);
    ASSERT_EQ(doc.at("maps").size(), 1u);
    const json& map = doc.at("maps")[0];
    EXPECT_EQ(map.at("name"), "Слои");
    EXPECT_EQ(map.at("spatial_reference"), "area1/shape/sectl.prj");
    EXPECT_EQ(read_file(root + "/" + map.at("spatial_reference").get<std::string>()),
              read_file(root + "/area1/geology/STRA_units.prj"));

    // Depths are checked by list position: index 4 is STRA_units, 7 is TECT_faults and 9 is
    // faults_misc, in the order that datasets confirms below.
    std::vector<Listed> listed;
    int max_depth = 0;
    collect(map.at("layers"), 0, listed, &max_depth);
    std::vector<std::string> datasets;
    for (const Listed& l : listed) {
        datasets.push_back(dataset_of(l.shapefile));
        EXPECT_TRUE(std::filesystem::exists(root + "/" + l.shapefile)) << l.shapefile;
        EXPECT_FALSE(l.name.empty());
    }
    EXPECT_EQ(datasets, (std::vector<std::string>{"sectl", "physl", "gravl", "magnl", "STRA_units",
                                                  "TECT_zones", "PETR_bodies", "TECT_faults",
                                                  "drud_veins", "faults_misc"}));
    EXPECT_EQ(max_depth, 2); // a group inside a group
    EXPECT_EQ(listed[4].depth, 2);
    EXPECT_EQ(listed[7].depth, 1);
    EXPECT_EQ(listed[9].depth, 0);
    EXPECT_EQ(map.at("layers")[0].at("display_field"), "NAME");
}

TEST(SampleDescription, DefaultsTheDialogDerives) {
    json doc = json::parse(read_file(root + "/document.json"));
    std::vector<Listed> listed;
    int max_depth = 0;
    collect(doc.at("maps")[0].at("layers"), 0, listed, &max_depth);
    // The section layer's workspace is <root>/area1/shape: dropping its last
    // two folders gives the section folder <root>/geols1.
    ASSERT_FALSE(listed.empty());
    // Entries 0 to 3 (sectl and the three isoline layers) all share the section layer's folder.
    EXPECT_EQ(folder_of(listed[0].shapefile), "area1/shape");
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(folder_of(listed[i].shapefile), "area1/shape");
    // Geological layers: all but one begin with a layer code, some of them in
    // lower case; one begins with none.
    int with_code = 0, lower_case = 0, without = 0;
    // From index 4: STRA, TECT, PETR, TECT and "drud" have codes, and only "drud" is lower case;
    // faults_misc has none, which gives 5, 1 and 1.
    for (size_t i = 4; i < listed.size(); ++i) {
        std::string name = dataset_of(listed[i].shapefile);
        if (begins_with_code(name)) {
            ++with_code;
            lower_case += std::islower(static_cast<unsigned char>(name[0])) != 0;
        } else {
            ++without;
        }
    }
    EXPECT_EQ(with_code, 5);
    EXPECT_EQ(lower_case, 1);
    EXPECT_EQ(without, 1);
}
