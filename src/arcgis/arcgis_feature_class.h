// Shapefile feature classes created through the host, their fields and their
// polyline and polygon features. Storing a feature is the caller's work.
#ifndef KO_ARCGIS_ARCGIS_FEATURE_CLASS_H
#define KO_ARCGIS_ARCGIS_FEATURE_CLASS_H

#include <windows.h>
#include <utilcls.h>

#include "core/pp2d.h"
#include "esri_com/esrigeodatabase_tlb.h"

// A new class of the shapefile at path (its folder and its file name with
// the extension) with the fields "OBJECTID" and "SHAPE" of the geometry type
// (esriGeometryType) in the host's unknown coordinate system; empty when the
// folder does not open as a shapefile workspace or the host refuses the class.
TComInterface<Esrigeodatabase_tlb::IFeatureClass> create_shape_feature_class(const char* path,
                                                                             int geometry_type,
                                                                             unsigned char has_m,
                                                                             unsigned char has_z);

// Adds to the target every field of the source that is editable and not the
// geometry. A field the target does not take under its own name ends the
// operation with an exception: its values could not be copied.
void copy_field_definitions(Esrigeodatabase_tlb::IFeatureClass* source,
                            Esrigeodatabase_tlb::IFeatureClass* target);

// Adds a field of a name and type (esriFieldType) with the host's other
// settings; returns it. A field the class does not take under that name
// ends the operation with an exception.
TComInterface<Esrigeodatabase_tlb::IField>
add_field(Esrigeodatabase_tlb::IFeatureClass* feature_class, const char* name, int type);

// Copies the source's values into the target's fields of the same names that
// are editable and not the geometry. A value the host cannot read or take
// ends the operation with an exception.
void copy_field_values(Esrigeodatabase_tlb::IFeature* source,
                       Esrigeodatabase_tlb::IFeature* target);

// A new feature of the class whose shape is a polyline (polygon) of the
// object's parts; not stored. An object with a coordinate that is no finite
// number ends the operation with an exception, and no feature is made.
TComInterface<Esrigeodatabase_tlb::IFeature>
create_polyline_feature(Esrigeodatabase_tlb::IFeatureClass* feature_class, const Tko_op2d& object);
TComInterface<Esrigeodatabase_tlb::IFeature>
create_polygon_feature(Esrigeodatabase_tlb::IFeatureClass* feature_class, const Tko_op2d& object);

#endif
