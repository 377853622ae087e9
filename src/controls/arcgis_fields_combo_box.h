// The field picker: a caption and a drop-down list of the fields of one
// host field set that can serve as a value field (editable, not the
// geometry), "Не выбрано" first. It keeps the chosen field as a name, which
// survives a refill only when the list offers it.
#ifndef KO_CONTROLS_ARCGIS_FIELDS_COMBO_BOX_H
#define KO_CONTROLS_ARCGIS_FIELDS_COMBO_BOX_H

#include <vcl.h>
#include <windows.h>
#include <utilcls.h>

#include "esri_com/esrigeodatabase_tlb.h"

// Whether the picker offers the field as a value field: editable and not
// the geometry. A field whose properties the host does not give is not
// offered.
bool is_value_field(Esrigeodatabase_tlb::IField* field);

class Tko_arcgis_fields_combo_box : public TPanel {
public:
    // Builds the children at once.
    explicit Tko_arcgis_fields_combo_box(TComponent* AOwner);
    ~Tko_arcgis_fields_combo_box() override;

    TPanel* f_caption_panel = nullptr;
    TComboBox* f_combo_box = nullptr;
    TComInterface<Esrigeodatabase_tlb::IFields> f_fields;
    // The chosen field's name; empty: none. Owners read it directly.
    String f_field_name;
    // Raised after the user picked an item, and only then.
    TNotifyEvent f_on_change;

    void set_caption(const String& text);
    // Holds the field set (may be empty) and refills, also for the same set.
    void set_fields(Esrigeodatabase_tlb::IFields* fields);
    // Keeps the trimmed name and refills; the name stays only when it is
    // listed. Neither setter raises the event.
    void set_field_name(const String& text);

    void create_controls();
    void fill_fields();
    void on_combo_box_change(TObject* Sender);
    void do_change();

private:
    void add_listed_fields();
};

#endif
