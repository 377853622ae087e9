#include "controls/arcgis_objects_combo_box.h"

#include "controls/arcgis_picker_parts.h"

#include "arcgis/arcgis_text.h"

using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;
using Esrigeometry_tlb::esriGeometryType;

namespace {

const char* const no_object_item = "Не выбран";

// The index of the layer's display field in its class; -1 when the layer has
// none or the class has no field of that name.
LONG display_field_index(IFeatureLayer* layer, IFeatureClass* feature_class) {
    BSTR name = nullptr;
    layer->get_DisplayField(&name);
    LONG index = -1;
    if (!name || FAILED(feature_class->FindField(name, &index)))
        index = -1;
    SysFreeString(name);
    return index;
}

// The label of a feature: its display value as text, or its object
// identifier without a display field. A value that is null, that the host
// does not give, or that has no text form is labelled by the object
// identifier too, so that such a feature can still be told from the others
// and the listing goes on.
String object_label(IFeature* feature, LONG display_index, LONG oid) {
    if (display_index < 0)
        return IntToStr(static_cast<int>(oid));
    VARIANT value;
    VariantInit(&value);
    String label;
    bool has_text = false;
    if (SUCCEEDED(feature->get_Value(display_index, &value)) && value.vt != VT_NULL) {
        try {
            label = VarToStr(Variant(value));
            has_text = true;
        } catch (const Exception&) {
            // No text form: the identifier below.
        }
    }
    VariantClear(&value);
    return has_text ? label : IntToStr(static_cast<int>(oid));
}

} // namespace

// The list is filled at once, so that a new picker already offers its first
// item and shows it chosen, as after any refill; with nothing held yet this
// asks the host nothing.
Tko_arcgis_objects_combo_box::Tko_arcgis_objects_combo_box(TComponent* AOwner)
    : TPanel(AOwner), f_ids(std::make_unique<Tko_arcgis_id_vector>()) {
    Height = 26;
    AlignWithMargins = true;
    BevelOuter = bvNone;
    create_controls();
    fill_objects();
}

Tko_arcgis_objects_combo_box::~Tko_arcgis_objects_combo_box() {
    f_ids.reset();
    f_selected_object = nullptr;
    f_layer = nullptr;
}

void Tko_arcgis_objects_combo_box::create_controls() {
    f_top_panel = new TPanel(this);
    f_top_panel->Parent = this;
    f_top_panel->BevelOuter = bvNone;
    f_top_panel->Height = 26;
    f_top_panel->Align = alTop;
    f_caption_panel = new_caption_part(this, f_top_panel);
    f_combo_box = new_pick_list(
        this, f_top_panel, TNotifyEvent(this, &Tko_arcgis_objects_combo_box::on_combo_box_change));
}

void Tko_arcgis_objects_combo_box::set_caption(const String& text) {
    f_caption_panel->Caption = text;
}

void Tko_arcgis_objects_combo_box::set_layer(IFeatureLayer* layer) {
    if (layer == f_layer.get())
        return;
    f_layer = layer;
    fill_objects();
}

void Tko_arcgis_objects_combo_box::set_geometry_types(Tko_arcgis_geometry_types geometry_types) {
    f_geometry_types = geometry_types;
    fill_objects();
}

void Tko_arcgis_objects_combo_box::set_selected_object(IFeature* feature) {
    if (feature == f_selected_object.get())
        return;
    f_selected_object = feature;
    fill_objects();
}

int Tko_arcgis_objects_combo_box::object_count() const {
    return f_ids->size();
}

TComInterface<IFeature> Tko_arcgis_objects_combo_box::object_at(int index) const {
    TComInterface<IFeature> feature;
    TComInterface<IFeatureClass> feature_class = feature_class_of(f_layer);
    if (feature_class)
        feature_class->GetFeature(f_ids->at(index), &feature);
    return feature;
}

bool Tko_arcgis_objects_combo_box::admits(IFeature* feature) const {
    if (f_geometry_types.Empty())
        return true;
    TComInterface<Esrigeometry_tlb::IGeometry> shape;
    feature->get_Shape(&shape);
    if (!shape)
        return false;
    esriGeometryType type = Esrigeometry_tlb::esriGeometryNull;
    if (FAILED(shape->get_GeometryType(&type)))
        return false;
    return f_geometry_types.Contains(type);
}

// A feature whose object identifier the host does not give is passed over:
// it could be neither told apart nor fetched again.
void Tko_arcgis_objects_combo_box::fill_objects() {
    f_combo_box->Items->Clear();
    f_ids->clear();
    f_combo_box->Items->Add(no_object_item);
    LONG chosen_id = -1;
    bool has_chosen = f_selected_object && SUCCEEDED(f_selected_object->get_OID(&chosen_id));
    bool matched = false;
    TComInterface<IFeatureClass> feature_class = feature_class_of(f_layer);
    if (feature_class) {
        LONG display_index = display_field_index(f_layer, feature_class);
        TComInterface<IFeatureCursor> cursor;
        f_layer->Search(nullptr, VARIANT_FALSE, &cursor);
        TComInterface<IFeature> feature;
        while (cursor) {
            cursor->NextFeature(&feature);
            if (!feature)
                break;
            LONG oid = -1;
            if (FAILED(feature->get_OID(&oid)) || !admits(feature))
                continue;
            f_combo_box->Items->Add(object_label(feature, display_index, oid));
            f_ids->push_back(oid);
            if (has_chosen && oid == chosen_id) {
                f_selected_object = feature;
                matched = true;
            }
        }
    }
    int index = -1;
    if (matched && f_ids->find(chosen_id, index)) {
        f_combo_box->ItemIndex = index + 1;
        return;
    }
    f_combo_box->ItemIndex = 0;
    f_selected_object = nullptr;
}

void Tko_arcgis_objects_combo_box::on_combo_box_change(TObject* /*Sender*/) {
    f_selected_object = nullptr;
    int index = f_combo_box->ItemIndex;
    if (index > 0 && index <= f_ids->size()) {
        TComInterface<IFeatureClass> feature_class = feature_class_of(f_layer);
        if (feature_class)
            feature_class->GetFeature(f_ids->at(index - 1), &f_selected_object);
    }
    do_change();
}

void Tko_arcgis_objects_combo_box::do_change() {
    if (f_on_change)
        f_on_change(this);
}
