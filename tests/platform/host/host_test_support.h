// What the host stand-in's tests share: COM with the host's classes
// registered, host objects and strings, temporary folders and commands (from
// the tests' common support), and host points and shapes from coordinates.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <utilcls.h>

#include "esri_com/esricarto_tlb.h"
#include "esri_com/esridatasourcesfile_tlb.h"
#include "esri_com/esridisplay_tlb.h"
#include "esri_com/esrigeodatabase_tlb.h"
#include "esri_com/esrigeometry_tlb.h"
#include "ko_host_standin.h"
#include "ko_win_standin.h"
#include "support/ansi_path.h"
#include "support/command.h"
#include "support/files.h"
#include "support/host_objects.h"

#define EXPECT_FAILED(expression) EXPECT_TRUE(FAILED(expression))

namespace host_test {

using ko_test::attribute;
using ko_test::bstr;
using ko_test::host_parts;
using ko_test::layer_name;
using ko_test::long_variant;
using ko_test::make;
using ko_test::make_fields;
using ko_test::map_count;
using ko_test::open_workspace;
using ko_test::read_file;
using ko_test::run;
using ko_test::temp_folder;
using ko_test::text_variant;
using ko_test::utf8;

TComInterface<Esrigeometry_tlb::IPoint> point(double x, double y);
// A polyline or polygon of parts given as x, y lists.
TComInterface<Esrigeometry_tlb::IGeometry> shape(Esrigeometry_tlb::esriGeometryType type,
                                                 std::initializer_list<std::vector<double>> parts);

} // namespace host_test
