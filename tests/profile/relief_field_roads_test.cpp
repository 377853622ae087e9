// A relief whose heights are in a column named like the host's object id,
// on a copy of the sample document and on both roads: the build command
// takes the field the dialog offers, the click picks it in the dialog. Both
// reliefs are the heights of that column where the section line crosses the
// isolines, computed here from the files, never record numbers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "profile_test_support.h"
#include "support/ansi_path.h"

using namespace profile_test;

namespace {

// Renames a column in the header of a dBASE table: the field descriptors
// follow the 32-byte header, 32 bytes each, the name in their first 11;
// 0x0D ends them.
void rename_column(const std::string& dbf, const std::string& from, const std::string& to) {
    std::fstream file(dbf, std::ios::in | std::ios::out | std::ios::binary);
    for (std::streamoff at = 32;; at += 32) {
        char name[11] = {};
        file.seekg(at);
        file.read(name, sizeof name);
        ASSERT_TRUE(file && name[0] != '\r') << "no column " << from << " in " << dbf;
        if (from == std::string(name, strnlen(name, sizeof name))) {
            char renamed[11] = {};
            to.copy(renamed, 10);
            file.seekp(at);
            file.write(renamed, sizeof renamed);
            return;
        }
    }
}

using profile_point = std::pair<double, double>; // distance along the section, value

// Where the segment a-b crosses c-d: the parameter on a-b, or -1.
double crossing_at(const double* a, const double* b, const double* c, const double* d) {
    const double rx = b[0] - a[0], ry = b[1] - a[1], sx = d[0] - c[0], sy = d[1] - c[1];
    const double denominator = rx * sy - ry * sx;
    if (denominator == 0)
        return -1;
    const double t = ((c[0] - a[0]) * sy - (c[1] - a[1]) * sx) / denominator;
    const double u = ((c[0] - a[0]) * ry - (c[1] - a[1]) * rx) / denominator;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1 ? t : -1;
}

// The relief profile of the section's first record (its parts joined into
// one path) and the isolines with their values in one column, in ascending
// distance, one point per distance.
std::vector<profile_point> relief_profile(const shapefile_content& sections,
                                          const shapefile_content& isolines, size_t column) {
    coords path;
    for (const coords& part : sections.shapes[0].parts)
        path.insert(path.end(), part.begin(), part.end());
    std::vector<profile_point> profile;
    double start = 0;
    for (size_t i = 0; i + 3 < path.size(); i += 2) {
        const double* a = &path[i];
        const double* b = &path[i + 2];
        const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
        for (size_t f = 0; f < isolines.shapes.size(); ++f) {
            const double value = std::stod(isolines.values[f][column]);
            for (const coords& line : isolines.shapes[f].parts)
                for (size_t j = 0; j + 3 < line.size(); j += 2) {
                    const double t = crossing_at(a, b, &line[j], &line[j + 2]);
                    if (t >= 0)
                        profile.push_back({start + t * length, value});
                }
        }
        start += length;
    }
    std::sort(profile.begin(), profile.end());
    profile.erase(std::unique(profile.begin(), profile.end(),
                              [](const profile_point& p, const profile_point& q) {
                                  return std::abs(p.first - q.first) < 1e-6;
                              }),
                  profile.end());
    return profile;
}

class ReliefFieldRoads : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* copy : {"/build", "/click"}) {
            std::filesystem::copy(KO_SAMPLE_DIR, root.path(copy),
                                  std::filesystem::copy_options::recursive);
            rename_column(root.path(copy) + "/area1/shape/physl.dbf", "ABS", "FID");
        }
    }

    std::string host(const std::string& copy, const std::string& args, int& status) const {
        return run("cd '" + root.path("/" + copy) + "' && KO_REGISTRY_FILE='" +
                       root.path("/registry.reg") + "' KO_SHORT_PATH_DIR='" + root.path("/short") +
                       "' '" + KO_HOST_EXE + "' " + args,
                   &status);
    }

    // The relief line of a copy's output against the profile computed from
    // the copy's own files, on the default scales 1 : 200 000 and 1 : 50 000.
    void expect_relief_of_column(const std::string& copy) const {
        const std::string folder = root.path("/" + copy);
        const shapefile_content isolines = read_shapefile(folder + "/area1/shape/physl.shp");
        ASSERT_EQ((std::vector<std::string>{"ID", "FID"}), isolines.field_names);
        const std::vector<profile_point> expected =
            relief_profile(read_shapefile(folder + "/area1/shape/sectl.shp"), isolines, 1);
        ASSERT_GT(expected.size(), 2u);
        const shapefile_content relief = read_shapefile(folder + "/geols1/ramr/ramrl.shp");
        ASSERT_EQ(2u, relief.shapes.size()) << copy;
        ASSERT_EQ(1u, relief.shapes[0].parts.size()) << copy;
        const coords& line = relief.shapes[0].parts[0];
        ASSERT_EQ(2 * expected.size(), line.size()) << copy;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(expected[i].first * 0.0005, line[2 * i], 1e-9) << copy << " " << i;
            EXPECT_NEAR(expected[i].second * 0.002, line[2 * i + 1], 1e-9) << copy << " " << i;
        }
    }

    temp_folder root;
};

TEST_F(ReliefFieldRoads, HeightsInAColumnFidAreReadOnBothRoads) {
    int status = -1;
    std::string out = host("build",
                           "build --document document.json --section-layer sectl "
                           "--relief-layer physl --relief-field FID "
                           "--relief-file geols1/ramr/ramrl.shp",
                           status);
    ASSERT_EQ(0, status) << out;
    expect_relief_of_column("build");

    out = host("click", "register '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'", status);
    ASSERT_EQ(0, status) << out;
    const std::string script = root.path("/pick.json");
    std::ofstream(script) << u8R"([{"tab": "Рельеф"},
                                  {"pick": "FID", "in": "Поле значений изолиний"},
                                  {"click": "Применить"}])";
    out = host("click", "click --document document.json --script '" + script + "'", status);
    ASSERT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find(u8"[Сообщение] Разрез построен!")) << out;
    expect_relief_of_column("click");
}

} // namespace
