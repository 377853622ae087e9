// What the bridge's tests share: COM with the host's classes registered,
// recorded message boxes, temporary folders, objects of the system's own
// geometry from coordinate lists and host shapes read back as lists.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <utilcls.h>

#include "core/pp2d.h"
#include "esri_com/esricarto_tlb.h"
#include "esri_com/esrigeodatabase_tlb.h"
#include "esri_com/esrigeometry_tlb.h"
#include "ko_host_standin.h"
#include "ko_win_standin.h"

namespace arcgis_test {

using coords = std::vector<double>; // x0, y0, x1, y1, ...

// Records message boxes while it lives.
class message_boxes {
public:
    message_boxes();
    ~message_boxes();
    std::vector<ko_win::message_box_call> calls;
};

class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    // The folder's path (in the ANSI code page, as the system sees it)
    // followed by the given tail.
    std::string path(const std::string& tail = "") const;

private:
    std::filesystem::path dir_;
};

template <class T> TComInterface<T> make(REFCLSID clsid) {
    TComInterface<T> object;
    CoCreateInstance(clsid, nullptr, CLSCTX_ALL, TComInterface<T>::iid(),
                     reinterpret_cast<void**>(&object));
    return object;
}

void fill_path(Tko_pp2d& path, const coords& xy);
void fill_object(Tko_op2d& object, std::initializer_list<coords> parts);
std::vector<coords> object_parts(const Tko_op2d& object);
// The parts of a host polyline or polygon, or the points of a collection.
std::vector<coords> host_parts(IUnknown* shape);
coords host_points(Esrigeometry_tlb::IPointCollection* points);

// A host string handed back, as UTF-8; freed.
std::string utf8(BSTR text);
// A host string for one call from UTF-8.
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

// A shapefile class made through the host's workspace: fields OBJECTID (or
// the given object-id name), SHAPE and text or integer attributes.
struct attribute {
    const char* name;
    Esrigeodatabase_tlb::esriFieldType type;
    LONG length = 0;
};
TComInterface<Esrigeodatabase_tlb::IFeatureClass>
host_class(const std::string& folder, const std::string& name,
           Esrigeometry_tlb::esriGeometryType type, std::initializer_list<attribute> attributes,
           const char* oid_name = "OBJECTID");

std::vector<std::string> field_names(Esrigeodatabase_tlb::IFields* fields);
std::vector<std::string> class_field_names(Esrigeodatabase_tlb::IFeatureClass* feature_class);

std::string run(const std::string& command);

} // namespace arcgis_test
