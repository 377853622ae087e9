// The host's file data sources: the shapefile workspace factory. A folder
// opens as a workspace (property "DATABASE", or the folder as the file);
// each .shp file in it is a feature class named after the file.
#pragma once

#include "esri_com/esrigeodatabase_tlb.h"

namespace Esridatasourcesfile_tlb {

KO_ESRI_CLSID(ShapefileWorkspaceFactory);

} // namespace Esridatasourcesfile_tlb
