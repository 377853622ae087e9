// Host layers for the new map: an empty group layer, and a feature layer
// over one shapefile named after its file.
#ifndef KO_ARCGIS_ARCGIS_LAYERS_H
#define KO_ARCGIS_ARCGIS_LAYERS_H

#include <windows.h>
#include <utilcls.h>

#include "esri_com/esricarto_tlb.h"

TComInterface<Esricarto_tlb::IGroupLayer> new_group_layer();

// A new feature layer over the shapefile at path, named by its file name with
// the extension; without a feature class when the file does not open.
TComInterface<Esricarto_tlb::IFeatureLayer> open_shape_layer(const char* path);

#endif
