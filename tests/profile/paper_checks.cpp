/*
 * Judges output shapefiles as their files hold them, in paper units. read_shapefile gives the
 * records, whose parts are first checked for size, repeated points, closure and winding, and GEOS
 * then judges each record: through its C API in a context made per call, and, for whole folders,
 * through ogrinfo's SQLite dialect. output_faults walks a folder tree and gathers both kinds of
 * fault. A second group measures cover: geos_cover finds where a section line in map coordinates
 * lies inside a unit's polygon, and area_cover_difference scales that to paper, takes off
 * stretches where the relief from read_relief lies flat on the base, and compares the rest with
 * the x extents of the unit's written rings.
 */
#include "paper_checks.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "ko_host_standin.h"

namespace profile_test {
namespace {

// One GEOS context per check, with its messages kept for the report.
class geos {
public:
    // The handler keeps only the latest GEOS message, overwriting any earlier one, so message()
    // tells the error of the most recent failing call on this context.
    geos() : f_handle(GEOS_init_r()) {
        GEOSContext_setErrorMessageHandler_r(f_handle, keep_message, &f_message);
    }
    ~geos() { GEOS_finish_r(f_handle); }
    // Copies are deleted because two objects holding one handle would both call GEOS_finish_r on
    // it in their destructors.
    geos(const geos&) = delete;
    geos& operator=(const geos&) = delete;

    GEOSContextHandle_t handle() const { return f_handle; }
    const std::string& message() const { return f_message; }

    // A geometry that goes with its holder; null when GEOS refused to make it.
    using holder = std::unique_ptr<GEOSGeometry, std::function<void(GEOSGeometry*)>>;
    // The deleter captures the handle by value, so the holder frees its geometry through the
    // context that made it; a holder must not outlive its geos object.
    holder hold(GEOSGeometry* g) const {
        GEOSContextHandle_t h = f_handle;
        return holder(g, [h](GEOSGeometry* p) {
            if (p != nullptr)
                GEOSGeom_destroy_r(h, p);
        });
    }

    // Reads x,y pairs: a list of 2n values gives n points, and an odd trailing value is left out
    // by the integer division.
    GEOSCoordSequence* sequence(const coords& xy) const {
        const unsigned n = static_cast<unsigned>(xy.size() / 2);
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(f_handle, n, 2);
        for (unsigned i = 0; i < n; ++i)
            GEOSCoordSeq_setXY_r(f_handle, seq, i, xy[2 * i], xy[2 * i + 1]);
        return seq;
    }
    // The creating calls take the sequence or the members even when they fail.
    GEOSGeometry* line(const coords& xy) const {
        return GEOSGeom_createLineString_r(f_handle, sequence(xy));
    }
    // A ring becomes a polygon with no holes; when the ring is refused, null goes back and no
    // polygon is made.
    GEOSGeometry* polygon(const coords& ring) const {
        GEOSGeometry* shell = GEOSGeom_createLinearRing_r(f_handle, sequence(ring));
        return shell == nullptr ? nullptr : GEOSGeom_createPolygon_r(f_handle, shell, nullptr, 0);
    }

    // GEOS's reason when the geometry is not valid; empty when it is.
    std::string invalid_reason(const GEOSGeometry* g) const {
        // Any result other than 1 asks GEOS for a reason, so an exception result (2) is told as
        // well as a plain invalid one.
        if (GEOSisValid_r(f_handle, g) == 1)
            return "";
        char* reason = GEOSisValidReason_r(f_handle, g);
        const std::string text = reason != nullptr ? reason : "no reason given";
        // The reason text belongs to GEOS and is released through the same context once it has
        // been copied into text.
        GEOSFree_r(f_handle, reason);
        return text;
    }

private:
    static void keep_message(const char* message, void* userdata) {
        *static_cast<std::string*>(userdata) = message;
    }

    GEOSContextHandle_t f_handle;
    std::string f_message;
};

// Taken from the first point, so that a sliver far from the origin keeps the
// sign of its area.
double twice_signed_area(const coords& ring) {
    double sum = 0;
    // A fan of triangles from point 0: each step adds the cross product of the vectors from point
    // 0 to two neighbouring points. The clockwise unit square (0,0),(0,1),(1,1),(1,0),(0,0) gives
    // -1, -1 and 0, a sum of -2, so clockwise rings come out negative.
    for (size_t i = 2; i + 3 < ring.size(); i += 2)
        sum += (ring[i] - ring[0]) * (ring[i + 3] - ring[1]) -
               (ring[i + 2] - ring[0]) * (ring[i + 1] - ring[1]);
    return sum;
}

// The faults of one part as a file holds it, before GEOS sees it.
void part_faults(const coords& part, bool ring, const std::string& where,
                 std::vector<std::string>& faults) {
    const size_t n = part.size() / 2;
    // A closed ring needs three points plus the repeated first, hence four; a polyline needs two.
    if (n < (ring ? 4u : 2u))
        faults.push_back(where + ": " + std::to_string(n) + " points");
    // Each point is compared with the one before, so a run of equal points gives one fault per
    // extra copy.
    for (size_t k = 1; k < n; ++k)
        if (part[2 * k] == part[2 * k - 2] && part[2 * k + 1] == part[2 * k - 1])
            faults.push_back(where + ": point " + std::to_string(k) + " repeats the one before");
    // Lines stop here; an empty ring stops too, since closure and area read point 0.
    if (!ring || n == 0)
        return;
    if (part[0] != part[2 * n - 2] || part[1] != part[2 * n - 1])
        faults.push_back(where + ": not closed");
    const double area = twice_signed_area(part);
    // Written as !(area < 0) so that a NaN area, like zero or a positive one, is a fault; only
    // clockwise rings with some area pass.
    if (!(area < 0))
        faults.push_back(where + (area == 0 ? ": no area" : ": counter-clockwise"));
}

// GEOS's judgement of one record: its parts as a multi-line, or its rings as
// a multi-polygon of one polygon per outer ring.
std::string record_invalid(const geos& g, const shape_record& shape, bool polygon) {
    // Members built so far are owned here until the collection takes them, so a failure midway
    // must destroy them by hand.
    std::vector<GEOSGeometry*> members;
    for (const coords& part : shape.parts) {
        // In a polygon record each ring becomes a polygon of its own, so every ring is judged as
        // an outer shell.
        GEOSGeometry* member = polygon ? g.polygon(part) : g.line(part);
        if (member == nullptr) {
            for (GEOSGeometry* m : members)
                GEOSGeom_destroy_r(g.handle(), m);
            return "GEOS refuses a part: " + g.message();
        }
        members.push_back(member);
    }
    // The collection takes the members whether or not it succeeds, so from here only the holder
    // frees memory.
    const geos::holder all = g.hold(
        GEOSGeom_createCollection_r(g.handle(), polygon ? GEOS_MULTIPOLYGON : GEOS_MULTILINESTRING,
                                    members.data(), static_cast<unsigned>(members.size())));
    if (!all)
        return "GEOS refuses the record: " + g.message();
    return g.invalid_reason(all.get());
}

// POSIX single quoting: each quote inside closes the quoted text, adds an escaped quote and
// reopens it, so it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

std::vector<std::string> shape_faults(const std::string& shp_path) {
    const shapefile_content content = read_shapefile(shp_path);
    std::vector<std::string> faults;
    // Shapefile type 3 is a polyline and 5 a polygon; any other type gives that single fault and
    // no further checks.
    if (content.shape_type != 3 && content.shape_type != 5) {
        faults.push_back("shape type " + std::to_string(content.shape_type));
        return faults;
    }
    const bool polygon = content.shape_type == 5;
    // One context serves every record, so its message holds the last error raised in any of them.
    const geos g;
    for (size_t r = 0; r < content.shapes.size(); ++r) {
        const std::string record = "record " + std::to_string(r);
        const shape_record& shape = content.shapes[r];
        if (shape.parts.empty())
            faults.push_back(record + ": no part");
        for (size_t p = 0; p < shape.parts.size(); ++p)
            part_faults(shape.parts[p], polygon, record + " part " + std::to_string(p), faults);
        // GEOS still judges a record whose parts already failed the checks above, so one bad part
        // can give two faults.
        const std::string reason = record_invalid(g, shape, polygon);
        if (!reason.empty())
            faults.push_back(record + ": " + reason);
    }
    return faults;
}

std::vector<std::string> ogr_invalid_features(const std::string& folder) {
    std::string sql;
    // Only the folder's own files are read, not its subfolders; each layer is named by its file
    // stem.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".shp")
            continue;
        const std::string layer = entry.path().stem().string();
        if (!sql.empty())
            sql += " UNION ALL ";
        // IS NOT 1 keeps rows where ST_IsValid gives 0 and those where it gives NULL; ROWID gives
        // each feature's id.
        sql += "SELECT '" + layer + "' AS layer, ROWID AS fid, ST_IsValidReason(geometry) AS " +
               "reason FROM \"" + layer + "\" WHERE ST_IsValid(geometry) IS NOT 1";
    }
    std::vector<std::string> invalid;
    // A folder without shapefiles returns empty without running ogrinfo.
    if (sql.empty())
        return invalid;
    // Called before ogrinfo opens the files from outside this process.
    ko_host::flush_shapefiles();
    int status = 0;
    // -ro opens the folder read-only and -q leaves out the layer summary, so mostly the field
    // lines of the result rows remain.
    const std::string text =
        run("ogrinfo -ro -q -dialect SQLite -sql " + shell_quoted(sql) + " " + shell_quoted(folder),
            &status);
    // A failing run yields a single entry with ogrinfo's text in place of features.
    if (status != 0) {
        invalid.push_back("ogrinfo failed: " + text);
        return invalid;
    }
    std::istringstream lines(text);
    std::string line, feature;
    while (std::getline(lines, line)) {
        // Each field line reads "name (type) = value"; lines without " = " are headers or blanks
        // and are passed over.
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos)
            continue;
        feature += (feature.empty() ? "" : " ") + line.substr(line.find_first_not_of(' '));
        // reason is the last column selected, so its line closes a row: the fields gathered so far
        // become one entry and the next row starts empty.
        if (line.find("reason") != std::string::npos) {
            invalid.push_back(feature);
            feature.clear();
        }
    }
    return invalid;
}

std::vector<stretch> geos_cover(const coords& section, const coords& ring) {
    const geos g;
    const geos::holder line = g.hold(g.line(section));
    const geos::holder area = g.hold(g.polygon(ring));
    std::vector<stretch> pieces;
    // If either geometry is refused, no cover is reported at all.
    if (!line || !area)
        return pieces;
    const geos::holder inside = g.hold(GEOSIntersection_r(g.handle(), line.get(), area.get()));
    // A single LineString counts as one geometry with itself as member 0, so one piece and many
    // pieces are walked the same way.
    const int n = inside ? GEOSGetNumGeometries_r(g.handle(), inside.get()) : 0;
    for (int i = 0; i < n; ++i) {
        const GEOSGeometry* piece = GEOSGetGeometryN_r(g.handle(), inside.get(), i);
        // Points where the line only touches the ring are skipped here, as are any other non-line
        // members.
        if (GEOSGeomTypeId_r(g.handle(), piece) != GEOS_LINESTRING)
            continue;
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(g.handle(), piece);
        unsigned size = 0;
        GEOSCoordSeq_getSize_r(g.handle(), seq, &size);
        double lo = INFINITY, hi = -INFINITY;
        for (unsigned k = 0; k < size; ++k) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(g.handle(), seq, k, &x, &y);
            const geos::holder point = g.hold(GEOSGeom_createPointFromXY_r(g.handle(), x, y));
            // Each vertex is projected to its distance from the section's start, so a piece's ends
            // give its stretch whichever way it runs; for a section running 6000 m east and a unit
            // from 500 to 2500 m along it, this gives [500, 2500].
            const double d = GEOSProject_r(g.handle(), line.get(), point.get());
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        if (hi > lo)
            pieces.emplace_back(lo, hi);
    }
    // Sorted by start, stretches that overlap or meet end to start merge: [2,3], [0,1], [1,2.5]
    // become [0,3].
    std::sort(pieces.begin(), pieces.end());
    std::vector<stretch> joined;
    for (const stretch& s : pieces) {
        if (!joined.empty() && s.first <= joined.back().second)
            joined.back().second = std::max(joined.back().second, s.second);
        else
            joined.push_back(s);
    }
    return joined;
}

std::vector<stretch> ring_cover(const std::vector<coords>& rings, double tolerance) {
    std::vector<stretch> spans;
    for (const coords& ring : rings) {
        double lo = INFINITY, hi = -INFINITY;
        // Even indices are x values, so each ring gives its least and greatest x as one span.
        for (size_t i = 0; i < ring.size(); i += 2) {
            lo = std::min(lo, ring[i]);
            hi = std::max(hi, ring[i]);
        }
        spans.emplace_back(lo, hi);
    }
    std::sort(spans.begin(), spans.end());
    std::vector<stretch> joined;
    for (const stretch& s : spans) {
        // Spans merge when the next starts no more than tolerance past the current end: with
        // tolerance 0.001, [0,1] and [1.0005,2] become [0,2].
        if (!joined.empty() && s.first <= joined.back().second + tolerance)
            joined.back().second = std::max(joined.back().second, s.second);
        else
            joined.push_back(s);
    }
    return joined;
}

std::vector<stretch> without_flat(const std::vector<stretch>& cover, const coords& line,
                                  double level) {
    std::vector<stretch> flat;
    // A segment is flat when both its ends have y exactly equal to level and it runs toward
    // greater x; a y a rounding off the level does not count.
    for (size_t i = 2; i + 1 < line.size(); i += 2)
        if (line[i - 1] == level && line[i + 1] == level && line[i] > line[i - 2])
            flat.emplace_back(line[i - 2], line[i]);
    std::vector<stretch> result;
    // s is a copy: each flat stretch it meets cuts it, the part before the cut is kept at once and
    // s moves past the cut. Cover [0,3] with flat [1,2] gives [0,1] and [2,3].
    for (stretch s : cover) {
        for (const stretch& f : flat) {
            if (f.second <= s.first || f.first >= s.second)
                continue;
            if (f.first > s.first)
                result.emplace_back(s.first, f.first);
            s.first = std::max(s.first, f.second);
            if (s.first >= s.second)
                break;
        }
        if (s.first < s.second)
            result.push_back(s);
    }
    return result;
}

std::string cover_difference(const std::vector<stretch>& expected,
                             const std::vector<stretch>& written, double tolerance) {
    auto longer = [tolerance](const std::vector<stretch>& list) {
        std::vector<stretch> kept;
        for (const stretch& s : list)
            if (s.second - s.first > tolerance)
                kept.push_back(s);
        return kept;
    };
    // Stretches that touch within the tolerance are one: GEOS and the rings
    // may part at a bend of the section a rounding apart.
    auto joined = [tolerance](const std::vector<stretch>& list) {
        std::vector<stretch> out;
        for (const stretch& s : list) {
            if (!out.empty() && s.first <= out.back().second + tolerance)
                out.back().second = std::max(out.back().second, s.second);
            else
                out.push_back(s);
        }
        return out;
    };
    // Joining comes before dropping, so short slivers touching a longer stretch lengthen it rather
    // than vanish.
    const std::vector<stretch> a = longer(joined(expected)), b = longer(joined(written));
    bool same = a.size() == b.size();
    for (size_t i = 0; same && i < a.size(); ++i)
        same = std::fabs(a[i].first - b[i].first) <= tolerance &&
               std::fabs(a[i].second - b[i].second) <= tolerance;
    if (same)
        return "";
    std::ostringstream text;
    // Seventeen digits show doubles in full, so two ends that differ are not printed alike by
    // rounding.
    text.precision(17);
    text << "covered:";
    for (const stretch& s : a)
        text << " [" << s.first << ", " << s.second << "]";
    text << "; written:";
    for (const stretch& s : b)
        text << " [" << s.first << ", " << s.second << "]";
    return text.str();
}

std::vector<std::string> output_faults(const std::string& folder) {
    std::vector<std::string> faults, folders;
    // Walks subfolders too, unlike ogr_invalid_features, and notes each folder holding a shapefile
    // once for the ogrinfo pass after.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".shp")
            continue;
        const std::string file = entry.path().string();
        // Point layers skip shape_faults, which takes only line and polygon types, yet still go
        // through ogrinfo with their folder.
        if (read_shapefile(file).shape_type != 1) // labels are points
            for (const std::string& fault : shape_faults(file))
                faults.push_back(file + ": " + fault);
        const std::string parent = entry.path().parent_path().string();
        if (std::find(folders.begin(), folders.end(), parent) == folders.end())
            folders.push_back(parent);
    }
    for (const std::string& f : folders)
        for (const std::string& feature : ogr_invalid_features(f))
            faults.push_back(f + ": " + feature);
    return faults;
}

relief_on_paper read_relief(const std::string& shp_path) {
    const shapefile_content relief = read_shapefile(shp_path);
    relief_on_paper r;
    for (size_t i = 0; i < relief.shapes.size(); ++i) {
        // Only features whose first field reads "1" count; if several do, the last one's first
        // part becomes the line, while base takes the lowest y over all of them.
        if (relief.values[i].empty() || relief.values[i][0] != "1" ||
            relief.shapes[i].parts.empty())
            continue;
        r.line = relief.shapes[i].parts[0];
        // Odd indices are y values; base starts at 0, so it stays 0 unless some y is lower: ys
        // 0.4, -0.2, 0.1 give -0.2.
        for (size_t k = 1; k < r.line.size(); k += 2)
            r.base = std::min(r.base, r.line[k]);
    }
    return r;
}

std::string area_cover_difference(const coords& section, const coords& unit,
                                  const std::vector<coords>& rings, const relief_on_paper& relief,
                                  double across, double tolerance) {
    std::vector<stretch> covered = geos_cover(section, unit);
    // across turns map distances along the section into paper ones: with 0.0005 cm per metre, as
    // at 1 : 200 000, [500, 2500] m becomes [0.25, 1.25] cm.
    for (stretch& s : covered)
        s = {s.first * across, s.second * across};
    // Where the relief lies on the base the area has no height, so those stretches leave the
    // expected cover before it is held against the rings' x extents.
    return cover_difference(without_flat(covered, relief.line, relief.base),
                            ring_cover(rings, tolerance), tolerance);
}

} // namespace profile_test
