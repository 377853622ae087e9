/*
 * Pairs a combo box with a vector of listed layers, offset by one for the leading item, and keeps
 * f_selected_layer as the single record of the choice. The constructor and every setter end in
 * fill_layers, which rebuilds both lists and then shows the chosen layer, or falls back to item 0
 * and clears the choice. Only on_combo_box_change, the user's pick, reads the item index back into
 * f_selected_layer and raises the event.
 */
#include "controls/arcgis_layers_combo_box.h"

#include "controls/arcgis_picker_parts.h"

using namespace Esricarto_tlb;

namespace {
const char* const no_layer_item = "Не выбран";
} // namespace

// The list is filled at once, so that a new picker already offers its first
// item and shows it chosen, as after any refill; with nothing held yet this
// asks the host nothing.
Tko_arcgis_layers_combo_box::Tko_arcgis_layers_combo_box(TComponent* AOwner)
    : TPanel(AOwner), f_layers(std::make_unique<Tko_arcgis_layers_vector>()) {
    Height = 26;
    AlignWithMargins = true;
    BevelOuter = bvNone;
    create_controls();
    fill_layers();
}

Tko_arcgis_layers_combo_box::~Tko_arcgis_layers_combo_box() {
    f_layers.reset();
    f_selected_layer = nullptr;
    f_map = nullptr;
}

void Tko_arcgis_layers_combo_box::create_controls() {
    f_caption_panel = new_caption_part(this, this);
    f_combo_box = new_pick_list(
        this, this, TNotifyEvent(this, &Tko_arcgis_layers_combo_box::on_combo_box_change));
}

void Tko_arcgis_layers_combo_box::set_caption(const String& text) {
    f_caption_panel->Caption = text;
}

void Tko_arcgis_layers_combo_box::set_map(IMap* map) {
    f_map = map;
    fill_layers();
}

void Tko_arcgis_layers_combo_box::set_layer_filter(TGUID filter) {
    f_layer_filter = filter;
    fill_layers();
}

void Tko_arcgis_layers_combo_box::set_geometry_types(Tko_arcgis_geometry_types geometry_types) {
    f_geometry_types = geometry_types;
    fill_layers();
}

void Tko_arcgis_layers_combo_box::set_selected_layer(ILayer* layer) {
    f_selected_layer = layer;
    fill_layers();
}

int Tko_arcgis_layers_combo_box::layer_count() const {
    return f_layers->size();
}

TComInterface<ILayer> Tko_arcgis_layers_combo_box::layer_at(int index) const {
    return f_layers->at(index);
}

void Tko_arcgis_layers_combo_box::fill_layers() {
    f_combo_box->Items->Clear();
    f_layers->clear();
    // The leading item goes in before any layer, which makes every layer item index one above its
    // vector entry.
    f_combo_box->Items->Add(no_layer_item);
    list_map_layers(f_map, f_layer_filter, f_geometry_types,
                    [this](ILayer* layer, const String& name) {
                        f_combo_box->Items->Add(name);
                        f_layers->push_back(layer);
                    });
    int index = -1;
    // If the chosen layer is B at vector entry 1, the combo shows item 2. A layer that is no
    // longer listed falls through to item 0.
    if (f_selected_layer && f_layers->find(f_selected_layer, index)) {
        f_combo_box->ItemIndex = index + 1;
        return;
    }
    f_combo_box->ItemIndex = 0;
    // This is cleared so the held layer never differs from what the list shows.
    f_selected_layer = nullptr;
}

void Tko_arcgis_layers_combo_box::on_combo_box_change(TObject* /*Sender*/) {
    int index = f_combo_box->ItemIndex;
    // Index -1 (no item) and index 0 (the leading item) both mean no layer. For items "leading, A,
    // B", index 2 gives entry 1, B.
    if (index < 1 || index > f_layers->size())
        f_selected_layer = nullptr;
    else
        f_selected_layer = f_layers->at(index - 1);
    do_change();
}

void Tko_arcgis_layers_combo_box::do_change() {
    if (f_on_change)
        f_on_change(this);
}
