/*
 * Implements the plain-data helpers. Each Value factory sets one member and leaves the rest at
 * their defaults. The geometric helpers work on rings and paths, and the orientation helpers rest
 * on signed_area, which accepts closed or open rings.
 */
#include "layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ko_sample {

bool operator==(const Point& a, const Point& b) {
    return a.x == b.x && a.y == b.y;
}

Value Value::text(const std::string& s) {
    Value v;
    v.s = s;
    return v;
}

Value Value::integer(int i) {
    Value v;
    v.i = i;
    return v;
}

Value Value::real(double d) {
    Value v;
    v.d = d;
    return v;
}

Value Value::date(int year, int month, int day) {
    char text[16];
    // Zero-padded, so month 6 becomes "06" and the text is YYYYMMDD.
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return Value::text(text);
}

Value Value::null() {
    Value v;
    v.is_null = true;
    return v;
}

size_t Layer::vertex_count() const {
    size_t n = 0;
    for (const Feature& f : features)
        for (const Part& p : f.parts)
            n += p.size();
    return n;
}

double signed_area(const Part& ring) {
    double twice = 0.0;
    // This is the shoelace sum. For the closed unit square (0,0), (1,0), (1,1), (0,1), (0,0),
    // twice comes to 2, giving area 1, positive for counter-clockwise. The closing edge is added
    // only when the ring is open.
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        twice += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    if (!ring.empty() && ring.front() != ring.back())
        twice += ring.back().x * ring.front().y - ring.front().x * ring.back().y;
    return twice / 2.0;
}

Part clockwise(Part ring) {
    // A ring of zero area is left as it is.
    if (signed_area(ring) > 0.0)
        std::reverse(ring.begin(), ring.end());
    return ring;
}

Part counter_clockwise(Part ring) {
    if (signed_area(ring) < 0.0)
        std::reverse(ring.begin(), ring.end());
    return ring;
}

Point point_along(const Part& path, double fraction, Point* direction) {
    double total = 0.0;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        total += std::hypot(path[i + 1].x - path[i].x, path[i + 1].y - path[i].y);
    // For segment lengths 3 and 1 at fraction 0.5, total is 4 and left is 2, which falls 2/3 of
    // the way along the first segment.
    double left = fraction * total;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        double dx = path[i + 1].x - path[i].x;
        double dy = path[i + 1].y - path[i].y;
        double len = std::hypot(dx, dy);
        if (len <= 0.0)
            continue;
        // The final segment also takes any leftover past the end, and t is capped at 1, so a
        // fraction above 1 gives the last point.
        if (left <= len || i + 2 == path.size()) {
            if (direction != nullptr)
                *direction = Point{dx / len, dy / len};
            double t = std::min(left / len, 1.0);
            return Point{path[i].x + t * dx, path[i].y + t * dy};
        }
        left -= len;
    }
    if (direction != nullptr)
        *direction = Point{1.0, 0.0};
    return path.empty() ? Point{} : path.front();
}

Part ellipse(Point centre, double rx, double ry, double angle, int n) {
    const double pi = 3.14159265358979323846;
    Part ring;
    double c = std::cos(angle), s = std::sin(angle);
    for (int k = 0; k < n; ++k) {
        // A negative angle runs clockwise; the rotation that follows keeps that orientation.
        double a = -2.0 * pi * k / n; // clockwise
        double ex = rx * std::cos(a), ey = ry * std::sin(a);
        ring.push_back(Point{centre.x + c * ex - s * ey, centre.y + s * ex + c * ey});
    }
    ring.push_back(ring.front());
    return ring;
}

} // namespace ko_sample
