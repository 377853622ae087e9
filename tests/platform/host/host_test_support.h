// What the host stand-in's tests share: COM with the host's classes
// registered, host objects by class identifier, host strings and temporary
// folders.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <utilcls.h>

#include "esri_com/esricarto_tlb.h"
#include "esri_com/esridatasourcesfile_tlb.h"
#include "esri_com/esridisplay_tlb.h"
#include "esri_com/esrigeodatabase_tlb.h"
#include "esri_com/esrigeometry_tlb.h"
#include "ko_host_standin.h"
#include "ko_win_standin.h"

#define EXPECT_FAILED(expression) EXPECT_TRUE(FAILED(expression))

namespace host_test {

template <class T> TComInterface<T> make(REFCLSID clsid) {
    TComInterface<T> object;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, TComInterface<T>::iid(),
                                     reinterpret_cast<void**>(&object)));
    return object;
}

// A host string for one call.
class bstr {
public:
    explicit bstr(const std::string& utf8)
        : b_(SysAllocString(ko_win::utf8_to_utf16(utf8).c_str())) {}
    ~bstr() { SysFreeString(b_); }
    bstr(const bstr&) = delete;
    bstr& operator=(const bstr&) = delete;
    operator BSTR() const { return b_; }

private:
    BSTR b_;
};

// A host string handed back: its text in UTF-8, freed.
std::string text(BSTR s);

// A new empty folder, removed with everything in it when the object goes.
class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    std::string path(const std::string& name = "") const;

private:
    std::filesystem::path dir_;
};

// The shapefile workspace of a folder.
TComInterface<Esrigeodatabase_tlb::IFeatureWorkspace> open_workspace(const std::string& folder);

// Fields OBJECTID, SHAPE (of the geometry type, with the spatial reference
// or none) and the attribute fields given as name and type.
struct attribute {
    const char* name;
    Esrigeodatabase_tlb::esriFieldType type;
    LONG width = 0;
};
TComInterface<Esrigeodatabase_tlb::IFields>
make_fields(Esrigeometry_tlb::esriGeometryType type, std::initializer_list<attribute> attributes,
            Esrigeometry_tlb::ISpatialReference* reference = nullptr);

TComInterface<Esrigeometry_tlb::IPoint> point(double x, double y);
// A polyline or polygon of parts given as x, y lists.
TComInterface<Esrigeometry_tlb::IGeometry> shape(Esrigeometry_tlb::esriGeometryType type,
                                                 std::initializer_list<std::vector<double>> parts);
// The parts of a polyline or polygon as x, y lists.
std::vector<std::vector<double>> parts_of(Esrigeometry_tlb::IGeometry* shape);

// Output of a command (standard output only).
std::string run(const std::string& command);

} // namespace host_test
