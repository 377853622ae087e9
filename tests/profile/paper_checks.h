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

// Both judgements on every line and polygon shapefile under a folder (its
// subfolders too): one line per fault, naming the file or folder. Empty
// when every output is sound as its file holds it.
std::vector<std::string> output_faults(const std::string& folder);

// The relief line of a relief file on paper (its feature T = 1; no point
// when there is none) and the base of the areas on paper: the line's lowest
// value, or 0 when that is higher.
struct relief_on_paper {
    coords line;
    double base = 0;
};
relief_on_paper read_relief(const std::string& shp_path);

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

// What differs between the stretches of the section (map coordinates) that
// GEOS finds the unit's outer ring covers, on the paper's scale across and
// where the relief stands above the base, and those the unit's rings as
// written cover: empty when they agree within the tolerance (paper).
std::string area_cover_difference(const coords& section, const coords& unit,
                                  const std::vector<coords>& rings, const relief_on_paper& relief,
                                  double across, double tolerance);

} // namespace profile_test
