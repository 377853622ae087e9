#include "controls/arcgis_layer_listing.h"

#include "arcgis/arcgis_text.h"

using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;
using Esrigeometry_tlb::esriGeometryType;
using Esrisystem_tlb::IUID;

namespace {

// A new host identifier object naming the interface.
TComInterface<IUID> interface_uid(const TGUID& filter) {
    TComInterface<IUID> uid = create_host_object<IUID>(Esrisystem_tlb::CLSID_UID);
    Variant value(GUIDToString(filter));
    uid->put_Value(value.Value());
    return uid;
}

// The map's recursive layer enumerator, limited to the interface unless the
// filter is GUID_NULL; the identifier object goes right after the call.
TComInterface<IEnumLayer> map_layers(IMap* map, const TGUID& filter) {
    TComInterface<IUID> uid;
    if (!IsEqualGUID(filter, GUID_NULL))
        uid = interface_uid(filter);
    TComInterface<IEnumLayer> layers;
    map->get_Layers(uid, VARIANT_TRUE, &layers);
    return layers;
}

// Whether the layer's feature class has one of the shape types.
bool has_shape_type(ILayer* layer, Tko_arcgis_geometry_types geometry_types) {
    TComInterface<IFeatureClass> feature_class = feature_class_of(feature_layer_of(layer));
    if (!feature_class)
        return false;
    esriGeometryType type = Esrigeometry_tlb::esriGeometryNull;
    if (FAILED(feature_class->get_ShapeType(&type)))
        return false;
    return geometry_types.Contains(type);
}

} // namespace

void list_map_layers(IMap* map, const TGUID& filter, Tko_arcgis_geometry_types geometry_types,
                     const Tko_arcgis_layer_sink& sink) {
    if (!map)
        return;
    TComInterface<IEnumLayer> layers = map_layers(map, filter);
    if (!layers)
        return;
    bool by_type = IsEqualGUID(filter, IID_IFeatureLayer) && !geometry_types.Empty();
    layers->Reset();
    TComInterface<ILayer> layer;
    while (layers->Next(&layer) == S_OK) {
        if (!layer)
            continue;
        if (by_type && !has_shape_type(layer, geometry_types))
            continue;
        BSTR name = nullptr;
        layer->get_Name(&name);
        sink(layer, host_string_text(name));
    }
}

TComInterface<IFeatureLayer> feature_layer_of(IUnknown* layer) {
    try {
        return TComInterface<IFeatureLayer>(layer);
    } catch (const Exception&) {
        // The holder has shown its box; the caller goes on without a layer.
        return TComInterface<IFeatureLayer>();
    }
}

TComInterface<IFeatureClass> feature_class_of(IFeatureLayer* layer) {
    TComInterface<IFeatureClass> feature_class;
    if (layer)
        layer->get_FeatureClass(&feature_class);
    return feature_class;
}
