// Marching squares on small grids whose isolines are known.
#include "contour_tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ko_sample;

namespace {

Grid grid_of(int nx, int ny, const std::function<double(double, double)>& f) {
    Grid g;
    g.nx = nx;
    g.ny = ny;
    g.cell = 1.0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            g.z.push_back(f(i, j));
    return g;
}

bool on_border(const Grid& g, const Point& p) {
    return p.x == 0 || p.y == 0 || p.x == (g.nx - 1) * g.cell || p.y == (g.ny - 1) * g.cell;
}

// Higher ground lies on the right of every segment of every isoline.
void expect_high_on_right(const std::vector<Isoline>& lines,
                          const std::function<double(double, double)>& f) {
    for (const Isoline& line : lines)
        for (size_t i = 0; i + 1 < line.points.size(); ++i) {
            Point a = line.points[i], b = line.points[i + 1];
            double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            if (len < 1e-9)
                continue;
            Point m{(a.x + b.x) / 2 + dy / len * 1e-3, (a.y + b.y) / 2 - dx / len * 1e-3};
            EXPECT_GT(f(m.x, m.y), line.level)
                << "level " << line.level << " at " << m.x << ", " << m.y;
        }
}

} // namespace

TEST(ContourTracer, PlaneGivesStraightOpenLinesAcross) {
    auto f = [](double x, double y) { return x + 2.0 * y; };
    Grid g = grid_of(6, 5, f); // values 0 to 13
    std::vector<Isoline> lines = trace_isolines(g, 2.0);
    ASSERT_EQ(lines.size(), 6u); // levels 2, 4, ..., 12
    for (size_t k = 0; k < lines.size(); ++k) {
        const Isoline& line = lines[k];
        EXPECT_EQ(line.level, 2.0 * double(k + 1));
        EXPECT_FALSE(line.closed);
        EXPECT_TRUE(on_border(g, line.points.front()));
        EXPECT_TRUE(on_border(g, line.points.back()));
        for (const Point& p : line.points)
            EXPECT_NEAR(f(p.x, p.y), line.level, 1e-12);
    }
    expect_high_on_right(lines, f);
}

TEST(ContourTracer, HillAndPitGiveClosedRingsOfOppositeTurn) {
    struct Case {
        double sign;    // +1 a hill, -1 a pit
        bool clockwise; // higher ground inside turns a ring clockwise
    };
    for (Case c : {Case{1.0, true}, Case{-1.0, false}}) {
        auto f = [&](double x, double y) {
            return c.sign * (105.0 - (x - 10.0) * (x - 10.0) - (y - 10.0) * (y - 10.0));
        };
        Grid g = grid_of(21, 21, f);
        std::vector<Isoline> lines = trace_isolines(g, 10.0);
        ASSERT_FALSE(lines.empty());
        int rings = 0;
        for (const Isoline& line : lines) {
            if (!line.closed)
                continue;
            ++rings;
            EXPECT_TRUE(line.points.front() == line.points.back());
            double twice = 0;
            for (size_t i = 0; i + 1 < line.points.size(); ++i)
                twice += line.points[i].x * line.points[i + 1].y -
                         line.points[i + 1].x * line.points[i].y;
            EXPECT_EQ(twice < 0, c.clockwise) << "level " << line.level;
        }
        EXPECT_GE(rings, 9); // the levels inside the circle of radius 10
    }
}

TEST(ContourTracer, SaddleFollowsTheCentreValue) {
    // bl and tr high, br and tl low; the centre is the mean, 0.5.
    Grid g = grid_of(2, 2, [](double x, double y) { return x == y ? 1.0 : 0.0; });
    struct Case {
        double level;
        Point low_corner_a, low_corner_b; // corners the isolines cut off
    };
    // At 0.5 the centre counts as high and the lines cut off the low corners;
    // at 0.6 the centre is low and they cut off the high corners.
    for (Case c : {Case{0.5, {1, 0}, {0, 1}}, Case{0.6, {0, 0}, {1, 1}}}) {
        std::vector<Isoline> lines;
        for (const Isoline& line : trace_isolines(g, c.level))
            if (line.level == c.level)
                lines.push_back(line);
        ASSERT_EQ(lines.size(), 2u);
        for (const Isoline& line : lines) {
            ASSERT_EQ(line.points.size(), 2u);
            Point m{(line.points[0].x + line.points[1].x) / 2,
                    (line.points[0].y + line.points[1].y) / 2};
            double da = std::hypot(m.x - c.low_corner_a.x, m.y - c.low_corner_a.y);
            double db = std::hypot(m.x - c.low_corner_b.x, m.y - c.low_corner_b.y);
            EXPECT_LT(std::min(da, db), 0.5) << "level " << c.level;
        }
    }
}

TEST(ContourTracer, PeakOnALevelGivesAPointRing) {
    // The peak node counts as above its own level: a ring that never leaves
    // the node, which placement drops (see SampleArea).
    Grid g = grid_of(3, 3, [](double x, double y) { return x == 1 && y == 1 ? 10.0 : 0.0; });
    std::vector<Isoline> lines = trace_isolines(g, 10.0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    for (const Point& p : lines[0].points)
        EXPECT_TRUE(p == (Point{1.0, 1.0}));
}

TEST(ContourTracer, NodesOnALevelCountAsAbove) {
    Grid g = grid_of(3, 3, [](double x, double) { return x; });
    std::vector<Isoline> lines = trace_isolines(g, 1.0);
    ASSERT_EQ(lines.size(), 2u); // levels 1 and 2; 0 lies on no edge's upper end
    ASSERT_EQ(lines[0].points.size(), 3u);
    for (const Point& p : lines[0].points)
        EXPECT_EQ(p.x, 1.0);
    for (const Point& p : lines[1].points)
        EXPECT_EQ(p.x, 2.0);
}

TEST(ContourTracer, EveryCrossingJoinsOnce) {
    // Each crossing of a level with an edge is one vertex; a ring repeats its
    // first one at its end.
    Grid g = sample_grid(relief_height, 10000.0, 8000.0, 100.0);
    std::vector<Isoline> lines = trace_isolines(g, 10.0);
    size_t vertices = 0, rings = 0;
    for (const Isoline& line : lines) {
        vertices += line.points.size();
        rings += line.closed;
        if (!line.closed) {
            EXPECT_TRUE(on_border(g, line.points.front()));
            EXPECT_TRUE(on_border(g, line.points.back()));
        }
    }
    EXPECT_EQ(vertices, count_level_crossings(g, 10.0) + rings);
    EXPECT_GT(rings, 0u);
}

TEST(ContourTracer, FlatOrTinyGridsGiveNothing) {
    EXPECT_TRUE(trace_isolines(grid_of(4, 4, [](double, double) { return 5.0; }), 1.0).empty());
    EXPECT_TRUE(trace_isolines(grid_of(1, 4, [](double, double y) { return y; }), 1.0).empty());
    EXPECT_TRUE(trace_isolines(grid_of(3, 3, [](double x, double) { return x; }), 0.0).empty());
}
