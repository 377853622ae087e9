// The host-aware dialog controls in one include: message boxes, layer,
// object and field pickers, the layer check list, the shapefile-name panel,
// the flash-and-zoom panel and the composite layer panels.
#ifndef KO_CONTROLS_ARCGIS_VCL_H
#define KO_CONTROLS_ARCGIS_VCL_H

#include "controls/arcgis_fields_combo_box.h"
#include "controls/arcgis_layer_field_panel.h"
#include "controls/arcgis_layer_object_panel.h"
#include "controls/arcgis_layers_check_list_box.h"
#include "controls/arcgis_layers_combo_box.h"
#include "controls/arcgis_messages.h"
#include "controls/arcgis_object_flash_panel.h"
#include "controls/arcgis_objects_combo_box.h"
#include "controls/arcgis_shp_fn_panel.h"
#include "controls/arcgis_vectors.h"

#endif
