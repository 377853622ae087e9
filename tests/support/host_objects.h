// Host objects for tests: made by class identifier, host strings and
// variants, documents' maps and layers' names, shapefile workspaces and
// fields, and host shapes read back as coordinate lists.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <utilcls.h>

#include "esri_com/esriarcmapui_tlb.h"
#include "esri_com/esricarto_tlb.h"
#include "esri_com/esrigeodatabase_tlb.h"
#include "esri_com/esrigeometry_tlb.h"

namespace ko_test {

using coords = std::vector<double>; // x0, y0, x1, y1, ...

// A new host object through COM; a failed creation fails the test.
template <class T> TComInterface<T> make(REFCLSID clsid) {
    TComInterface<T> object;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, TComInterface<T>::iid(),
                                     reinterpret_cast<void**>(&object)));
    return object;
}

// A host string for one call, from UTF-8.
class bstr {
public:
    explicit bstr(const std::string& utf8);
    ~bstr();
    bstr(const bstr&) = delete;
    bstr& operator=(const bstr&) = delete;
    operator BSTR() const { return b_; }

private:
    BSTR b_;
};

// A host string handed back: its text in UTF-8, freed.
std::string utf8(BSTR text);

// Variants for one call (the caller clears them): a 32-bit integer, and a
// host string from UTF-8.
VARIANT long_variant(LONG value);
VARIANT text_variant(const std::string& utf8);

// The number of maps of a document, and a layer's name in UTF-8.
LONG map_count(Esriarcmapui_tlb::IMxDocument* document);
std::string layer_name(Esricarto_tlb::ILayer* layer);

// The shapefile workspace of a folder.
TComInterface<Esrigeodatabase_tlb::IFeatureWorkspace> open_workspace(const std::string& folder);

// Fields of a shapefile class: the object id (OBJECTID or the given name),
// SHAPE (of the geometry type, with the spatial reference or none) and the
// attribute fields given as name, type and length.
struct attribute {
    const char* name;
    Esrigeodatabase_tlb::esriFieldType type;
    LONG length = 0;
};
TComInterface<Esrigeodatabase_tlb::IFields>
make_fields(Esrigeometry_tlb::esriGeometryType type, std::initializer_list<attribute> attributes,
            Esrigeometry_tlb::ISpatialReference* reference = nullptr,
            const char* oid_name = "OBJECTID");

// The points of a collection, and the parts of a polyline or polygon (or the
// points of each member of a collection), as x, y lists.
coords host_points(Esrigeometry_tlb::IPointCollection* points);
std::vector<coords> host_parts(IUnknown* shape);

} // namespace ko_test
