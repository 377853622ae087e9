// Tests that geometry holds finite numbers only. A NaN or an infinity, read
// from a file or made by an overflow, must never reach an output: callers
// treat such a value like one that cannot be read.
#ifndef KO_CORE_FINITE2D_H
#define KO_CORE_FINITE2D_H

#include "core/geom2d.h"

class Tko_pp2d;
class Tko_op2d;

// Both coordinates are finite.
bool point_is_finite(const Tko_point2d& point);
// Every coordinate of every point is finite (an empty path or object is).
bool path_is_finite(const Tko_pp2d& path);
bool object_is_finite(const Tko_op2d& object);
// The four bounds and the width and height are finite: a frame or a value
// range whose span overflows is not.
bool box_is_finite(const Tko_box2d& box);

#endif
