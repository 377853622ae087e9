// The layer check list: its listing, and the states and events that follow
// the user's clicks and toggles.
#include "controls/arcgis_layers_check_list_box.h"

#include "arcgis_controls_support.h"

using namespace controls_test;
using namespace Esricarto_tlb;

namespace {

// Fixture that places a check list 150 high on the form and counts its change events through
// changes.
class CheckList : public layer_map {
protected:
    CheckList() : list(place(new Tko_arcgis_layers_check_list_box(form))) {
        list->Height = 150;
        list->f_on_change = changes.handler();
    }
    // Reads names through layer_at rather than the item strings. This checks the held layers, not
    // only what is shown.
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (int i = 0; i < list->item_count(); ++i)
            names.push_back(layer_name(list->layer_at(i)));
        return names;
    }
    Tko_arcgis_layers_check_list_box* list;
};

} // namespace

TEST_F(CheckList, ListsLikeThePickerWithoutALeadingItem) {
    EXPECT_EQ(0, list->item_count()) << "no map";
    // The caption panel is 26 high, and the check list fills the rest through client alignment.
    EXPECT_EQ(26, list->f_caption_panel->Height);
    EXPECT_EQ(alClient, list->f_check_list_box->Align);
    list->set_caption("Слои линий");
    EXPECT_EQ("Слои линий", String(list->f_caption_panel->Caption));

    list->set_layer_filter(IID_IFeatureLayer);
    list->set_geometry_types(geometry_types({4}));
    list->set_map(scene.map());
    // Two distinct layers share the name "areas". That is why both items appear and why the
    // pointers are compared below.
    EXPECT_EQ((std::vector<std::string>{"areas", "areas"}),
              items_of(list->f_check_list_box->Items));
    EXPECT_EQ((std::vector<std::string>{"areas", "areas"}), listed());
    EXPECT_NE(list->layer_at(0).get(), list->layer_at(1).get());
    list->set_geometry_types(geometry_types({3, 13}));
    EXPECT_EQ((std::vector<std::string>{"sectl", "rivers", "bare"}), listed());
    // A null map empties the list. None of the setters so far has raised the change event.
    list->set_map(nullptr);
    EXPECT_EQ(0, list->item_count());
    EXPECT_EQ(0, changes.count);
}

TEST_F(CheckList, ClicksAndTogglesRaiseTheEventAndEveryRefillResetsTheStates) {
    list->set_layer_filter(IID_IFeatureLayer);
    list->set_geometry_types(geometry_types({3, 13}));
    list->set_map(scene.map());
    ASSERT_EQ(3, list->item_count());

    // Toggling a row's check counts as a click, which selects the row, and then a toggle, which
    // checks it, so two events arrive.
    EXPECT_TRUE(ko_vcl::toggle_check(list->f_check_list_box, 1)); // a click, then the toggle
    EXPECT_EQ(2, changes.count);
    EXPECT_EQ(list, changes.sender);
    EXPECT_TRUE(list->is_checked(1));
    EXPECT_TRUE(list->is_selected(1));
    // Selecting row 2 moves the selection and raises one event. The space key then checks the
    // selected row and raises one more.
    EXPECT_TRUE(ko_vcl::select_row(list->f_check_list_box, 2));
    EXPECT_EQ(3, changes.count);
    EXPECT_TRUE(ko_vcl::toggle_selected_check(list->f_check_list_box)); // the space key
    EXPECT_EQ(4, changes.count);
    EXPECT_FALSE(list->is_selected(1));
    EXPECT_TRUE(list->is_selected(2));
    EXPECT_TRUE(list->is_checked(1));
    EXPECT_TRUE(list->is_checked(2));
    EXPECT_FALSE(list->is_checked(0));
    EXPECT_TRUE(ko_vcl::toggle_check(list->f_check_list_box, 1));
    EXPECT_FALSE(list->is_checked(1));

    // Each refilling setter clears checks and selection, without an event.
    for (int setter = 0; setter < 3; ++setter) {
        // Each pass first checks row 0 so the clearing is visible. The setter receives the same
        // map, filter or set again, so the row count stays 3.
        ko_vcl::toggle_check(list->f_check_list_box, 0);
        ASSERT_TRUE(list->is_checked(0));
        int before = changes.count;
        if (setter == 0)
            list->set_map(scene.map());
        else if (setter == 1)
            list->set_layer_filter(IID_IFeatureLayer);
        else
            list->set_geometry_types(geometry_types({3, 13}));
        ASSERT_EQ(3, list->item_count());
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(list->is_checked(i)) << setter;
            EXPECT_FALSE(list->is_selected(i)) << setter;
        }
        EXPECT_EQ(before, changes.count);
    }
}
