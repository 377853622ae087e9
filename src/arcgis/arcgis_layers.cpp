/*
 * Makes the host layers the map is built from: an empty group layer, and a feature layer over one
 * shapefile. open_shape_layer splits the path into folder and file name, opens the folder through
 * the shapefile workspace factory and throws when it does not open. The layer takes the opened
 * class and is named after the file.
 */
#include "arcgis/arcgis_layers.h"

#include <string>

#include <sysutils.hpp>

#include "arcgis/arcgis_text.h"
#include "esri_com/esridatasourcesfile_tlb.h"

using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;

TComInterface<IGroupLayer> new_group_layer() {
    return create_host_object<IGroupLayer>(CLSID_GroupLayer);
}

TComInterface<IFeatureLayer> open_shape_layer(const char* path) {
    std::string folder = ExtractFilePath(path ? path : "");
    std::string file_name = ExtractFileName(path ? path : "");
    TComInterface<IWorkspaceFactory> factory = create_host_object<IWorkspaceFactory>(
        Esridatasourcesfile_tlb::CLSID_ShapefileWorkspaceFactory);
    TComInterface<IWorkspace> workspace;
    factory->OpenFromFile(Tko_host_string(folder.c_str()), 0, &workspace);
    // A folder that does not open leaves nothing to show: the operation ends.
    if (!workspace)
        throw Exception("Не открывается папка шейп-файла " + folder + ".");
    TComInterface<IFeatureWorkspace> feature_workspace(workspace.get());
    TComInterface<IFeatureClass> feature_class;
    // A file that does not open leaves the feature class empty, but the layer is still made and
    // named.
    feature_workspace->OpenFeatureClass(Tko_host_string(file_name.c_str()), &feature_class);
    TComInterface<IFeatureLayer> layer = create_host_object<IFeatureLayer>(CLSID_FeatureLayer);
    layer->putref_FeatureClass(feature_class);
    layer->put_Name(Tko_host_string(file_name.c_str()));
    return layer;
}
