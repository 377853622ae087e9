#include "controls/arcgis_fields_combo_box.h"

#include "controls/arcgis_picker_parts.h"

#include "arcgis/arcgis_text.h"

using namespace Esrigeodatabase_tlb;

namespace {

const char* const no_field_item = "Не выбрано";

} // namespace

// Whether a user may pick the field as a value field: editable and not the
// geometry. A field whose properties the host does not give is not offered.
bool is_value_field(IField* field) {
    if (!field)
        return false;
    VARIANT_BOOL editable = VARIANT_FALSE;
    esriFieldType type = esriFieldTypeGeometry;
    if (FAILED(field->get_Editable(&editable)) || FAILED(field->get_Type(&type)))
        return false;
    return editable != VARIANT_FALSE && type != esriFieldTypeGeometry;
}

// The list is filled at once, so that a new picker already offers its first
// item and shows it chosen, as after any refill; with nothing held yet this
// asks the host nothing.
Tko_arcgis_fields_combo_box::Tko_arcgis_fields_combo_box(TComponent* AOwner) : TPanel(AOwner) {
    Height = 26;
    AlignWithMargins = true;
    BevelOuter = bvNone;
    create_controls();
    fill_fields();
}

Tko_arcgis_fields_combo_box::~Tko_arcgis_fields_combo_box() {
    f_fields = nullptr;
}

void Tko_arcgis_fields_combo_box::create_controls() {
    f_caption_panel = new_caption_part(this, this);
    f_combo_box = new_pick_list(
        this, this, TNotifyEvent(this, &Tko_arcgis_fields_combo_box::on_combo_box_change));
}

void Tko_arcgis_fields_combo_box::set_caption(const String& text) {
    f_caption_panel->Caption = text;
}

void Tko_arcgis_fields_combo_box::set_fields(IFields* fields) {
    f_fields = fields;
    fill_fields();
}

void Tko_arcgis_fields_combo_box::set_field_name(const String& text) {
    f_field_name = Trim(text);
    fill_fields();
}

void Tko_arcgis_fields_combo_box::add_listed_fields() {
    LONG count = 0;
    if (FAILED(f_fields->get_FieldCount(&count)))
        return;
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IField> field;
        f_fields->get_Field(i, &field);
        if (!is_value_field(field))
            continue;
        // A field whose name the host does not give could never be chosen
        // by its name: it is not offered.
        BSTR name = nullptr;
        if (FAILED(field->get_Name(&name))) {
            SysFreeString(name);
            continue;
        }
        f_combo_box->Items->Add(host_string_text(name));
    }
}

// The stored name is looked up with the list's own search, which ignores
// letter case; a match keeps the name as it was set. An empty name is no
// field, even beside a listed field whose name is empty.
void Tko_arcgis_fields_combo_box::fill_fields() {
    f_combo_box->Items->Clear();
    f_combo_box->Items->Add(no_field_item);
    if (f_fields)
        add_listed_fields();
    int index = f_field_name.empty() ? -1 : f_combo_box->Items->IndexOf(f_field_name);
    if (index < 1) {
        f_combo_box->ItemIndex = 0;
        f_field_name = "";
        return;
    }
    f_combo_box->ItemIndex = index;
}

void Tko_arcgis_fields_combo_box::on_combo_box_change(TObject* /*Sender*/) {
    int index = f_combo_box->ItemIndex;
    if (index <= 0)
        f_field_name = "";
    else
        f_field_name = Trim(f_combo_box->Items->Get(index));
    do_change();
}

void Tko_arcgis_fields_combo_box::do_change() {
    if (f_on_change)
        f_on_change(this);
}
