/*
 * Checks points, paths, objects and boxes for NaN and infinity through std::isfinite.
 */
#include "core/finite2d.h"

#include <cmath>

#include "core/pp2d.h"

bool point_is_finite(const Tko_point2d& point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

bool path_is_finite(const Tko_pp2d& path) {
    return path.finite();
}

bool object_is_finite(const Tko_op2d& object) {
    for (unsigned i = 0; i < object.count(); ++i)
        if (!path_is_finite(*object.part(i)))
            return false;
    return true;
}

bool box_is_finite(const Tko_box2d& box) {
    // Bounds of -1e308 and 1e308 pass one by one, but their difference overflows to infinity, so
    // the box fails.
    return std::isfinite(box.xmin) && std::isfinite(box.ymin) && std::isfinite(box.xmax) &&
           std::isfinite(box.ymax) && std::isfinite(box.xmax - box.xmin) &&
           std::isfinite(box.ymax - box.ymin);
}
