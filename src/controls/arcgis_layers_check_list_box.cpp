/*
 * Keeps a check list and a vector of layers in step. Each refill clears both, then adds each
 * listed layer's name and pointer together, so item i and entry i of f_layers name the same layer.
 * Each setter stores one listing criterion and refills from scratch. Both list clicks and check
 * toggles go through do_change to the owner.
 */
#include "controls/arcgis_layers_check_list_box.h"

using namespace Esricarto_tlb;

Tko_arcgis_layers_check_list_box::Tko_arcgis_layers_check_list_box(TComponent* AOwner)
    : TPanel(AOwner), f_layers(std::make_unique<Tko_arcgis_layers_vector>()) {
    AlignWithMargins = true;
    BevelOuter = bvNone;
    create_controls();
}

// The layers and the map are released in the destructor body, before the inherited destructor
// frees the owned child controls.
Tko_arcgis_layers_check_list_box::~Tko_arcgis_layers_check_list_box() {
    f_layers.reset();
    f_map = nullptr;
}

void Tko_arcgis_layers_check_list_box::create_controls() {
    f_caption_panel = new TPanel(this);
    f_caption_panel->Parent = this;
    // Only the caption row gets a fixed height; the check list takes whatever is left of the panel
    // through alClient.
    f_caption_panel->Height = 26;
    f_caption_panel->Align = alTop;
    f_caption_panel->BevelOuter = bvNone;
    f_caption_panel->Alignment = taLeftJustify;
    f_check_list_box = new TCheckListBox(this);
    f_check_list_box->Parent = this;
    f_check_list_box->Align = alClient;
    f_check_list_box->OnClick =
        TNotifyEvent(this, &Tko_arcgis_layers_check_list_box::on_list_click);
    f_check_list_box->OnClickCheck =
        TNotifyEvent(this, &Tko_arcgis_layers_check_list_box::on_list_click_check);
}

void Tko_arcgis_layers_check_list_box::set_caption(const String& text) {
    f_caption_panel->Caption = text;
}

void Tko_arcgis_layers_check_list_box::set_map(IMap* map) {
    f_map = map;
    fill_layers();
}

void Tko_arcgis_layers_check_list_box::set_layer_filter(TGUID filter) {
    f_layer_filter = filter;
    fill_layers();
}

void Tko_arcgis_layers_check_list_box::set_geometry_types(
    Tko_arcgis_geometry_types geometry_types) {
    f_geometry_types = geometry_types;
    fill_layers();
}

int Tko_arcgis_layers_check_list_box::item_count() const {
    return f_check_list_box->Items->Count;
}

bool Tko_arcgis_layers_check_list_box::is_selected(int index) const {
    return f_check_list_box->Selected[index];
}

bool Tko_arcgis_layers_check_list_box::is_checked(int index) const {
    return f_check_list_box->Checked[index];
}

TComInterface<ILayer> Tko_arcgis_layers_check_list_box::layer_at(int index) const {
    return f_layers->at(index);
}

void Tko_arcgis_layers_check_list_box::fill_layers() {
    // Clearing the items also drops every check and selection, because those states live only in
    // the list. The vector is cleared with them so the indices stay paired.
    f_check_list_box->Items->Clear();
    f_layers->clear();
    list_map_layers(f_map, f_layer_filter, f_geometry_types,
                    [this](ILayer* layer, const String& name) {
                        f_check_list_box->Items->Add(name);
                        f_layers->push_back(layer);
                    });
}

// This fires on a plain click as well, so the owner also hears selection changes that toggle no
// check box.
void Tko_arcgis_layers_check_list_box::on_list_click(TObject* /*Sender*/) {
    do_change();
}

void Tko_arcgis_layers_check_list_box::on_list_click_check(TObject* /*Sender*/) {
    do_change();
}

void Tko_arcgis_layers_check_list_box::do_change() {
    if (f_on_change)
        f_on_change(this);
}
