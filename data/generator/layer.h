// Layers of the sample document as plain data: parts of points, attribute
// values and field definitions, ready to be written as shapefiles.
#pragma once

#include <string>
#include <vector>

namespace ko_sample {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

bool operator==(const Point& a, const Point& b);
inline bool operator!=(const Point& a, const Point& b) {
    return !(a == b);
}

// One polyline path or one polygon ring.
typedef std::vector<Point> Part;

enum class Field_type { string, integer, real, date };

struct Field {
    std::string name;
    Field_type type = Field_type::string;
    int width = 0;
    int decimals = 0;
};

// One attribute value; a null value is written as the table's empty value.
struct Value {
    static Value text(const std::string& s);
    static Value integer(int i);
    static Value real(double d);
    static Value date(int year, int month, int day);
    static Value null();

    bool is_null = false;
    std::string s; // text, or a date as YYYYMMDD
    int i = 0;
    double d = 0.0;
};

struct Feature {
    std::vector<Part> parts;
    std::vector<Value> values; // one per field of the layer
};

enum class Geometry { polyline, polygon };

struct Layer {
    std::string dataset; // file name without extension
    std::string folder;  // folder relative to the document root, '/' separated
    std::string title;   // layer name in the document
    std::string group;   // group path in the document ("" top level, "a/b" nested)
    Geometry geometry = Geometry::polyline;
    std::vector<Field> fields;
    std::vector<Feature> features;

    std::string shapefile() const { return folder + "/" + dataset + ".shp"; }
    size_t vertex_count() const;
};

// Signed area of a ring (positive when counter-clockwise).
double signed_area(const Part& ring);
// The ring turned to run clockwise (the outer rings of a shapefile polygon)
// or counter-clockwise (its holes).
Part clockwise(Part ring);
Part counter_clockwise(Part ring);
// Point at a fraction of the length of a path, with the unit direction there.
Point point_along(const Part& path, double fraction, Point* direction = nullptr);
// An ellipse ring of n points plus the closing point, rotated by angle
// (radians), clockwise.
Part ellipse(Point centre, double rx, double ry, double angle, int n);

} // namespace ko_sample
