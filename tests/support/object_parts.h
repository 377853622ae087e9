// The system's own geometry read back as coordinate lists, for the test
// programs that link the core library.
#pragma once

#include <vector>

#include "core/pp2d.h"

namespace ko_test {

// The parts of an object, each as x0, y0, x1, y1, ...
inline std::vector<std::vector<double>> object_parts(const Tko_op2d& object) {
    std::vector<std::vector<double>> result;
    for (unsigned i = 0; i < object.count(); ++i) {
        std::vector<double> xy;
        for (unsigned j = 0; j < object.part(i)->count(); ++j) {
            xy.push_back(object.part(i)->point(j).x);
            xy.push_back(object.part(i)->point(j).y);
        }
        result.push_back(xy);
    }
    return result;
}

} // namespace ko_test
