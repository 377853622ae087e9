// What the bridge's tests share: COM with the host's classes registered,
// recorded message boxes, temporary folders and host objects (from the tests'
// common support), objects of the system's own geometry from coordinate lists
// and back, and shapefile classes made through the host.
#pragma once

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
#include "support/command.h"
#include "support/files.h"
#include "support/host_objects.h"
#include "support/message_boxes.h"
#include "support/object_parts.h"

namespace arcgis_test {

using ko_test::attribute;
using ko_test::bstr;
using ko_test::coords;
using ko_test::host_parts;
using ko_test::host_points;
using ko_test::layer_name;
using ko_test::long_variant;
using ko_test::make;
using ko_test::map_count;
using ko_test::message_boxes;
using ko_test::object_parts;
using ko_test::run;
using ko_test::temp_folder;
using ko_test::text_variant;
using ko_test::utf8;

void fill_path(Tko_pp2d& path, const coords& xy);
void fill_object(Tko_op2d& object, std::initializer_list<coords> parts);

// A shapefile class made through the host's workspace, asked for the fields
// OBJECTID (or the given object-id name), SHAPE and text or integer
// attributes; the host names the object id FID.
TComInterface<Esrigeodatabase_tlb::IFeatureClass>
host_class(const std::string& folder, const std::string& name,
           Esrigeometry_tlb::esriGeometryType type, std::initializer_list<attribute> attributes,
           const char* oid_name = "OBJECTID");

std::vector<std::string> field_names(Esrigeodatabase_tlb::IFields* fields);
std::vector<std::string> class_field_names(Esrigeodatabase_tlb::IFeatureClass* feature_class);

} // namespace arcgis_test
