// The feature-layer holder: visibility, renderers, labels, and the names of
// the dataset and the workspace.
#include <filesystem>

#include "arcgis/arcgis_feature_class.h"
#include "arcgis/arcgis_layers.h"
#include "arcgis/arcgis_ptr_feature_layer.h"
#include "arcgis/arcgis_text.h"
#include "arcgis_test_support.h"

using namespace Esricarto_tlb;
using namespace Esridisplay_tlb;
using namespace Esrigeodatabase_tlb;
using namespace arcgis_test;

namespace {

// A feature layer over a new polyline shapefile of the folder.
TComInterface<IFeatureLayer> line_layer(const temp_folder& dir, const char* name) {
    // The class made here is dropped at once, and the layer opens the file again from the path.
    std::string path = dir.path(std::string("/") + name);
    create_shape_feature_class(path.c_str(), 3, 0, 0);
    return open_shape_layer(path.c_str());
}

TComInterface<IFeatureRenderer> renderer_of(IFeatureLayer* layer) {
    TComInterface<IFeatureRenderer> renderer;
    TComInterface<IGeoFeatureLayer>(layer)->get_Renderer(&renderer);
    return renderer;
}

// The colour as an RGB long, and the line width.
struct line_look {
    LONG color;
    double width;
};
// The -1 defaults show through if a getter writes nothing.
line_look look_of(ISymbol* symbol) {
    TComInterface<ILineSymbol> line(symbol);
    TComInterface<IColor> color;
    line_look look{-1, -1};
    line->get_Color(&color);
    color->get_RGB(&look.color);
    line->get_Width(&look.width);
    return look;
}

// Label classes hang off the layer's annotation properties, and index 0 is the first of them.
TComInterface<ILabelEngineLayerProperties> first_label_class(IFeatureLayer* layer) {
    TComInterface<IAnnotateLayerPropertiesCollection> classes;
    TComInterface<IGeoFeatureLayer>(layer)->get_AnnotationProperties(&classes);
    TComInterface<IAnnotateLayerProperties> first;
    TComInterface<IAnnotateLayerPropertiesCollection2>(classes.get())->get_Properties(0, &first);
    return TComInterface<ILabelEngineLayerProperties>(first.get());
}

// Whether the first label class places point labels on top of the point.
bool on_top(IFeatureLayer* layer) {
    TComInterface<IBasicOverposterLayerProperties> placement;
    first_label_class(layer)->get_BasicOverposterLayerProperties(&placement);
    VARIANT_BOOL value = VARIANT_FALSE;
    placement->get_PointPlacementOnTop(&value);
    return value != VARIANT_FALSE;
}

bool visible(ILayer* layer) {
    VARIANT_BOOL value = VARIANT_FALSE;
    layer->get_Visible(&value);
    return value != VARIANT_FALSE;
}

} // namespace

TEST(ArcgisFeatureLayer, DatasetNameAndWorkspacePathShareOneBuffer) {
    temp_folder dir;
    Tko_arcgis_ptr_feature_layer holder;
    // A holder with no layer returns null from both getters.
    EXPECT_EQ(nullptr, holder.dataset_name());
    EXPECT_EQ(nullptr, holder.workspace_path());
    holder.set_interface(line_layer(dir, "sectl.shp"));
    const char* name = holder.dataset_name();
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(std::string("sectl"), name);
    // Both getters write into one buffer held by the holder, so the dataset name must be copied
    // before workspace_path is called.
    const char* path = holder.workspace_path();
    EXPECT_EQ(dir.path(), std::string(path));
    // name still points at the buffer, which now holds the path.
    EXPECT_EQ(dir.path(), std::string(name)) << "the first pointer now shows the path";

    holder.set_interface(create_host_object<IFeatureLayer>(CLSID_FeatureLayer));
    // A freshly made feature layer has no feature class, so both getters return null.
    EXPECT_EQ(nullptr, holder.dataset_name()) << "a layer without class";
    EXPECT_EQ(nullptr, holder.workspace_path());
}

TEST(ArcgisFeatureLayer, TheBufferKeepsItsPlaceForAPathOfAnyLength) {
    // A workspace over 1024 characters deep: five folders of 240 letters.
    temp_folder dir;
    std::string folder = dir.path();
    for (char letter : std::string("abcde"))
        folder += "/" + std::string(240, letter);
    std::filesystem::create_directories(folder);
    // Each folder adds 241 characters, a slash and 240 letters, so the five give 5 × 241 = 1205
    // and pass 1024 on their own.
    ASSERT_GT(folder.size(), 1024u);
    create_shape_feature_class((folder + "/sectl.shp").c_str(), 3, 0, 0);
    Tko_arcgis_ptr_feature_layer holder;
    holder.set_interface(open_shape_layer((folder + "/sectl.shp").c_str()));
    const char* name = holder.dataset_name();
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(std::string("sectl"), name);
    const char* path = holder.workspace_path();
    // Both calls return the same address, even for a path longer than the name. The one buffer is
    // reused rather than a second one being handed out.
    ASSERT_EQ(name, path);
    EXPECT_EQ(folder, std::string(name)) << "the first pointer now shows the long path";
}

TEST(ArcgisFeatureLayer, AnyNonzeroFlagShowsTheLayer) {
    temp_folder dir;
    TComInterface<IFeatureLayer> layer = line_layer(dir, "a.shp");
    Tko_arcgis_ptr_feature_layer holder;
    holder.set_interface(layer);
    holder.set_visible(0);
    EXPECT_FALSE(visible(layer));
    // Any nonzero value counts as visible, so 2 shows the layer just as 1 does.
    holder.set_visible(2);
    EXPECT_TRUE(visible(layer));
}

TEST(ArcgisFeatureLayer, ALineRendererReplacesTheOneBefore) {
    temp_folder dir;
    TComInterface<IFeatureLayer> layer = line_layer(dir, "a.shp");
    Tko_arcgis_ptr_feature_layer holder;
    holder.set_interface(layer);
    holder.set_line_renderer(0x0000FF, 2.0);
    TComInterface<IFeatureRenderer> first = renderer_of(layer);
    holder.set_line_renderer(0x008000, 1.5);
    TComInterface<IFeatureRenderer> second = renderer_of(layer);
    // The second call puts a new renderer on the layer instead of changing the first.
    EXPECT_NE(first.get(), second.get());
    TComInterface<ISymbol> symbol;
    TComInterface<ISimpleRenderer>(second.get())->get_Symbol(&symbol);
    // The simple renderer's symbol is a line symbol with the last colour and width given.
    line_look look = look_of(symbol);
    EXPECT_EQ(0x008000, look.color);
    EXPECT_EQ(1.5, look.width);
}

TEST(ArcgisFeatureLayer, UniqueValuesGetTheirSymbolsLabelsAndTheFieldAsHeading) {
    temp_folder dir;
    TComInterface<IFeatureLayer> layer = line_layer(dir, "ramrl.shp");
    Tko_arcgis_ptr_feature_layer holder;
    holder.set_interface(layer);
    const char* values[] = {"1", "2"};
    const char* labels[] = {"Линия рельефа", "Линия моря"};
    const int colors[] = {0x0000FF, 0xFF0000};
    const double widths[] = {2.0, 1.0};
    // The four arrays are read in parallel, with item i of each describing value i; the count
    // gives their length.
    holder.set_unique_value_renderer("T", 2, values, labels, colors, widths);

    TComInterface<IUniqueValueRenderer> renderer(renderer_of(layer).get());
    LONG count = 0;
    renderer->get_FieldCount(&count);
    ASSERT_EQ(1, count);
    BSTR text = nullptr;
    renderer->get_Field(0, &text);
    // The renderer keys on the one field given.
    EXPECT_EQ("T", host_string_text(text));
    VARIANT_BOOL use_default = VARIANT_TRUE;
    TComInterface<ISymbol> default_symbol;
    renderer->get_UseDefaultSymbol(&use_default);
    renderer->get_DefaultSymbol(&default_symbol);
    // No default symbol is set, and none is used.
    EXPECT_EQ(VARIANT_FALSE, use_default);
    EXPECT_FALSE(default_symbol.IsBound());

    renderer->get_ValueCount(&count);
    ASSERT_EQ(2, count);
    for (LONG i = 0; i < 2; ++i) {
        BSTR value = nullptr, label = nullptr, heading = nullptr;
        renderer->get_Value(i, &value);
        renderer->get_Label(value, &label);
        renderer->get_Heading(value, &heading);
        TComInterface<ISymbol> symbol;
        renderer->get_Symbol(value, &symbol);
        line_look look = look_of(symbol);
        EXPECT_EQ(values[i], host_string_text(value));
        EXPECT_EQ(labels[i], host_string_text(label));
        // Each value's heading is the field name.
        EXPECT_EQ("T", host_string_text(heading));
        EXPECT_EQ(colors[i], look.color);
        EXPECT_EQ(widths[i], look.width);
    }

    // With a count of 0 the arrays may be null. The renderer is still made, with the field but no
    // values.
    holder.set_unique_value_renderer("T", 0, nullptr, nullptr, nullptr, nullptr);
    TComInterface<IUniqueValueRenderer> empty(renderer_of(layer).get());
    empty->get_ValueCount(&count);
    EXPECT_EQ(0, count);
    empty->get_FieldCount(&count);
    EXPECT_EQ(1, count);
}

TEST(ArcgisFeatureLayer, InvisibleMarkersAndLabelsFromAField) {
    temp_folder dir;
    std::string path = dir.path("/ramrl_text.shp");
    create_shape_feature_class(path.c_str(), 1, 0, 0);
    TComInterface<IFeatureLayer> layer = open_shape_layer(path.c_str());
    Tko_arcgis_ptr_feature_layer holder;
    holder.set_interface(layer);
    // The invisible marker is a simple marker with no outline and a null colour.
    holder.set_invisible_marker_renderer();
    TComInterface<ISymbol> symbol;
    TComInterface<ISimpleRenderer>(renderer_of(layer).get())->get_Symbol(&symbol);
    TComInterface<ISimpleMarkerSymbol> marker(symbol.get());
    TComInterface<IColor> color;
    VARIANT_BOOL outline = VARIANT_TRUE, null_color = VARIANT_FALSE;
    marker->get_Outline(&outline);
    marker->get_Color(&color);
    color->get_NullColor(&null_color);
    EXPECT_EQ(VARIANT_FALSE, outline);
    EXPECT_EQ(VARIANT_TRUE, null_color);

    // The field name, wrapped in brackets, becomes the label expression, and annotation display is
    // turned on.
    holder.show_labels("ELEM_TEXT", 0);
    BSTR expression = nullptr;
    first_label_class(layer)->get_Expression(&expression);
    EXPECT_EQ("[ELEM_TEXT]", host_string_text(expression));
    VARIANT_BOOL display = VARIANT_FALSE;
    TComInterface<IGeoFeatureLayer>(layer.get())->get_DisplayAnnotation(&display);
    EXPECT_EQ(VARIANT_TRUE, display);
    EXPECT_FALSE(on_top(layer)) << "the flag 0 leaves the placement alone";
    holder.show_labels("ELEM_TEXT", 1);
    // The flag 1 turns on the on-top placement.
    EXPECT_TRUE(on_top(layer));
}

TEST(ArcgisFeatureLayer, AHolderWithoutLayerDoesNothing) {
    // Every call on a holder with no layer returns without showing a message box.
    message_boxes boxes;
    Tko_arcgis_ptr_feature_layer holder;
    holder.set_visible(1);
    holder.set_invisible_marker_renderer();
    holder.set_line_renderer(0, 1);
    holder.set_unique_value_renderer("T", 0, nullptr, nullptr, nullptr, nullptr);
    holder.show_labels("ELEM_TEXT", 1);
    EXPECT_TRUE(boxes.calls.empty());
}
