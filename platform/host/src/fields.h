// Fields, field sets and geometry definitions. Host code reads any field
// through its interface into a plain definition and makes its own objects
// from one.
#pragma once

#include <string>

#include <utilcls.h>

#include "esri_com/esrigeodatabase_tlb.h"
#include "host_object.h"

namespace ko_host {

using Esrigeodatabase_tlb::esriFieldType;
using Esrigeodatabase_tlb::IField;
using Esrigeodatabase_tlb::IFields;
using Esrigeodatabase_tlb::IGeometryDef;
using Esrigeometry_tlb::esriGeometryType;
using Esrigeometry_tlb::ISpatialReference;

struct geometry_definition {
    esriGeometryType type = Esrigeometry_tlb::esriGeometryNull;
    bool has_z = false;
    bool has_m = false;
    TComInterface<ISpatialReference> reference;
    LONG avg_points = 0;
    LONG grid_count = 0;
};

struct field_definition {
    std::u16string name;
    std::u16string alias; // empty: the name
    esriFieldType type = Esrigeodatabase_tlb::esriFieldTypeSmallInteger;
    LONG length = 0;
    LONG precision = 0;
    LONG scale = 0;
    bool nullable = true;
    bool editable = true;
    bool required = false;
    TComInterface<IGeometryDef> geometry;
};

bool read_geometry_definition(IGeometryDef* source, geometry_definition& out);
TComInterface<IGeometryDef> make_geometry_definition(const geometry_definition& d);
bool read_field(IField* source, field_definition& out);
TComInterface<IField> make_field(const field_definition& d);

// A field set of a class: callers cannot add to it, the class can.
TComInterface<IFields> make_class_fields();
void append_class_field(IFields* fields, IField* field);
// Puts another field object in the place of a class's field (a field whose
// name changed): a field object handed out before keeps what it said.
void replace_class_field(IFields* fields, LONG index, IField* field);

HRESULT create_field(REFIID riid, void** object);
HRESULT create_fields(REFIID riid, void** object);
HRESULT create_geometry_def(REFIID riid, void** object);

} // namespace ko_host
