/*
 * Builds a one-row panel for an output shapefile name and keeps the stored name and the edit in
 * step. Both set_file_name and the save dialog pass through apply_file_name, which normalizes the
 * text with shapefile_output_name before storing and showing it. Only a confirmed dialog goes on
 * to do_change, so the owner's f_on_change hears the user's choices and not names set from code.
 */
#include "controls/arcgis_shp_fn_panel.h"

#include "controls/arcgis_picker_parts.h"

#include <memory>

Tko_arcgis_shp_fn_panel::Tko_arcgis_shp_fn_panel(TComponent* AOwner) : TPanel(AOwner) {
    Height = 22;
    AlignWithMargins = true;
    BevelOuter = bvNone;
    create_controls();
}

Tko_arcgis_shp_fn_panel::~Tko_arcgis_shp_fn_panel() {}

void Tko_arcgis_shp_fn_panel::create_controls() {
    f_caption_panel = new_caption_part(this, this);
    f_client_panel = new TPanel(this);
    f_client_panel->Parent = this;
    f_client_panel->BevelOuter = bvNone;
    f_client_panel->Align = alClient;
    f_browse_button = new TButton(this);
    f_browse_button->Parent = f_client_panel;
    // The constructor has already set Height to 22 before create_controls runs, so the button is
    // 22 pixels wide.
    f_browse_button->Width = Height; // a square button
    f_browse_button->Align = alRight;
    f_browse_button->Caption = "...";
    f_edit = new TEdit(this);
    f_edit->Parent = f_client_panel;
    f_edit->Align = alClient;
    f_edit->ReadOnly = true;
    f_browse_button->OnClick = TNotifyEvent(this, &Tko_arcgis_shp_fn_panel::on_browse_click);
}

void Tko_arcgis_shp_fn_panel::set_caption(const String& text) {
    f_caption_panel->Caption = text;
}

void Tko_arcgis_shp_fn_panel::set_file_name(const String& text) {
    apply_file_name(text);
}

String shapefile_output_name(const String& text) {
    const String name = Trim(text);
    // For example, "  report.txt " is trimmed to "report.txt" and becomes "report.shp". A text of
    // only spaces trims to empty and is returned as is, so a bare ".shp" is never produced.
    return name.empty() ? name : ChangeFileExt(name, ".shp");
}

void Tko_arcgis_shp_fn_panel::apply_file_name(const String& text) {
    f_file_name = shapefile_output_name(text);
    f_edit->Text = f_file_name;
}

void Tko_arcgis_shp_fn_panel::on_browse_click(TObject* /*Sender*/) {
    std::unique_ptr<TSaveDialog> dialog(new TSaveDialog(this));
    // The dialog opens on the current name, so the user starts from what the panel already holds.
    dialog->FileName = f_file_name;
    dialog->Filter = "Файлы shape *.shp|*.shp";
    // Added to the dialog's existing options: the user is asked before an existing file is chosen,
    // a read-only file is refused, and hidden files are listed.
    dialog->Options = dialog->Options << ofOverwritePrompt << ofNoReadOnlyReturn
                                      << ofForceShowHidden;
    // Cancelling leaves the name unchanged and raises no event.
    if (!dialog->Execute())
        return;
    // The chosen name is normalized like any other, so a name typed without an extension still
    // ends in ".shp".
    apply_file_name(dialog->FileName);
    do_change();
}

void Tko_arcgis_shp_fn_panel::do_change() {
    if (f_on_change)
        f_on_change(this);
}
