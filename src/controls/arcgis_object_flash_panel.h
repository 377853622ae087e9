// Two buttons that show one feature in the host's map view: "Подсветить"
// makes it blink on the display with the XOR pen, "Сфокусировать" zooms the
// map to it. The feature is given by its class and object identifier.
#ifndef KO_CONTROLS_ARCGIS_OBJECT_FLASH_PANEL_H
#define KO_CONTROLS_ARCGIS_OBJECT_FLASH_PANEL_H

#include <vcl.h>
#include <windows.h>
#include <utilcls.h>

#include "esri_com/esricarto_tlb.h"
#include "esri_com/esridisplay_tlb.h"

class Tko_arcgis_object_flash_panel : public TPanel {
public:
    // Builds the buttons, sets their captions; both start disabled.
    explicit Tko_arcgis_object_flash_panel(TComponent* AOwner);
    ~Tko_arcgis_object_flash_panel() override;

    TButton* f_flash_button = nullptr;
    TButton* f_zoom_button = nullptr;
    TComInterface<Esrigeodatabase_tlb::IFeatureClass> f_feature_class;
    TComInterface<Esridisplay_tlb::IDisplay> f_screen_display;
    // The map to zoom, in whose spatial reference the shape is drawn.
    TComInterface<Esricarto_tlb::IMap> f_map;
    // -1: no feature.
    LONG f_object_id = -1;

    // Each holds or stores its argument (an empty one allowed), then updates
    // the buttons.
    void set_feature_class(Esrigeodatabase_tlb::IFeatureClass* feature_class);
    void set_screen_display(Esridisplay_tlb::IDisplay* display);
    void set_map(Esricarto_tlb::IMap* map);
    void set_object_id(LONG object_id);
    // Both buttons are enabled exactly when a class, an identifier of 0 or
    // more and a display are held; the map plays no part.
    void update_buttons();
    void set_captions();

    void create_controls();
    // Six times: wait 500 ms, draw the shape with the XOR pen; the feature
    // blinks three times and the screen is left as it was.
    void on_flash_click(TObject* Sender);
    // Zooms the held map to the feature through a feature bookmark.
    void on_zoom_click(TObject* Sender);

private:
    bool has_feature() const;
};

#endif
