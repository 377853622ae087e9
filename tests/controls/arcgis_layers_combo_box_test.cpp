// The layer picker on a host document with nested groups.
#include "controls/arcgis_layers_combo_box.h"

#include "arcgis_controls_support.h"

using namespace controls_test;
using namespace Esricarto_tlb;
using namespace Esrigeometry_tlb;

namespace {

using names = std::vector<std::string>;

// Fixture that makes pickers on demand, each wired to the shared changes counter, so one test can
// create several.
class LayerMap : public layer_map {
protected:
    Tko_arcgis_layers_combo_box* picker() {
        auto* p = place(new Tko_arcgis_layers_combo_box(form));
        p->f_on_change = changes.handler();
        return p;
    }
};

// Local shorthand for writing geometry sets in the case table.
Tko_arcgis_geometry_types types(std::initializer_list<int> codes) {
    return geometry_types(codes);
}

} // namespace

TEST_F(LayerMap, ListsTheLayersTheFilterAndTheGeometrySetAdmitInTheHostsOrder) {
    // Each row gives a filter and a geometry set, plus the layer names expected in order after the
    // no-choice item.
    struct listing_case {
        const char* what;
        TGUID filter;
        Tko_arcgis_geometry_types geometry_types;
        names listed;
    } cases[] = {
        {"every layer, groups before their layers",
         GUID_NULL,
         types({}),
         {"sectl", "G1", "areas", "G2", "wells", "rivers", "nodata", "areas", "bare"}},
        {"a geometry set without the feature-layer filter does nothing",
         GUID_NULL,
         types({4}),
         {"sectl", "G1", "areas", "G2", "wells", "rivers", "nodata", "areas", "bare"}},
        {"feature layers",
         IID_IFeatureLayer,
         types({}),
         {"sectl", "areas", "wells", "rivers", "nodata", "areas", "bare"}},
        {"polygons", IID_IFeatureLayer, types({4}), {"areas", "areas"}},
        {"lines", IID_IFeatureLayer, types({3, 13}), {"sectl", "rivers", "bare"}},
        {"points and polygons", IID_IFeatureLayer, types({1, 4}), {"areas", "wells", "areas"}},
        {"a type outside the set's range",
         IID_IFeatureLayer,
         types({23}),
         {"sectl", "areas", "wells", "rivers", "nodata", "areas", "bare"}},
        {"group layers", IID_IGroupLayer, types({4}), {"G1", "G2"}},
    };
    // Each row uses a fresh picker so nothing carries over between rows. The rows show that the
    // set is ignored without the feature-layer filter and for the group filter. They also show
    // that a set holding only an out-of-range code lists like an empty set.
    for (const listing_case& c : cases) {
        auto* p = picker();
        p->set_layer_filter(c.filter);
        p->set_geometry_types(c.geometry_types);
        p->set_map(scene.map());
        names expected = {"Не выбран"};
        expected.insert(expected.end(), c.listed.begin(), c.listed.end());
        EXPECT_EQ(expected, items_of(p->f_combo_box->Items)) << c.what;
        // layer_count leaves out the no-choice item, so layer_at(i) matches combo item i + 1.
        ASSERT_EQ(static_cast<int>(c.listed.size()), p->layer_count()) << c.what;
        for (int i = 0; i < p->layer_count(); ++i)
            EXPECT_EQ(c.listed[i], layer_name(p->layer_at(i))) << c.what;
        // A fresh fill selects the no-choice item and holds no layer. Across all rows, no event is
        // raised.
        EXPECT_EQ(0, p->f_combo_box->ItemIndex) << c.what;
        EXPECT_FALSE(p->f_selected_layer.IsBound()) << c.what;
    }
    EXPECT_EQ(0, changes.count);
}

TEST_F(LayerMap, WithoutAMapOnlyTheNoLayerItem) {
    auto* p = picker();
    EXPECT_EQ(names{"Не выбран"}, items_of(p->f_combo_box->Items)) << "a new picker";
    EXPECT_EQ(0, p->f_combo_box->ItemIndex);
    // Default layout: height 26, drop-down-list style, caption panel 185 wide.
    EXPECT_EQ(26, p->Height);
    EXPECT_EQ(csDropDownList, p->f_combo_box->Style);
    EXPECT_EQ(185, p->f_caption_panel->Width);
    p->set_caption("Слой");
    EXPECT_EQ("Слой", String(p->f_caption_panel->Caption));
    // With no map, nothing is listed, so a layer chosen from code is refused and nothing is held.
    p->set_selected_layer(scene.layer("sectl"));
    EXPECT_EQ(names{"Не выбран"}, items_of(p->f_combo_box->Items));
    EXPECT_EQ(0, p->layer_count());
    EXPECT_EQ(0, p->f_combo_box->ItemIndex);
    EXPECT_FALSE(p->f_selected_layer.IsBound());
}

TEST_F(LayerMap, ARefillKeepsTheChosenLayerWhileItIsListed) {
    auto* p = picker();
    p->set_layer_filter(IID_IFeatureLayer);
    p->set_geometry_types(types({3, 13}));
    p->set_map(scene.map());
    TComInterface<ILayer> rivers = scene.layer("rivers");
    p->set_selected_layer(rivers);
    EXPECT_EQ(rivers.get(), p->f_selected_layer.get());
    // rivers is the second listed layer, which makes it item 2 once the no-choice item is counted.
    EXPECT_EQ(2, p->f_combo_box->ItemIndex);

    p->set_geometry_types(types({3, 4})); // rivers moves down the list
    // The held layer is found again by pointer after the refill and reselected at its new
    // position.
    EXPECT_EQ(rivers.get(), p->f_selected_layer.get());
    EXPECT_EQ("rivers", String(p->f_combo_box->Text));
    p->set_map(scene.map()); // the same map again
    EXPECT_EQ(rivers.get(), p->f_selected_layer.get());

    p->set_geometry_types(types({4})); // rivers is no longer listed
    // A refill that no longer lists rivers clears the choice. A later refill that lists it again
    // does not restore it.
    EXPECT_FALSE(p->f_selected_layer.IsBound());
    EXPECT_EQ(0, p->f_combo_box->ItemIndex);
    p->set_geometry_types(types({3}));
    EXPECT_FALSE(p->f_selected_layer.IsBound()) << "dropped for good";

    p->set_selected_layer(scene.layer("wells")); // not listed
    EXPECT_FALSE(p->f_selected_layer.IsBound());
    EXPECT_EQ(0, p->f_combo_box->ItemIndex);
    EXPECT_EQ(0, changes.count) << "setters raise no event";
}

TEST_F(LayerMap, TheUsersPickChoosesTheLayerOfTheItemAndRaisesTheEvent) {
    auto* p = picker();
    p->set_layer_filter(IID_IFeatureLayer);
    p->set_geometry_types(types({4}));
    p->set_map(scene.map());
    // Two items named "areas", two layers.
    ASSERT_EQ(2, p->layer_count());
    EXPECT_NE(p->layer_at(0).get(), p->layer_at(1).get());
    // Item 2 is the second "areas". The held layer is layer_at(1), told apart from the first by
    // pointer rather than by name.
    EXPECT_TRUE(ko_vcl::pick(p->f_combo_box, 2));
    EXPECT_EQ(p->layer_at(1).get(), p->f_selected_layer.get());
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(p, changes.sender);
    EXPECT_TRUE(ko_vcl::pick(p->f_combo_box, 2));
    EXPECT_EQ(2, changes.count) << "the same item again still reports";
    // Picking item 0 clears the choice and still raises the event.
    EXPECT_TRUE(ko_vcl::pick(p->f_combo_box, 0));
    EXPECT_FALSE(p->f_selected_layer.IsBound());
    EXPECT_EQ(3, changes.count);
}
