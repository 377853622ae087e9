// The profile dialog's start-up: pickers filled from the focus map, default
// layers and fields by dataset name, the section folder derived from the
// section layer's workspace and the output names under it, and the change
// handlers that keep them up to date.
#include <shapefil.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "controls/arcgis_layer_field_panel.h"
#include "controls/arcgis_layer_object_panel.h"
#include "controls/arcgis_shp_fn_panel.h"
#include "controls/vcl_path.h"
#include "controls/vcl_scale_panel.h"
#include "dialog_test_support.h"
#include "ko_host_standin.h"
#include "profile/prfcross_panel.h"
#include "profile/selvor_params.h"
#include "support/dispatch_members.h"

using namespace dialog_test;
using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;

namespace {

std::string chosen_layer(TComInterface<ILayer> layer) {
    return layer ? layer_name(layer) : "<none>";
}

// -1 stands for both a null feature and a failed get_OID, so two missing objects compare equal.
LONG oid(IFeature* feature) {
    LONG id = -1;
    if (feature)
        feature->get_OID(&id);
    return id;
}

} // namespace

TEST(SelvorFormDefaults, StartUpOnTheSample) {
    sample_copy sample;
    const std::string folder = sample.geols1();
    run_dialog(sample.application(), [&](Tko_selvor_form& form) {
        EXPECT_EQ(form.f_page_control->ActivePage.get(), form.f_sect_tab_sheet);
        EXPECT_EQ(String(form.f_relief_scale_panel->f_x_scale_panel->f_code_combo_box->Text),
                  "1 : 200 000");
        EXPECT_EQ(String(form.f_relief_scale_panel->f_y_scale_panel->f_code_combo_box->Text),
                  "1 : 50 000");
        EXPECT_EQ(chosen_layer(form.f_sect_panel->selected_layer()), "Линии разрезов");
        ASSERT_GT(form.f_sect_panel->object_count(), 0);
        // The first object is the one selected by default; the objects are compared by OID rather
        // than by pointer.
        EXPECT_EQ(oid(form.f_sect_panel->selected_object()), oid(form.f_sect_panel->object_at(0)));
        EXPECT_EQ(form.f_sect_path_panel->path(), folder);
        EXPECT_EQ(String(form.f_sect_path_panel->f_edit->Text), folder);

        EXPECT_EQ(chosen_layer(form.f_relief_panel->selected_layer()), "Рельеф");
        EXPECT_EQ(form.f_relief_panel->field_name(), "ABS");
        EXPECT_EQ(chosen_layer(form.f_grav_panel->selected_layer()), "Гравиметрия");
        EXPECT_EQ(form.f_grav_panel->field_name(), "Z");
        EXPECT_EQ(chosen_layer(form.f_magn_panel->selected_layer()), "Магнитометрия");
        EXPECT_EQ(form.f_magn_panel->field_name(), "Z");

        // Each output name is the derived folder plus a fixed subfolder and file name.
        EXPECT_EQ(form.f_relief_file_panel->f_file_name, folder + "\\ramr\\ramrl.shp");
        EXPECT_EQ(form.f_grav_file_panel->f_file_name, folder + "\\gfys\\gravl.shp");
        EXPECT_EQ(form.f_magn_file_panel->f_file_name, folder + "\\gfys\\magnl.shp");
        EXPECT_TRUE(form.f_grav_file_panel->Visible);
        EXPECT_TRUE(form.f_magn_file_panel->Visible);
        // The trailing "\" lets default_cross_file_name append a code subfolder or a file name
        // directly.
        EXPECT_EQ(form.f_pgn_panel->f_base_folder, folder + "\\");
        EXPECT_EQ(form.f_pln_panel->f_base_folder, folder + "\\");

        // The crossing tabs list the polygon and the line layers, none checked.
        EXPECT_EQ(form.f_pgn_panel->f_layers_list->item_count(), 3);
        EXPECT_EQ(form.f_pln_panel->f_layers_list->item_count(), 7);
        EXPECT_EQ(form.f_pln_panel->f_current_item, nullptr);
    });
    // The derived folder is only a name: nothing was made on disk.
    EXPECT_FALSE(std::filesystem::exists(sample.path("geols1")));
}

TEST(SelvorFormDefaults, TheSectionPanelFlashesAndZoomsOnTheApplicationsDisplay) {
    sample_copy sample;
    // The no-op handler keeps the flash from waiting; the returned previous handler is restored
    // after the dialog.
    ko_win::sleep_handler previous = ko_win::set_sleep_handler([](DWORD) {});
    TComInterface<IMap> map;
    {
        TComInterface<Esriframework_tlb::IDocument> document;
        sample.application()->get_Document(&document);
        TComInterface<Esriarcmapui_tlb::IMxDocument>(document.get())->get_FocusMap(&map);
    }
    TComInterface<Esrigeometry_tlb::IEnvelope> before;
    // The map's extent before the dialog, compared with the extent after the zoom.
    TComInterface<IActiveView>(map.get())->get_Extent(&before);
    run_dialog(sample.application(), [&](Tko_selvor_form& form) {
        Tko_arcgis_object_flash_panel* flash = form.f_sect_panel->f_flash_panel;
        ASSERT_TRUE(ko_vcl::click(flash->f_flash_button));
        int drawn = 0;
        for (const ko_host::drawing_call& call : ko_host::recorded_drawing(sample.application()))
            drawn += call.call == "DrawPolyline";
        EXPECT_EQ(drawn, 6);
        // No XOR shape left on screen means every flash drawing was drawn again to erase it.
        EXPECT_EQ(ko_host::xor_shapes_on_screen(sample.application()), 0);
        ASSERT_TRUE(ko_vcl::click(flash->f_zoom_button));
    });
    ko_win::set_sleep_handler(previous);
    TComInterface<Esrigeometry_tlb::IEnvelope> after;
    TComInterface<IActiveView>(map.get())->get_Extent(&after);
    double before_width = 0, after_width = 0;
    before->get_Width(&before_width);
    after->get_Width(&after_width);
    // Zooming to the section object narrows the view, so the visible width shrinks.
    EXPECT_LT(after_width, before_width);
}

namespace {

// A document of hand-made line layers, each named as its shapefile.
class Fixture : public ::testing::Test {
protected:
    void add(const std::string& name, const std::vector<field>& fields = name_field,
             const std::vector<feature>& features = {line({0, 0, 10, 0}, "1")}) {
        s.add_layer(name, SHPT_ARC, fields, features);
    }
    scene s;
};

} // namespace

TEST_F(Fixture, DefaultLayersByTrimmedDatasetNameTheFirstOfTwo) {
    add("other");
    // Trimmed and case-folded, this name is "sectl", and it comes before the next layer, so it is
    // the one chosen.
    add("SECTL ");
    add("sectl");
    // Matched case-insensitively as the relief layer; "ABS" is its value field.
    add("PhysL", {{"ABS", 'N'}, {"alt", 'N'}});
    add("GRAVL", {{"z", 'N'}});
    // A name with a suffix does not match, so no magnetic layer is chosen.
    add("magnl_old", {{"Z", 'N'}});
    s.open();
    run_dialog(s.application(), [&](Tko_selvor_form& form) {
        EXPECT_EQ(chosen_layer(form.f_sect_panel->selected_layer()), "SECTL ");
        EXPECT_EQ(chosen_layer(form.f_relief_panel->selected_layer()), "PhysL");
        EXPECT_EQ(form.f_relief_panel->field_name(), "ABS");
        // A listed field of another letter case keeps the default's spelling.
        EXPECT_EQ(chosen_layer(form.f_grav_panel->selected_layer()), "GRAVL");
        EXPECT_EQ(form.f_grav_panel->field_name(), "Z");
        EXPECT_TRUE(form.f_grav_file_panel->Visible);
        // No "magnl": nothing chosen, the file picker stays hidden.
        EXPECT_EQ(chosen_layer(form.f_magn_panel->selected_layer()), "<none>");
        EXPECT_FALSE(form.f_magn_file_panel->Visible);

        // The user hides and shows the gravity file picker by the layer.
        ASSERT_TRUE(pick_layer(form.f_grav_panel, "Не выбран"));
        EXPECT_FALSE(form.f_grav_file_panel->Visible);
        // Any chosen layer shows the file picker, even one with a section-layer name.
        ASSERT_TRUE(pick_layer(form.f_magn_panel, "sectl"));
        EXPECT_TRUE(form.f_magn_file_panel->Visible);
    });
}

TEST_F(Fixture, ASectionLayerWithoutObjectsGivesNoFolder) {
    // A section layer with no features gives no selected object, so no folder or output name is
    // derived.
    add("sectl", name_field, {});
    s.open();
    run_dialog(s.application(), [&](Tko_selvor_form& form) {
        EXPECT_EQ(chosen_layer(form.f_sect_panel->selected_layer()), "sectl");
        EXPECT_EQ(form.f_sect_panel->object_count(), 0);
        EXPECT_FALSE(form.f_sect_panel->selected_object());
        EXPECT_EQ(form.f_sect_path_panel->path(), "");
        EXPECT_EQ(form.f_relief_file_panel->f_file_name, "");
        // The crossing panels keep their own initial base folder when no folder is derived.
        EXPECT_EQ(form.f_pln_panel->f_base_folder, "c:\\vidudo\\");
    });
}

// Without a "sectl" layer no folder is derived at start; the user's pick of
// a section layer derives it from that layer's workspace.
TEST_F(Fixture, TheUsersSectionLayerGivesTheFolder) {
    add("sections");
    s.open();
    // The scene's layers lie in <temp>/in: the folder is the temporary
    // folder's parent with "geols1".
    std::string folder =
        (std::filesystem::path(s.in("x")).parent_path().parent_path().parent_path() / "geols1")
            .string();
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    run_dialog(s.application(), [&](Tko_selvor_form& form) {
        EXPECT_EQ(form.f_sect_path_panel->path(), "");
        ASSERT_TRUE(show_tab_of(form.f_sect_panel));
        ASSERT_TRUE(ko_vcl::pick(form.f_sect_panel->f_layers_combo_box->f_combo_box, "sections"));
        EXPECT_EQ(form.f_sect_path_panel->path(), folder);
        EXPECT_EQ(form.f_relief_file_panel->f_file_name, folder + "\\ramr\\ramrl.shp");
        EXPECT_EQ(form.f_grav_file_panel->f_file_name, folder + "\\gfys\\gravl.shp");
        EXPECT_EQ(form.f_pln_panel->f_base_folder, folder + "\\");
    });
}

TEST(SelvorFormDefaults, SectionFolderFromAWorkspacePath) {
    // The last two components of the workspace are replaced by "geols1" and "/" becomes "\". A
    // trailing separator counts as an empty last component. A path that is too short gives "", and
    // a UNC path keeps its server and share.
    const struct {
        const char* workspace;
        const char* folder;
    } cases[] = {
        {"D:\\geo\\area1\\shape", "D:\\geo\\geols1"},
        {"D:\\geo\\area1\\shape\\", "D:\\geo\\area1\\geols1"},
        {"D:/geo/area1/shape", "D:\\geo\\geols1"},
        {"D:\\data", ""},
        {"\\\\srv\\share\\x\\y", "\\\\srv\\share\\geols1"},
        {"/home/u/area1/shape", "\\home\\u\\geols1"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(default_section_folder(c.workspace), c.folder) << c.workspace;
}

namespace {

// The current folder for the lifetime of the object.
class current_folder {
public:
    // The old current folder is saved before the change and restored by the destructor.
    explicit current_folder(const std::string& folder) : f_old(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~current_folder() { std::filesystem::current_path(f_old); }

private:
    std::filesystem::path f_old;
};

// A document whose one layer "sectl" is the shapefile at that path, given
// as the host keeps it: relative to the current folder.
TComInterface<Esriframework_tlb::IApplication> section_document(const std::string& shp) {
    std::string native = shp;
    for (char& c : native)
        if (c == '\\')
            c = '/';
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    // write_shapefile takes the path without ".shp", e.g. "D:/geo/area1/shape/sectl". On this
    // system such a path has no root and is created under the current folder.
    write_shapefile(native.substr(0, native.size() - 4), SHPT_ARC, name_field,
                    {line({0, 0, 10, 0}, "1")});
    // The document keeps the path in its Windows spelling, as given.
    const nlohmann::json layer = {{"type", "feature"}, {"name", "sectl"}, {"shapefile", shp}};
    const nlohmann::json map = {
        {"name", "m"}, {"spatial_reference", nullptr}, {"layers", nlohmann::json::array({layer})}};
    const nlohmann::json document = {
        {"format", "ko-host-document"}, {"version", 1}, {"maps", nlohmann::json::array({map})}};
    return ko_host::load_document(document.dump(), "", "document.json");
}

} // namespace

TEST(SelvorFormDefaults, WorkspacesOfThisMachine) {
    temp_folder root;
    std::filesystem::create_directories(root.path("/elsewhere"));
    // Makes the drive-letter paths of the cases resolve inside the temporary folder.
    current_folder here(root.path());
    const struct {
        const char* shapefile;
        const char* folder;
        bool moved_away; // the current folder changes after the document opened
    } cases[] = {
        {"D:\\geo\\area1\\shape\\sectl.shp", "D:\\geo\\geols1", false},
        {"D:\\data\\sectl.shp", "", false},
        {"E:\\geo\\area1\\shape\\sectl.shp", "", true},
    };
    for (const auto& c : cases) {
        TComInterface<Esriframework_tlb::IApplication> app = section_document(c.shapefile);
        // Held per iteration, so the current folder goes back to root before the next case's
        // document is made.
        std::unique_ptr<current_folder> away;
        if (c.moved_away)
            away.reset(new current_folder(root.path("/elsewhere")));
        run_dialog(app, [&](Tko_selvor_form& form) {
            ASSERT_TRUE(form.f_sect_panel->selected_object()) << c.shapefile;
            EXPECT_EQ(form.f_sect_path_panel->path(), c.folder) << c.shapefile;
            // *c.folder is false for an empty C string, so an empty folder expects an empty relief
            // name.
            const std::string relief = *c.folder ? c.folder + std::string("\\ramr\\ramrl.shp") : "";
            EXPECT_EQ(form.f_relief_file_panel->f_file_name, relief) << c.shapefile;
        });
    }
}

TEST(SelvorFormDefaults, AFolderOnceSetStaysUntilTheUserPicksOne) {
    sample_copy sample;
    const std::string folder = sample.geols1();
    const std::string picked = sample.path("area1");
    int pickers = 0;
    // Any form other than the folder picker fails the test. The picker is moved to the picked
    // folder and confirmed.
    auto confirm_folder = [&](TCustomForm* form) {
        auto* picker = dynamic_cast<Tko_vcl_path_form*>(form);
        ASSERT_NE(picker, nullptr);
        ++pickers;
        ASSERT_TRUE(ko_vcl::open_folder(picker->f_directory_list_box, picked));
        ASSERT_TRUE(ko_vcl::click(picker->f_apply_button));
    };
    run_dialog(
        sample.application(),
        [&](Tko_selvor_form& form) {
            ASSERT_TRUE(check_row(form.f_pln_panel, "Разломы"));
            const std::string faults = form.f_pln_panel->f_current_item->file_name();
            // The dataset name begins with the TECT code, so the default name goes into the TECT
            // subfolder.
            EXPECT_EQ(faults, folder + "\\TECT\\TECT_faults.shp");
            ASSERT_TRUE(pick_file(form.f_relief_file_panel->f_browse_button, "D:\\r.shp"));
            // Another section object: the folder and the names stay.
            ASSERT_TRUE(show_tab_of(form.f_sect_panel));
            ASSERT_TRUE(ko_vcl::pick(form.f_sect_panel->f_objects_combo_box->f_combo_box, 2));
            EXPECT_EQ(form.f_sect_path_panel->path(), folder);
            EXPECT_EQ(form.f_relief_file_panel->f_file_name, "D:\\r.shp");

            // A folder picked with the button resets the names, every time.
            for (int time = 0; time < 2; ++time) {
                ASSERT_TRUE(show_tab_of(form.f_sect_path_panel));
                ASSERT_TRUE(ko_vcl::click(form.f_sect_path_panel->f_browse_button));
                const std::string f = form.f_sect_path_panel->path();
                EXPECT_TRUE(DirectoryExists(f)) << f;
                EXPECT_EQ(form.f_relief_file_panel->f_file_name, f + "\\ramr\\ramrl.shp");
                EXPECT_EQ(form.f_magn_file_panel->f_file_name, f + "\\gfys\\magnl.shp");
                EXPECT_EQ(form.f_pgn_panel->f_base_folder, f + "\\");
                ASSERT_TRUE(pick_file(form.f_relief_file_panel->f_browse_button, "D:\\r.shp"));
            }
            // A crossing layer named before keeps its name.
            ASSERT_TRUE(select_row(form.f_pln_panel, "Разломы"));
            EXPECT_EQ(form.f_pln_panel->f_current_item->file_name(), faults);
        },
        confirm_folder);
    // One picker form per button click.
    EXPECT_EQ(pickers, 2);
}

TEST(SelvorFormDefaults, WithoutAnApplicationThePickersStayEmpty) {
    message_boxes boxes;
    run_dialog(nullptr, [&](Tko_selvor_form& form) {
        EXPECT_EQ(form.f_sect_panel->layer_count(), 0);
        EXPECT_EQ(form.f_relief_panel->layer_count(), 0);
        EXPECT_EQ(form.f_pgn_panel->f_layers_list->item_count(), 0);
        EXPECT_EQ(form.f_sect_path_panel->path(), "");
        // With no application, no section object can be chosen, and the validation is refused with
        // 10.
        EXPECT_EQ(form.validate_params(), 10);
        EXPECT_FALSE(form.f_params->document());
        EXPECT_EQ(form.f_params->new_map()->name(), "Профиль");
    });
    // Only the section box appears. Calling validate_params directly shows no general refusal box
    // of the kind the apply click shows.
    EXPECT_EQ(texts(boxes), std::vector<std::string>{"Не задана линия профиля."});
}

namespace {

// A document that is not a map document, or a map document whose focus map
// cannot be had.
class fake_document : public Esriframework_tlb::IDocument, public Esriarcmapui_tlb::IMxDocument {
public:
    explicit fake_document(bool map_document) : f_map_document(map_document) {}
    // IMxDocument is given only for a map document. Each successful query adds a reference, so the
    // caller's Release keeps the count balanced.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, Esriframework_tlb::IID_IDocument))
            *object = static_cast<Esriframework_tlb::IDocument*>(this);
        else if (f_map_document && IsEqualGUID(riid, Esriarcmapui_tlb::IID_IMxDocument))
            *object = static_cast<Esriarcmapui_tlb::IMxDocument*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // The count starts at 1 for the test's own reference and never deletes the object, which lives
    // on the stack. Back at 1 means every reference the dialog took was released.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++f_count; }
    ULONG STDMETHODCALLTYPE Release() override { return --f_count; }
    HRESULT STDMETHODCALLTYPE get_Title(BSTR*) override { return E_NOTIMPL; }
    // A map document that is asked for its focus map fails with E_FAIL.
    HRESULT STDMETHODCALLTYPE get_FocusMap(IMap**) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE get_PageLayout(IPageLayout**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ActiveView(IActiveView**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE putref_ActiveView(IActiveView*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateContents() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Maps(IMaps**) override { return E_NOTIMPL; }
    ULONG f_count = 1;

private:
    bool f_map_document;
};

// An application whose document and display calls fail (leaving their
// out-values as they were), or whose document is the given one.
class failing_application : public ko_test::dispatch_members<Esriframework_tlb::IApplication>,
                            public Esriarcmapui_tlb::IMxApplication {
public:
    explicit failing_application(Esriframework_tlb::IDocument* document) : f_document(document) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDispatch) ||
            IsEqualGUID(riid, Esriframework_tlb::IID_IApplication))
            *object = static_cast<Esriframework_tlb::IApplication*>(this);
        else if (IsEqualGUID(riid, Esriarcmapui_tlb::IID_IMxApplication))
            *object = static_cast<Esriarcmapui_tlb::IMxApplication*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++f_count; }
    ULONG STDMETHODCALLTYPE Release() override { return --f_count; }
    // Without a document the call fails and leaves *document untouched. Otherwise it hands out one
    // more reference.
    HRESULT STDMETHODCALLTYPE get_Document(Esriframework_tlb::IDocument** document) override {
        if (!f_document)
            return E_FAIL;
        *document = f_document;
        f_document->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Caption(BSTR*) override { return E_NOTIMPL; }
    // A display is never given, so the flash panel has no screen display to draw on.
    HRESULT STDMETHODCALLTYPE get_Display(Esriarcmapui_tlb::IAppDisplay**) override {
        return E_FAIL;
    }
    ULONG f_count = 1;

private:
    Esriframework_tlb::IDocument* f_document;
};

} // namespace

// An application that gives no map document, or no focus map, is treated as
// giving no focus map: nothing is read through what the host did not give,
// and without a map document a validation leaves the parameter set without
// a document.
TEST(SelvorFormDefaults, AnApplicationWithoutAFocusMap) {
    fake_document plain(false);
    fake_document without_map(true);
    const struct {
        const char* what;
        fake_document* document;
    } cases[] = {{"no document", nullptr},
                 {"a document that is not a map document", &plain},
                 {"a map document without a focus map", &without_map}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        failing_application app(c.document);
        message_boxes boxes;
        run_dialog(&app, [&](Tko_selvor_form& form) {
            EXPECT_EQ(form.f_sect_panel->layer_count(), 0);
            EXPECT_EQ(form.f_pln_panel->f_layers_list->item_count(), 0);
            // The failed get_Display leaves the flash panel without a screen display.
            EXPECT_FALSE(form.f_sect_panel->f_flash_panel->f_screen_display);
            EXPECT_EQ(form.validate_params(), 10);
            if (c.document != &without_map) {
                EXPECT_FALSE(form.f_params->document());
            }
        });
        EXPECT_EQ(texts(boxes), std::vector<std::string>{"Не задана линия профиля."});
        // Every reference the dialog took has been given back.
        EXPECT_EQ(app.f_count, 1u);
        if (c.document) {
            EXPECT_EQ(c.document->f_count, 1u);
        }
    }
}
