// The shapefile-name panel: the names it keeps and its save dialog.
#include "controls/arcgis_shp_fn_panel.h"

#include "arcgis_controls_support.h"

using namespace controls_test;

namespace {

// Traced through the cases: "\t a.b.c \r\n" is trimmed to "a.b.c" and only its last extension is
// replaced, giving "a.b.shp". "a.SHP" comes out with the extension in lower case. A text of spaces
// only becomes an empty name.
struct name_case {
    const char* given;
    const char* kept;
};

// Texts given to the panel and the names it keeps.
const name_case name_cases[] = {
    {" dir.v1\\a.txt ", "dir.v1\\a.shp"}, // trimmed; a point in a folder is no extension
    {"a", "a.shp"},
    {"a.SHP", "a.shp"},
    {"c:\\out\\relief.shp", "c:\\out\\relief.shp"},
    {"\t a.b.c \r\n", "a.b.shp"},
    {"   ", ""},
    {"", ""},
};

class ShpFnPanel : public on_form {
protected:
    // The panel is placed before the handler is attached, so the counter sees only the events
    // raised by the tests themselves.
    ShpFnPanel() : panel(place(new Tko_arcgis_shp_fn_panel(form))) {
        panel->f_on_change = changes.handler();
    }
    Tko_arcgis_shp_fn_panel* panel;
    event_counter changes;
};

} // namespace

TEST_F(ShpFnPanel, Layout) {
    EXPECT_EQ(22, panel->Height);
    EXPECT_TRUE(panel->AlignWithMargins);
    EXPECT_EQ(bvNone, panel->BevelOuter);
    EXPECT_EQ(185, panel->f_caption_panel->Width);
    EXPECT_EQ(taLeftJustify, panel->f_caption_panel->Alignment);
    EXPECT_EQ(22, panel->f_browse_button->Width);
    EXPECT_EQ("...", String(panel->f_browse_button->Caption));
    EXPECT_TRUE(panel->f_edit->ReadOnly);
    // The edit is read-only, so typing is refused and the name can change only through the setter
    // or the dialog.
    EXPECT_FALSE(ko_vcl::type_text(panel->f_edit, "x.shp")) << "the user cannot type";
    panel->set_caption("Файл рельефа");
    EXPECT_EQ("Файл рельефа", String(panel->f_caption_panel->Caption));
}

// Each case starts from "old.shp", so an empty result shows that the setter clears an existing
// name rather than ignoring the call.
TEST_F(ShpFnPanel, TheSetterKeepsAShapefileNameOrNothingAndRaisesNoEvent) {
    for (const name_case& c : name_cases) {
        panel->set_file_name("old.shp");
        panel->set_file_name(c.given);
        EXPECT_EQ(c.kept, panel->f_file_name) << '"' << c.given << '"';
        EXPECT_EQ(c.kept, String(panel->f_edit->Text)) << '"' << c.given << '"';
    }
    EXPECT_EQ(0, changes.count);
}

// Only the literally empty text is skipped; "   " still passes through the dialog and yields an
// empty name. The dialog must open as a save dialog seeded with the current name, and the count is
// reset so each case must raise exactly one event.
TEST_F(ShpFnPanel, AConfirmedPickKeepsTheNameTheSameWayAndRaisesTheEventOnce) {
    for (const name_case& c : name_cases) {
        if (!*c.given)
            continue; // the dialog confirms no empty name
        panel->set_file_name("old.shp");
        changes.count = 0;
        ko_vcl::scoped_file_dialog_handler user([&](TOpenDialog* dialog, bool save) {
            EXPECT_TRUE(save);
            EXPECT_EQ("old.shp", dialog->FileName);
            dialog->FileName = c.given;
            return true;
        });
        EXPECT_TRUE(ko_vcl::click(panel->f_browse_button));
        EXPECT_EQ(c.kept, panel->f_file_name) << '"' << c.given << '"';
        EXPECT_EQ(c.kept, String(panel->f_edit->Text));
        EXPECT_EQ(1, changes.count) << '"' << c.given << '"';
        EXPECT_EQ(panel, changes.sender);
    }
}

// Confirming without changing the name still raises the event. The dialog is owned by the panel
// while it is open, yet no save dialog remains among the panel's components afterwards.
TEST_F(ShpFnPanel, TheSaveDialogOffersShapefilesAndAsksBeforeOverwriting) {
    panel->set_file_name("a.shp");
    ko_vcl::scoped_file_dialog_handler user([&](TOpenDialog* dialog, bool) {
        EXPECT_EQ("Файлы shape *.shp|*.shp", dialog->Filter);
        TOpenOptions options = dialog->Options;
        for (TOpenOption o : {ofHideReadOnly, ofEnableSizing, ofOverwritePrompt, ofNoReadOnlyReturn,
                              ofForceShowHidden})
            EXPECT_TRUE(options.Contains(o)) << o;
        EXPECT_EQ("", dialog->DefaultExt);
        EXPECT_EQ("", dialog->Title);
        EXPECT_EQ("", dialog->InitialDir);
        EXPECT_EQ(panel, dialog->Owner.get());
        return true; // the same name again
    });
    EXPECT_TRUE(ko_vcl::click(panel->f_browse_button));
    EXPECT_EQ("a.shp", panel->f_file_name);
    EXPECT_EQ(1, changes.count) << "raised also for the same name";
    EXPECT_EQ(nullptr, ko_vcl::find<TSaveDialog>(panel)) << "the dialog is freed";
}

// The handler writes a new name and then returns false. Neither the kept name nor the edit text
// may pick that name up, and no event is raised.
TEST_F(ShpFnPanel, ACancelChangesNothing) {
    panel->set_file_name("keep.shp");
    ko_vcl::scoped_file_dialog_handler user([](TOpenDialog* dialog, bool) {
        dialog->FileName = "other.shp";
        return false;
    });
    EXPECT_TRUE(ko_vcl::click(panel->f_browse_button));
    EXPECT_EQ("keep.shp", panel->f_file_name);
    EXPECT_EQ("keep.shp", String(panel->f_edit->Text));
    EXPECT_EQ(0, changes.count);
}
