// A one-line panel for the name of one output shapefile: a caption, a
// read-only edit that shows the name and a "..." button that opens the save
// dialog. The name it holds is empty or a trimmed path ending in ".shp".
#ifndef KO_CONTROLS_ARCGIS_SHP_FN_PANEL_H
#define KO_CONTROLS_ARCGIS_SHP_FN_PANEL_H

#include <vcl.h>

// The name the panel holds for a text: trimmed, and a text that is not
// empty gets the extension ".shp" in place of its own (or appended).
String shapefile_output_name(const String& text);

class Tko_arcgis_shp_fn_panel : public TPanel {
public:
    // Builds the children at once: usable as soon as it has a parent.
    explicit Tko_arcgis_shp_fn_panel(TComponent* AOwner);
    ~Tko_arcgis_shp_fn_panel() override;

    TPanel* f_caption_panel = nullptr;
    TPanel* f_client_panel = nullptr;
    TEdit* f_edit = nullptr;
    TButton* f_browse_button = nullptr;
    // The current name; owners read it directly.
    String f_file_name;
    // Raised after the user confirmed a name in the save dialog, and only then.
    TNotifyEvent f_on_change;

    void set_caption(const String& text);
    // Stores and shows the name as apply_file_name does; raises no event.
    void set_file_name(const String& text);

    void create_controls();
    // Trimmed; a text that is not empty gets the extension ".shp" in place of
    // its own (or appended).
    void apply_file_name(const String& text);
    void on_browse_click(TObject* Sender);
    void do_change();
};

#endif
