// Paths and objects of the crossing tests built from point lists, and a path
// compared with a point list.
#pragma once

#include "core/pp2d.h"

#include <vector>

#include <gtest/gtest.h>

inline void set_path(Tko_pp2d& p, std::vector<Tko_point2d> pts) {
    p.clear();
    for (const Tko_point2d& q : pts) {
        p.add_point(q);
    }
}

inline void add_part(Tko_op2d& o, std::vector<Tko_point2d> pts) {
    set_path(*o.add_part(), pts);
}

inline void expect_part(const Tko_pp2d& p, std::vector<Tko_point2d> pts) {
    ASSERT_EQ(p.count(), pts.size());
    for (unsigned i = 0; i < pts.size(); ++i) {
        EXPECT_DOUBLE_EQ(p.point(i).x, pts[i].x) << "point " << i;
        EXPECT_DOUBLE_EQ(p.point(i).y, pts[i].y) << "point " << i;
    }
}
