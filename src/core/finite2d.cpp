#include "core/finite2d.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/pp2d.h"

bool point_is_finite(const Tko_point2d& point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

// Every shape a build reads passes here, vertex by vertex: the test looks at
// the exponent bits of each coordinate (all ones: an infinity or a NaN) and
// adds up the answer, without a call or a branch a point.
bool path_is_finite(const Tko_pp2d& path) {
    const uint64_t exponent = 0x7ff0000000000000ULL;
    uint64_t non_finite = 0;
    for (unsigned i = 0; i < path.count(); ++i) {
        const Tko_point2d p = path.point(i);
        uint64_t x, y;
        std::memcpy(&x, &p.x, sizeof x);
        std::memcpy(&y, &p.y, sizeof y);
        non_finite |= ((x & exponent) == exponent) | ((y & exponent) == exponent);
    }
    return non_finite == 0;
}

bool object_is_finite(const Tko_op2d& object) {
    for (unsigned i = 0; i < object.count(); ++i)
        if (!path_is_finite(*object.part(i)))
            return false;
    return true;
}

bool box_is_finite(const Tko_box2d& box) {
    return std::isfinite(box.xmin) && std::isfinite(box.ymin) && std::isfinite(box.xmax) &&
           std::isfinite(box.ymax) && std::isfinite(box.xmax - box.xmin) &&
           std::isfinite(box.ymax - box.ymin);
}
