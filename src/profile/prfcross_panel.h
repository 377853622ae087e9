// The crossing-layer panel of the profile dialog: a check list of the layers
// whose crossings with the section line are drawn, and below it the output
// shapefile of the layer whose row is selected and checked.
//
// The panel keeps a working list with one item per layer that has ever been
// current, so that a name given to a layer survives moves between rows and
// unchecking and checking again. At validation the checked layers are copied,
// with their names, into the parameter set.
#ifndef KO_PROFILE_PRFCROSS_PANEL_H
#define KO_PROFILE_PRFCROSS_PANEL_H

#include <memory>

#include <vcl.h>

#include "controls/arcgis_layers_check_list_box.h"
#include "controls/arcgis_shp_fn_panel.h"

class Tko_arcgis_ptr_feature_layer;
class Tko_selvor_cross_params;
class Tko_selvor_crosses_params;

// The codes that name the subfolders of default crossing files, in the order
// in which a dataset name is compared with them.
extern const char* const cross_layer_codes[22];

class Tko_arcmap_prfcross_panel : public TPanel {
public:
    explicit Tko_arcmap_prfcross_panel(TComponent* Owner);
    ~Tko_arcmap_prfcross_panel() override;

    Tko_arcgis_layers_check_list_box* f_layers_list = nullptr;
    TPanel* f_bottom_panel = nullptr;
    // Visible exactly while there is a current item.
    TPanel* f_file_holder_panel = nullptr;
    Tko_arcgis_shp_fn_panel* f_file_panel = nullptr;
    std::unique_ptr<Tko_arcgis_ptr_feature_layer> f_feature_layer;
    // Folder of the default file names; the dialog writes it directly.
    String f_base_folder;
    // Working list, in the order in which each layer first became current.
    std::unique_ptr<Tko_selvor_crosses_params> f_items;
    // An item of f_items, or null.
    Tko_selvor_cross_params* f_current_item = nullptr;

    // Called by the owner after it has set the parent.
    void create_controls();
    void set_captions();
    // Each refills the list (every row unchecked) and updates the current item.
    void set_map(Esricarto_tlb::IMap* map);
    void set_layer_filter(TGUID filter);
    void set_geometry_types(Tko_arcgis_geometry_types types);
    // The checked layers in list order, each with its working item's name
    // (empty when the layer has never been current).
    void fill_crosses_params(Tko_selvor_crosses_params* target);

    void on_layers_change(TObject* Sender);
    void on_file_change(TObject* Sender);

    void update_current_item();
    void show_current_file_name();
    Tko_selvor_cross_params* find_item(Esricarto_tlb::IFeatureLayer* layer);
    Tko_selvor_cross_params* find_or_add_item(Esricarto_tlb::IFeatureLayer* layer);
    // base folder + code + "\" + name + ".shp" when the name is longer than
    // four characters and begins with a layer code (ASCII case ignored);
    // otherwise base folder + name + ".shp".
    String default_cross_file_name(const String& dataset_name);
};

#endif
