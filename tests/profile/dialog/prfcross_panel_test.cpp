// The crossing-layer panel: default names from dataset names, the working
// list that keeps a layer's name while the user moves between rows, and the
// checked layers handed to the parameter set in list order.
#include <shapefil.h>

#include "arcgis/arcgis_ptr_feature_layer.h"
#include "dialog_test_support.h"
#include "profile/prfcross_panel.h"
#include "profile/selvor_params.h"

using namespace dialog_test;
using namespace Esricarto_tlb;

TEST(PrfcrossPanel, DefaultNamesFromDatasetNames) {
    Tko_arcmap_prfcross_panel panel(nullptr);
    EXPECT_EQ(panel.f_base_folder, "c:\\vidudo\\");
    const struct {
        const char* dataset;
        const char* file;
    } cases[] = {
        {"BASEMAP", "c:\\vidudo\\BASE\\BASEMAP.shp"},
        // The code as the table spells it, the name unchanged.
        {"basement", "c:\\vidudo\\BASE\\basement.shp"},
        {"MFA2x", "c:\\vidudo\\MFA2\\MFA2x.shp"},
        {"dnet_roads", "c:\\vidudo\\DNET\\dnet_roads.shp"},
        // Four characters are not enough.
        {"BASE", "c:\\vidudo\\BASE.shp"},
        {"faults", "c:\\vidudo\\faults.shp"},
        // Cyrillic letters are not folded onto codes.
        {"ВАSЕmap", "c:\\vidudo\\ВАSЕmap.shp"},
        {" BASEMAP", "c:\\vidudo\\ BASEMAP.shp"},
        {"", "c:\\vidudo\\.shp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panel.default_cross_file_name(c.dataset), c.file) << c.dataset;
    // Every code names its subfolder, whatever the case of the name.
    const char* const codes[] = {"BASE", "OVER", "RMET", "ALTR", "TECT", "STRC", "ISLN", "VOLC",
                                 "TECH", "BEDD", "ROBS", "OOBS", "STRA", "PETR", "DRUD", "DPLC",
                                 "PANN", "CHEM", "PHYS", "MFA2", "SECT", "DNET"};
    for (const char* code : codes) {
        const std::string name = LowerCase(code) + "_1";
        EXPECT_EQ(panel.default_cross_file_name(name),
                  "c:\\vidudo\\" + std::string(code) + "\\" + name + ".shp");
    }
    panel.f_base_folder = "D:\\geo\\geols1\\";
    EXPECT_EQ(panel.default_cross_file_name("STRA_units"), "D:\\geo\\geols1\\STRA\\STRA_units.shp");
}

namespace {

feature square(double x, const std::string& name) {
    return feature{{{x, 0, x, 1, x + 1, 1, x + 1, 0, x, 0}}, {name}};
}

// A shown form with a polygon crossing panel on a map of three polygon
// layers and one line layer, as the dialog sets it up.
class OnMap : public ::testing::Test {
protected:
    void SetUp() override {
        s.add_layer("STRA_units", SHPT_POLYGON, name_field, {square(0, "a")});
        s.add_layer("zones", SHPT_POLYGON, name_field, {square(2, "b")});
        s.add_layer("PETR_bodies", SHPT_POLYGON, name_field, {square(4, "c")});
        s.add_layer("faults", SHPT_ARC, name_field, {line({0, 0, 9, 9}, "d")});
        s.open();
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 500, 300);
        form->Show();
        panel = new Tko_arcmap_prfcross_panel(form);
        panel->Parent = form;
        panel->Align = alClient;
        panel->create_controls();
        panel->set_layer_filter(IID_IFeatureLayer);
        panel->set_geometry_types(Tko_arcgis_geometry_types{Esrigeometry_tlb::esriGeometryPolygon});
        panel->set_captions();
        TComInterface<IMap> map;
        s.document()->get_FocusMap(&map);
        panel->set_map(map);
    }
    void TearDown() override { delete form; }

    // The name the file picker shows, and whether the user can see it.
    std::string shown() const { return panel->f_file_panel->f_file_name; }
    bool file_area_shown() const { return ko_vcl::can_reach(panel->f_file_panel); }

    scene s;
    TForm* form = nullptr;
    Tko_arcmap_prfcross_panel* panel = nullptr;
};

} // namespace

TEST_F(OnMap, OnlyTheSelectedAndCheckedRowIsCurrent) {
    EXPECT_EQ(String(panel->f_layers_list->f_caption_panel->Caption), "Список слоёв");
    EXPECT_EQ(panel->f_layers_list->item_count(), 3);
    EXPECT_EQ(row_of(panel, "faults"), -1);
    EXPECT_EQ(panel->f_current_item, nullptr);
    EXPECT_FALSE(file_area_shown());

    ASSERT_TRUE(select_row(panel, "zones"));
    EXPECT_EQ(panel->f_current_item, nullptr);
    EXPECT_FALSE(file_area_shown());

    ASSERT_TRUE(check_row(panel, "zones"));
    ASSERT_NE(panel->f_current_item, nullptr);
    EXPECT_TRUE(file_area_shown());
    EXPECT_EQ(shown(), "c:\\vidudo\\zones.shp");
    EXPECT_EQ(panel->f_current_item->file_name(), "c:\\vidudo\\zones.shp");

    // Unchecking hides the file area; the item stays in the working list.
    ASSERT_TRUE(check_row(panel, "zones"));
    EXPECT_EQ(panel->f_current_item, nullptr);
    EXPECT_FALSE(file_area_shown());
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(panel->f_items->count(), 1u);
}

TEST_F(OnMap, APickedNameSurvivesMovesBetweenRows) {
    ASSERT_TRUE(check_row(panel, "STRA_units"));
    EXPECT_EQ(shown(), "c:\\vidudo\\STRA\\STRA_units.shp");
    ASSERT_TRUE(pick_file(panel->f_file_panel->f_browse_button, "D:\\out\\units"));
    EXPECT_EQ(panel->f_current_item->file_name(), "D:\\out\\units.shp");

    ASSERT_TRUE(check_row(panel, "PETR_bodies"));
    EXPECT_EQ(shown(), "c:\\vidudo\\PETR\\PETR_bodies.shp");
    ASSERT_TRUE(select_row(panel, "STRA_units"));
    EXPECT_EQ(shown(), "D:\\out\\units.shp");
    // Unchecked and checked again: the same name comes back.
    ASSERT_TRUE(check_row(panel, "STRA_units"));
    ASSERT_TRUE(check_row(panel, "STRA_units"));
    EXPECT_EQ(shown(), "D:\\out\\units.shp");
    EXPECT_EQ(panel->f_items->count(), 2u);

    // A new base folder names only layers that become current afterwards.
    panel->f_base_folder = "D:\\geo\\geols1\\";
    ASSERT_TRUE(select_row(panel, "PETR_bodies"));
    EXPECT_EQ(shown(), "c:\\vidudo\\PETR\\PETR_bodies.shp");
    ASSERT_TRUE(check_row(panel, "zones"));
    EXPECT_EQ(shown(), "D:\\geo\\geols1\\zones.shp");
}

TEST_F(OnMap, CheckedLayersReachTheParametersInListOrder) {
    Tko_selvor_crosses_params target;
    target.add_new()->set_file_name("old");
    panel->fill_crosses_params(&target);
    EXPECT_EQ(target.count(), 0u);

    // PETR_bodies becomes current first, STRA_units second; zones is checked
    // from code and never becomes current.
    ASSERT_TRUE(check_row(panel, "PETR_bodies"));
    ASSERT_TRUE(check_row(panel, "STRA_units"));
    panel->f_layers_list->f_check_list_box->Checked[row_of(panel, "zones")] = true;
    panel->fill_crosses_params(&target);
    ASSERT_EQ(target.count(), 3u);
    const char* expected[] = {"c:\\vidudo\\STRA\\STRA_units.shp", "",
                              "c:\\vidudo\\PETR\\PETR_bodies.shp"};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(target.item(i)->file_name(), expected[i]) << i;
        TComInterface<ILayer> listed = panel->f_layers_list->layer_at(static_cast<int>(i));
        EXPECT_EQ(identity(target.item(i)->layer()), identity(listed)) << i;
    }
    // The parameter set holds copies: a later pick leaves them alone.
    ASSERT_TRUE(pick_file(panel->f_file_panel->f_browse_button, "D:\\x.shp"));
    EXPECT_EQ(target.item(0)->file_name(), "c:\\vidudo\\STRA\\STRA_units.shp");
}

TEST_F(OnMap, ANewMapLeavesNoCurrentItem) {
    ASSERT_TRUE(check_row(panel, "zones"));
    ASSERT_NE(panel->f_current_item, nullptr);
    panel->set_map(nullptr);
    EXPECT_EQ(panel->f_current_item, nullptr);
    EXPECT_EQ(panel->f_layers_list->item_count(), 0);
    EXPECT_FALSE(file_area_shown());
    EXPECT_EQ(panel->f_items->count(), 1u);
}
