#include "arcgis/arcgis_ptr_feature_layer.h"

#include "arcgis/arcgis_text.h"

using namespace Esricarto_tlb;
using namespace Esridisplay_tlb;
using namespace Esrigeodatabase_tlb;

namespace {

VARIANT_BOOL host_flag(unsigned char flag) {
    return flag ? VARIANT_TRUE : VARIANT_FALSE;
}

// Makes the symbol the only symbol of a new simple renderer of the layer.
void set_simple_renderer(IGeoFeatureLayer* layer, ISimpleRenderer* renderer, IUnknown* symbol) {
    TComInterface<ISymbol> as_symbol(symbol);
    renderer->putref_Symbol(as_symbol);
    TComInterface<IFeatureRenderer> as_renderer(renderer);
    layer->putref_Renderer(as_renderer);
}

TComInterface<ILineSymbol> new_line_symbol(int color, double width) {
    TComInterface<ILineSymbol> line = create_host_object<ILineSymbol>(CLSID_SimpleLineSymbol);
    line->put_Color(make_rgb_color(color));
    line->put_Width(width);
    return line;
}

// The dataset of the layer's feature class; empty without a layer or class.
TComInterface<IDataset> dataset_of(IFeatureLayer* layer) {
    if (!layer)
        return TComInterface<IDataset>();
    TComInterface<IFeatureClass> feature_class;
    layer->get_FeatureClass(&feature_class);
    if (!feature_class)
        return TComInterface<IDataset>();
    return TComInterface<IDataset>(feature_class.get());
}

} // namespace

// The name buffer is made large enough for any path of the platform at
// once, so that it stays where it is: a text it gives out then shows
// whatever the last call put there.
Tko_arcgis_ptr_feature_layer::Tko_arcgis_ptr_feature_layer()
    : f_name_buffer(name_buffer_size + 1, '\0') {}

Tko_arcgis_ptr_feature_layer::~Tko_arcgis_ptr_feature_layer() {}

void Tko_arcgis_ptr_feature_layer::set_interface(IFeatureLayer* layer) {
    f_layer_intf = layer;
}

void Tko_arcgis_ptr_feature_layer::set_visible(unsigned char visible) {
    if (f_layer_intf)
        f_layer_intf->put_Visible(host_flag(visible));
}

void Tko_arcgis_ptr_feature_layer::set_invisible_marker_renderer() {
    if (!f_layer_intf)
        return;
    TComInterface<IGeoFeatureLayer> layer(f_layer_intf.get());
    TComInterface<ISimpleRenderer> renderer =
        create_host_object<ISimpleRenderer>(CLSID_SimpleRenderer);
    TComInterface<ISimpleMarkerSymbol> marker =
        create_host_object<ISimpleMarkerSymbol>(CLSID_SimpleMarkerSymbol);
    marker->put_Outline(VARIANT_FALSE);
    marker->put_Color(make_null_color());
    set_simple_renderer(layer, renderer, marker);
}

void Tko_arcgis_ptr_feature_layer::set_line_renderer(int color, double width) {
    if (!f_layer_intf)
        return;
    TComInterface<IGeoFeatureLayer> layer(f_layer_intf.get());
    TComInterface<ISimpleRenderer> renderer =
        create_host_object<ISimpleRenderer>(CLSID_SimpleRenderer);
    set_simple_renderer(layer, renderer, new_line_symbol(color, width));
}

// Of the renderer's own settings the default symbol is switched off: it
// draws no feature without one of the listed values.
void Tko_arcgis_ptr_feature_layer::set_unique_value_renderer(const char* field_name, unsigned count,
                                                             const char* const* values,
                                                             const char* const* labels,
                                                             const int* colors,
                                                             const double* widths) {
    if (!f_layer_intf)
        return;
    TComInterface<IGeoFeatureLayer> layer(f_layer_intf.get());
    TComInterface<IUniqueValueRenderer> renderer =
        create_host_object<IUniqueValueRenderer>(CLSID_UniqueValueRenderer);
    renderer->put_FieldCount(1);
    renderer->put_Field(0, Tko_host_string(field_name));
    renderer->put_UseDefaultSymbol(VARIANT_FALSE);
    renderer->putref_DefaultSymbol(nullptr);
    for (unsigned i = 0; i < count; ++i) {
        TComInterface<ISymbol> symbol(new_line_symbol(colors[i], widths[i]).get());
        renderer->AddValue(Tko_host_string(values[i]), Tko_host_string(field_name), symbol);
        renderer->put_Label(Tko_host_string(values[i]), Tko_host_string(labels[i]));
    }
    TComInterface<IFeatureRenderer> as_renderer(renderer.get());
    layer->putref_Renderer(as_renderer);
}

// The flag puts each label on top of its point: the points of the axis
// labels are where the labels belong.
void Tko_arcgis_ptr_feature_layer::show_labels(const char* field_name, unsigned char flag) {
    if (!f_layer_intf)
        return;
    TComInterface<IGeoFeatureLayer> layer(f_layer_intf.get());
    TComInterface<IAnnotateLayerPropertiesCollection> collection;
    layer->get_AnnotationProperties(&collection);
    TComInterface<IAnnotateLayerPropertiesCollection2> classes(collection.get());
    TComInterface<IAnnotateLayerProperties> first;
    classes->get_Properties(0, &first);
    TComInterface<ILabelEngineLayerProperties> properties(first.get());
    std::string expression = std::string("[") + (field_name ? field_name : "") + "]";
    properties->put_Expression(Tko_host_string(expression.c_str()));
    if (flag) {
        TComInterface<IBasicOverposterLayerProperties> placement;
        properties->get_BasicOverposterLayerProperties(&placement);
        placement->put_PointPlacementOnTop(VARIANT_TRUE);
    }
    layer->put_DisplayAnnotation(VARIANT_TRUE);
}

// Copies the text into the buffer, which keeps its place; a text too long
// for it counts as one that cannot be converted.
const char* Tko_arcgis_ptr_feature_layer::keep(const std::string& text) {
    const size_t length = text.size() <= name_buffer_size ? text.size() : 0;
    text.copy(f_name_buffer.data(), length);
    f_name_buffer[length] = '\0';
    return f_name_buffer.data();
}

const char* Tko_arcgis_ptr_feature_layer::dataset_name() {
    TComInterface<IDataset> dataset = dataset_of(f_layer_intf);
    if (!dataset)
        return nullptr;
    BSTR name = nullptr;
    dataset->get_Name(&name);
    return keep(host_string_text(name));
}

const char* Tko_arcgis_ptr_feature_layer::workspace_path() {
    TComInterface<IDataset> dataset = dataset_of(f_layer_intf);
    if (!dataset)
        return nullptr;
    TComInterface<IWorkspace> workspace;
    dataset->get_Workspace(&workspace);
    if (!workspace)
        return nullptr;
    BSTR path = nullptr;
    workspace->get_PathName(&path);
    return keep(host_string_text(path));
}
