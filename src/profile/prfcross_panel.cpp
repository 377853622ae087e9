/*
 * Keeps one working item per layer that has been current, holding that layer's output file name.
 * Selection and check changes in the layer list pick the current item and give it a default name
 * when it has none; edits in the file panel write back into it. fill_crosses_params then copies
 * the checked rows, with their working names, into a parameter set. create_controls must run
 * before set_map, set_layer_filter, set_geometry_types or the events, since they all use
 * f_layers_list, which stays null until then.
 */
#include "profile/prfcross_panel.h"

#include "arcgis/arcgis_ptr_feature_layer.h"
#include "profile/selvor_params.h"

using namespace Esricarto_tlb;

const char* const cross_layer_codes[22] = {
    "BASE", "OVER", "RMET", "ALTR", "TECT", "STRC", "ISLN", "VOLC", "TECH", "BEDD", "ROBS",
    "OOBS", "STRA", "PETR", "DRUD", "DPLC", "PANN", "CHEM", "PHYS", "MFA2", "SECT", "DNET"};

Tko_arcmap_prfcross_panel::Tko_arcmap_prfcross_panel(TComponent* Owner)
    : TPanel(Owner), f_feature_layer(std::make_unique<Tko_arcgis_ptr_feature_layer>()),
      f_base_folder("c:\\vidudo\\"), f_items(std::make_unique<Tko_selvor_crosses_params>()) {
    Height = 26;
    AlignWithMargins = true;
    BevelOuter = bvNone;
}

// The holder goes before the working list, and both before the base folder
// and the child controls.
Tko_arcmap_prfcross_panel::~Tko_arcmap_prfcross_panel() {
    f_feature_layer.reset();
    f_items.reset();
}

void Tko_arcmap_prfcross_panel::create_controls() {
    f_bottom_panel = new TPanel(this);
    f_bottom_panel->Parent = this;
    f_bottom_panel->BevelOuter = bvNone;
    f_bottom_panel->Height = 70;
    f_bottom_panel->Align = alBottom;
    // The file panel sits inside this holder, so hiding the holder hides the file panel while the
    // bottom panel keeps its 70 pixels.
    f_file_holder_panel = new TPanel(this);
    f_file_holder_panel->Parent = f_bottom_panel;
    f_file_holder_panel->BevelOuter = bvNone;
    f_file_holder_panel->Align = alClient;
    f_file_panel = new Tko_arcgis_shp_fn_panel(this);
    f_file_panel->Parent = f_file_holder_panel;
    f_file_panel->Align = alBottom;
    f_file_panel->f_on_change = TNotifyEvent(this, &Tko_arcmap_prfcross_panel::on_file_change);
    f_layers_list = new Tko_arcgis_layers_check_list_box(this);
    f_layers_list->Parent = this;
    f_layers_list->Align = alClient;
    f_layers_list->f_on_change = TNotifyEvent(this, &Tko_arcmap_prfcross_panel::on_layers_change);
}

void Tko_arcmap_prfcross_panel::set_captions() {
    f_layers_list->set_caption("Список слоёв");
    f_file_panel->set_caption("Выходной файл");
}

void Tko_arcmap_prfcross_panel::set_map(IMap* map) {
    f_layers_list->set_map(map);
    update_current_item();
}

void Tko_arcmap_prfcross_panel::set_layer_filter(TGUID filter) {
    f_layers_list->set_layer_filter(filter);
    update_current_item();
}

void Tko_arcmap_prfcross_panel::set_geometry_types(Tko_arcgis_geometry_types types) {
    f_layers_list->set_geometry_types(types);
    update_current_item();
}

void Tko_arcmap_prfcross_panel::fill_crosses_params(Tko_selvor_crosses_params* target) {
    target->clear();
    // Rows that were never current get a fresh item here without entering f_items, so filling
    // never changes the working list.
    for (int i = 0; i < f_layers_list->item_count(); ++i) {
        if (!f_layers_list->is_checked(i))
            continue;
        Tko_selvor_cross_params* item = target->add_new();
        TComInterface<IFeatureLayer> layer(f_layers_list->layer_at(i));
        // Matching is by interface pointer identity, so a layer is found only when the list
        // returns the same IFeatureLayer pointer that the working item stores.
        if (Tko_selvor_cross_params* known = find_item(layer))
            item->assign(*known);
        else
            item->set_layer(layer);
    }
}

void Tko_arcmap_prfcross_panel::on_layers_change(TObject*) {
    update_current_item();
}

void Tko_arcmap_prfcross_panel::on_file_change(TObject*) {
    // With no current item the edited name is dropped; the holder is hidden in that case.
    if (f_current_item)
        f_current_item->set_file_name(f_file_panel->f_file_name);
}

// The current item is the working item of the selected and checked row; the
// list has single selection, so at most one row is both.
void Tko_arcmap_prfcross_panel::update_current_item() {
    TComInterface<ILayer> candidate;
    // The last row that is both selected and checked wins; when there is none, candidate stays
    // unbound.
    for (int i = 0; i < f_layers_list->item_count(); ++i)
        if (f_layers_list->is_selected(i) && f_layers_list->is_checked(i))
            candidate = f_layers_list->layer_at(i);
    // Cleared first so that an unchecked or unselected row leaves no stale current item.
    f_current_item = nullptr;
    if (candidate) {
        TComInterface<IFeatureLayer> layer(candidate.get());
        f_current_item = find_or_add_item(layer);
        // A name of fewer than 3 characters is no name: the default takes
        // its place. A name the user picked is kept.
        if (f_current_item->file_name().size() < 3) {
            f_feature_layer->set_interface(layer);
            const char* name = f_feature_layer->dataset_name();
            f_current_item->set_file_name(default_cross_file_name(name ? name : ""));
        }
    }
    show_current_file_name();
    // find_or_add_item never returns null, so a bound candidate always means a current item
    // exists.
    f_file_holder_panel->Visible = candidate.IsBound();
}

void Tko_arcmap_prfcross_panel::show_current_file_name() {
    f_file_panel->set_file_name(f_current_item ? String(f_current_item->file_name()) : String());
}

Tko_selvor_cross_params* Tko_arcmap_prfcross_panel::find_item(IFeatureLayer* layer) {
    for (unsigned i = 0; i < f_items->count(); ++i)
        if (f_items->item(i)->layer().get() == layer)
            return f_items->item(i);
    return nullptr;
}

Tko_selvor_cross_params* Tko_arcmap_prfcross_panel::find_or_add_item(IFeatureLayer* layer) {
    // Adding at the end is what keeps f_items in the order of first becoming current.
    if (Tko_selvor_cross_params* item = find_item(layer))
        return item;
    Tko_selvor_cross_params* item = f_items->add_new();
    item->set_layer(layer);
    return item;
}

String Tko_arcmap_prfcross_panel::default_cross_file_name(const String& dataset_name) {
    // With the default base, "STRC_faults" gives "c:\vidudo\STRC\STRC_faults.shp", and "strc_x"
    // gives "c:\vidudo\STRC\strc_x.shp" because the table's spelling names the folder. "BASE",
    // only four characters long, gives "c:\vidudo\BASE.shp".
    if (dataset_name.size() > 4) {
        const String head = dataset_name.substr(0, 4);
        for (const char* code : cross_layer_codes)
            if (CompareText(head, code) == 0)
                return f_base_folder + code + "\\" + dataset_name + ".shp";
    }
    return f_base_folder + dataset_name + ".shp";
}
