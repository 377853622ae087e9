// Checks of the outputs as their files hold them, in paper centimetres: the
// shapes read back with shapelib and judged by GEOS, every layer of a folder
// judged by GEOS through ogrinfo, and the stretches of a section line that a
// polygon covers, by GEOS, to hold an area's rings against.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "profile_test_support.h"

namespace profile_test {

// What is wrong with the shapes of a shapefile, one line per fault
// ("record 2 part 0: point 3 repeats the one before"); empty when every
// record has a part, every polyline part two points or more, no point equal
// to the one before, every polygon ring closed, of four points or more, with
// an area and clockwise (an outer ring, the only kind the outputs have), and
// GEOS finds every record valid.
std::vector<std::string> shape_faults(const std::string& shp_path);

// GEOS through ogrinfo (its SQLite dialect) on every shapefile of a folder:
// one line per feature whose geometry is empty or not valid, with GEOS's
// reason.
std::vector<std::string> ogr_invalid_features(const std::string& folder);

// A stretch along a section line, from one distance to another.
using stretch = std::pair<double, double>;

// The stretches of the section line (map coordinates) that lie inside the
// polygon of one outer ring, as GEOS finds them, in order and joined where
// they touch; a point where the line only touches the ring is none.
std::vector<stretch> geos_cover(const coords& section, const coords& ring);

// The stretches an area's rings cover across (x from least to greatest of
// each ring), in order and joined where they touch within tolerance.
std::vector<stretch> ring_cover(const std::vector<coords>& rings, double tolerance);

// Takes off the stretches where a line (paper) lies on the level y: there an
// area has no height and no ring.
std::vector<stretch> without_flat(const std::vector<stretch>& cover, const coords& line,
                                  double level);

// The two lists of stretches differ by more than the tolerance at an end, or
// in number once stretches shorter than the tolerance are left out: a text
// that shows both; empty when they agree.
std::string cover_difference(const std::vector<stretch>& expected,
                             const std::vector<stretch>& written, double tolerance);

} // namespace profile_test
