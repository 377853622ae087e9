#include "contour_tracer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace ko_sample {

namespace {

// A piece of one isoline inside one cell, from the crossing on one grid edge
// to the crossing on another. Edges are numbered by their first node: 2n for
// the edge to the east of node n, 2n + 1 for the edge to its north.
struct Segment {
    int64_t from;
    int64_t to;
};

int64_t east_edge(const Grid& g, int i, int j) {
    return 2 * (int64_t(j) * g.nx + i);
}

int64_t north_edge(const Grid& g, int i, int j) {
    return 2 * (int64_t(j) * g.nx + i) + 1;
}

Point edge_point(const Grid& g, int64_t edge, double level) {
    int64_t node = edge / 2;
    int i = int(node % g.nx), j = int(node / g.nx);
    int i2 = (edge % 2 == 0) ? i + 1 : i;
    int j2 = (edge % 2 == 0) ? j : j + 1;
    double za = g.at(i, j), zb = g.at(i2, j2);
    double t = (level - za) / (zb - za);
    return Point{(i + t * (i2 - i)) * g.cell, (j + t * (j2 - j)) * g.cell};
}

// Walking round the cell counter-clockwise, an isoline enters where the walk
// climbs through the level and leaves where it falls through it; so higher
// ground lies on its right.
void cell_segments(const Grid& g, int i, int j, double level, std::vector<Segment>& out) {
    const double z[4] = {g.at(i, j), g.at(i + 1, j), g.at(i + 1, j + 1), g.at(i, j + 1)};
    const int64_t edge[4] = {east_edge(g, i, j), north_edge(g, i + 1, j), east_edge(g, i, j + 1),
                             north_edge(g, i, j)};
    int starts[2], n_starts = 0, end = 0;
    for (int k = 0; k < 4; ++k) {
        bool here = z[k] >= level, next = z[(k + 1) % 4] >= level;
        if (!here && next)
            starts[n_starts++] = k;
        else if (here && !next)
            end = k;
    }
    if (n_starts == 1) {
        out.push_back(Segment{edge[starts[0]], edge[end]});
        return;
    }
    // A saddle: a high centre joins the two high corners, so each isoline
    // turns back to the edge before its entry; a low centre separates them.
    bool centre_high = (z[0] + z[1] + z[2] + z[3]) / 4.0 >= level;
    for (int s = 0; s < 2; ++s) {
        int k = starts[s];
        out.push_back(Segment{edge[k], edge[centre_high ? (k + 3) % 4 : (k + 1) % 4]});
    }
}

class Joiner {
public:
    Joiner(const Grid& g, double level, const std::vector<Segment>& segments)
        : f_grid(g), f_level(level), f_segments(segments), f_used(segments.size(), 0) {
        for (size_t s = 0; s < segments.size(); ++s) {
            f_by_entry.emplace_back(segments[s].from, s);
            f_exits.push_back(segments[s].to);
        }
        std::sort(f_by_entry.begin(), f_by_entry.end());
        std::sort(f_exits.begin(), f_exits.end());
    }

    // Open isolines first, each from the border where it enters, in the order
    // of their first cell; then the rings.
    void join(std::vector<Isoline>& out) {
        for (size_t s = 0; s < f_segments.size(); ++s)
            if (!f_used[s] &&
                !std::binary_search(f_exits.begin(), f_exits.end(), f_segments[s].from))
                out.push_back(trace(s));
        for (size_t s = 0; s < f_segments.size(); ++s)
            if (!f_used[s])
                out.push_back(trace(s));
    }

private:
    long next_segment(int64_t edge) const {
        auto it =
            std::lower_bound(f_by_entry.begin(), f_by_entry.end(), std::make_pair(edge, size_t(0)));
        if (it == f_by_entry.end() || it->first != edge)
            return -1;
        return long(it->second);
    }

    Isoline trace(size_t first) {
        Isoline line;
        line.level = f_level;
        line.points.push_back(edge_point(f_grid, f_segments[first].from, f_level));
        long s = long(first);
        while (s >= 0 && !f_used[size_t(s)]) {
            f_used[size_t(s)] = 1;
            line.points.push_back(edge_point(f_grid, f_segments[size_t(s)].to, f_level));
            s = next_segment(f_segments[size_t(s)].to);
        }
        line.closed = s == long(first);
        return line;
    }

    const Grid& f_grid;
    double f_level;
    const std::vector<Segment>& f_segments;
    std::vector<char> f_used;
    std::vector<std::pair<int64_t, size_t>> f_by_entry;
    std::vector<int64_t> f_exits;
};

std::pair<double, double> value_range(const Grid& g) {
    auto mm = std::minmax_element(g.z.begin(), g.z.end());
    return {*mm.first, *mm.second};
}

} // namespace

std::vector<Isoline> trace_isolines(const Grid& g, double interval) {
    std::vector<Isoline> out;
    if (g.nx < 2 || g.ny < 2 || !(interval > 0.0))
        return out;
    std::pair<double, double> range = value_range(g);
    long k_low = long(std::floor(range.first / interval)) - 1;
    long k_high = long(std::ceil(range.second / interval)) + 1;
    std::vector<std::vector<Segment>> by_level(size_t(k_high - k_low + 1));
    for (int j = 0; j + 1 < g.ny; ++j) {
        for (int i = 0; i + 1 < g.nx; ++i) {
            double a = g.at(i, j), b = g.at(i + 1, j), c = g.at(i + 1, j + 1), d = g.at(i, j + 1);
            double low = std::min(std::min(a, b), std::min(c, d));
            double high = std::max(std::max(a, b), std::max(c, d));
            for (long k = long(std::floor(low / interval)); k * interval <= high; ++k)
                if (k * interval > low)
                    cell_segments(g, i, j, k * interval, by_level[size_t(k - k_low)]);
        }
    }
    for (size_t n = 0; n < by_level.size(); ++n) {
        if (by_level[n].empty())
            continue;
        Joiner(g, (long(n) + k_low) * interval, by_level[n]).join(out);
        std::vector<Segment>().swap(by_level[n]);
    }
    return out;
}

size_t count_level_crossings(const Grid& g, double interval) {
    size_t n = 0;
    auto add = [&](double a, double b) {
        double low = std::min(a, b), high = std::max(a, b);
        n += size_t(std::floor(high / interval) - std::floor(low / interval));
    };
    for (int j = 0; j < g.ny; ++j) {
        for (int i = 0; i < g.nx; ++i) {
            if (i + 1 < g.nx)
                add(g.at(i, j), g.at(i + 1, j));
            if (j + 1 < g.ny)
                add(g.at(i, j), g.at(i, j + 1));
        }
    }
    return n;
}

} // namespace ko_sample
