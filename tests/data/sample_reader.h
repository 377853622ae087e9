// Helpers of the sample-document tests: the generator run as a program, a
// temporary folder, and shapefiles read back through shapelib.
#pragma once

#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/command.h"
#include "support/files.h"

namespace sample_test {

using Temp_dir = ko_test::temp_folder;

// exit_code stays -1 unless ko_test::run sets it.
struct Run_result {
    int exit_code = -1;
    std::string output; // standard output and errors
};

// 2>&1 merges the error stream into output, so messages can be checked wherever the program writes
// them.
inline Run_result run_command(const std::string& command) {
    Run_result r;
    r.output = ko_test::run(command + " 2>&1", &r.exit_code);
    return r;
}

// Single quotes keep spaces and empty arguments as one shell word: an empty string becomes '',
// which is how the empty --crossing-layers value reaches the generator.
inline std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// Runs the generator with the arguments (each quoted).
inline Run_result run_generator(const std::vector<std::string>& args) {
    // KO_SAMPLE_GEN is the generator program's path.
    std::string command = quoted(KO_SAMPLE_GEN);
    for (const std::string& a : args)
        command += " " + quoted(a);
    return run_command(command);
}

using ko_test::read_file;

// Every file under a folder, relative to it, sorted.
inline std::vector<std::string> files_under(const std::string& root) {
    // generic_string gives forward slashes, so names compare equal to paths written as
    // "area1/shape/...".
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file())
            names.push_back(std::filesystem::relative(e.path(), root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// A vertex. A Path is one part in file order, and a ring repeats its first vertex at the end.
struct P {
    double x, y;
};
typedef std::vector<P> Path;

struct Shape {
    std::vector<Path> parts;
};

// ok is false only when the file cannot be opened. Bounds are the x and y extent from the file
// header.
struct Shapefile {
    bool ok = false;
    int type = -1;
    std::vector<Shape> shapes;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// Part p runs from its start index up to the next part's start, or to nVertices for the last part.
// With starts {0, 5} and 8 vertices, this gives vertices 0–4 and 5–7. An unreadable record still
// adds an empty Shape, so shape indices match record numbers.
inline Shapefile read_shapes(const std::string& path) {
    Shapefile f;
    SHPHandle h = SHPOpen(path.c_str(), "rb");
    if (h == nullptr)
        return f;
    int count = 0;
    double low[4], high[4];
    SHPGetInfo(h, &count, &f.type, low, high);
    f.xmin = low[0], f.ymin = low[1], f.xmax = high[0], f.ymax = high[1];
    for (int i = 0; i < count; ++i) {
        SHPObject* o = SHPReadObject(h, i);
        Shape s;
        for (int p = 0; o != nullptr && p < o->nParts; ++p) {
            int end = p + 1 < o->nParts ? o->panPartStart[p + 1] : o->nVertices;
            Path path;
            for (int v = o->panPartStart[p]; v < end; ++v)
                path.push_back(P{o->padfX[v], o->padfY[v]});
            s.parts.push_back(path);
        }
        if (o != nullptr)
            SHPDestroyObject(o);
        f.shapes.push_back(s);
    }
    SHPClose(h);
    f.ok = true;
    return f;
}

// Counts every stored vertex, including the closing repeat of each ring.
inline size_t vertex_count(const Shapefile& f) {
    size_t n = 0;
    for (const Shape& s : f.shapes)
        for (const Path& p : s.parts)
            n += p.size();
    return n;
}

// Twice the signed area of a ring, positive when it runs counter-clockwise.
inline double twice_area(const Path& ring) {
    double a = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        a += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    return a;
}

// Even-odd test: a ray cast toward +x toggles the result at each edge that straddles p.y with its
// crossing to the right of p.
inline bool inside(const P& p, const Path& ring) {
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const P& a = ring[i];
        const P& b = ring[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// The z component of (a - o) × (b - o): positive when b lies to the left of the direction o to a.
inline double cross(const P& o, const P& a, const P& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether two segments meet (touching counts).
inline bool segments_meet(const P& a, const P& b, const P& c, const P& d) {
    // A proper crossing needs each segment's endpoints strictly on opposite sides of the other's
    // line.
    double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // Otherwise, an endpoint exactly on the other segment's line counts only if it lies within
    // that segment's bounding box.
    auto on = [](const P& p, const P& q, const P& r, double c) {
        return c == 0 && std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) &&
               std::min(p.y, q.y) <= r.y && r.y <= std::max(p.y, q.y);
    };
    return on(c, d, a, d1) || on(c, d, b, d2) || on(a, b, c, d3) || on(a, b, d, d4);
}

// Tries every segment pair and stops at the first that meets.
inline bool paths_meet(const Path& a, const Path& b) {
    for (size_t i = 0; i + 1 < a.size(); ++i)
        for (size_t j = 0; j + 1 < b.size(); ++j)
            if (segments_meet(a[i], a[i + 1], b[j], b[j + 1]))
                return true;
    return false;
}

// Toggles once per ring that contains p, so a point inside both an outer ring and its hole counts
// as outside.
inline bool covers(const Shape& polygon, const P& p) {
    bool in = false;
    for (const Path& ring : polygon.parts)
        in = in != inside(p, ring);
    return in;
}

// Whether a section line meets a layer: crosses one of its lines or rings,
// or lies inside one of its polygons.
inline bool meets(const Shape& section, const Shapefile& layer) {
    // For each layer shape and section part: any crossing counts. For polygons, a part whose first
    // vertex lies inside counts too, since a line lying wholly inside crosses no ring.
    for (const Shape& s : layer.shapes)
        for (const Path& sp : section.parts) {
            for (const Path& lp : s.parts)
                if (paths_meet(sp, lp))
                    return true;
            if (layer.type == SHPT_POLYGON && covers(s, sp.front()))
                return true;
        }
    return false;
}

// Every section line of the document at root meets every layer (shapefile
// paths relative to root).
inline void expect_sections_cross(const std::string& root, const std::vector<std::string>& layers) {
    Shapefile sections = read_shapes(root + "/area1/shape/sectl.shp");
    // The document must have exactly four section lines; a failed ASSERT ends this helper without
    // checking any layer.
    ASSERT_EQ(sections.shapes.size(), 4u);
    for (const std::string& path : layers) {
        Shapefile layer = read_shapes(root + "/" + path);
        ASSERT_TRUE(layer.ok) << path;
        for (size_t k = 0; k < sections.shapes.size(); ++k)
            EXPECT_TRUE(meets(sections.shapes[k], layer)) << "section " << k << ", " << path;
    }
}

} // namespace sample_test
