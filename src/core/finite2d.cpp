#include "core/finite2d.h"

#include <cmath>

#include "core/pp2d.h"

bool point_is_finite(const Tko_point2d& point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

// Every shape a build reads passes here, vertex by vertex: the test runs
// through the points without a call or a branch a point.
bool path_is_finite(const Tko_pp2d& path) {
    bool finite = true;
    for (unsigned i = 0; i < path.count(); ++i) {
        const Tko_point2d p = path.point(i);
        finite &= std::isfinite(p.x) & std::isfinite(p.y);
    }
    return finite;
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
