// Shapefile layers and group layers made through the bridge.
#include "arcgis/arcgis_layers.h"

#include <filesystem>

#include "arcgis/arcgis_feature_class.h"
#include "arcgis_test_support.h"
#include "ko_exception.h"

using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;
using namespace arcgis_test;

namespace {

// The result is unbound when the layer has no class, and the tests check that with IsBound.
TComInterface<IFeatureClass> layer_class(IFeatureLayer* layer) {
    TComInterface<IFeatureClass> c;
    layer->get_FeatureClass(&c);
    return c;
}

} // namespace

// The folder is made with a forward slash and the file is named with backslashes. The layer takes
// the file name with its extension and the dataset takes it without. Two opens give distinct
// layers over one and the same feature class.
TEST(ArcgisLayers, AShapeLayerIsNamedAfterItsFile) {
    temp_folder dir;
    std::filesystem::create_directories(dir.path("/gfys"));
    std::string path = dir.path("\\gfys\\gravl.shp");
    auto written = create_shape_feature_class(path.c_str(), 3, 0, 0);
    ASSERT_TRUE(written.IsBound());
    // The written class is released before the shapefile is opened again as layers.
    written = nullptr;

    TComInterface<IFeatureLayer> first = open_shape_layer(path.c_str());
    TComInterface<IFeatureLayer> second = open_shape_layer(path.c_str());
    EXPECT_EQ("gravl.shp", layer_name(first));
    ASSERT_TRUE(layer_class(first).IsBound());
    BSTR name = nullptr;
    TComInterface<IDataset>(layer_class(first).get())->get_Name(&name);
    EXPECT_EQ("gravl", utf8(name));
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(layer_class(first).get(), layer_class(second).get()) << "the same data";
}

// A missing file in a folder that exists still yields a bound layer. It is named after the file,
// has no class and shows no message box.
TEST(ArcgisLayers, AFileThatDoesNotOpenGivesALayerWithoutClass) {
    message_boxes boxes;
    temp_folder dir;
    TComInterface<IFeatureLayer> layer = open_shape_layer(dir.path("/none.shp").c_str());
    ASSERT_TRUE(layer.IsBound());
    EXPECT_EQ("none.shp", layer_name(layer));
    EXPECT_FALSE(layer_class(layer).IsBound());
    EXPECT_TRUE(boxes.calls.empty());
}

// A folder that does not exist throws the project's Exception instead of giving a layer.
TEST(ArcgisLayers, AFolderThatDoesNotOpenEndsTheOperation) {
    temp_folder dir;
    EXPECT_THROW(open_shape_layer(dir.path("/missing/none.shp").c_str()), Exception);
}

TEST(ArcgisLayers, ANewGroupLayerHoldsNoLayers) {
    TComInterface<IGroupLayer> group = new_group_layer();
    ASSERT_TRUE(group.IsBound());
    LONG count = -1;
    TComInterface<ICompositeLayer>(group.get())->get_Count(&count);
    EXPECT_EQ(0, count);
}
