// The parameter set: defaults, the crossing lists and the counted references.
#include <gtest/gtest.h>

#include "profile/selvor_params.h"
#include "profile_test_support.h"

using namespace Esricarto_tlb;

namespace {

// The reference count of a host object, without changing it.
ULONG references(IUnknown* object) {
    // AddRef raises the count by one and Release returns the count after dropping it again, so the
    // value returned is the count as it stood before the call, and the object ends as it started.
    object->AddRef();
    return object->Release();
}

TComInterface<IFeatureLayer> new_layer() {
    return profile_test::make<IFeatureLayer>(CLSID_FeatureLayer);
}

TEST(SelvorParams, NewSetHoldsTheDefaults) {
    Tko_selvor_params params;
    EXPECT_EQ("new map", params.new_map()->name());
    EXPECT_FALSE(params.document());
    EXPECT_FALSE(params.line()->feature());
    const Tko_selvor_relief_params* relief = params.relief();
    EXPECT_FALSE(relief->layer());
    EXPECT_EQ("", relief->field_name());
    EXPECT_EQ(1.0, relief->x_scale());
    EXPECT_EQ(1.0, relief->y_scale());
    EXPECT_EQ("", relief->relief_file());
    EXPECT_EQ("", relief->axis_file());
    EXPECT_EQ("", relief->text_file());
    EXPECT_EQ(0u, params.line_crosses()->count());
    EXPECT_EQ(0u, params.polygon_crosses()->count());
    // The two crossing lists are distinct objects, so an item added to the line list never shows
    // up among the polygons.
    EXPECT_NE(params.line_crosses(), params.polygon_crosses());
    // Both graph entries have one type and are checked alike: off, with no layer and no file name.
    for (const Tko_selvor_izolin_params* graph : {params.grav(), params.magn()}) {
        EXPECT_FALSE(graph->enabled());
        EXPECT_FALSE(graph->layer());
        EXPECT_EQ("", graph->graph_file());
    }
}

TEST(SelvorParams, CrossingListAddsAndClears) {
    Tko_selvor_crosses_params list;
    // Clearing a list that is already empty must work and leave the count at zero.
    list.clear();
    EXPECT_EQ(0u, list.count());
    Tko_selvor_cross_params* first = list.add_new();
    ASSERT_EQ(1u, list.count());
    // add_new returns the item the list itself keeps, so a name set through first is the one
    // item(0) reports.
    EXPECT_EQ(first, list.item(0));
    EXPECT_FALSE(first->layer());
    EXPECT_EQ("", first->file_name());
    first->set_file_name("a.shp");
    list.add_new()->set_file_name("b.shp");
    EXPECT_EQ("a.shp", list.item(0)->file_name());
    EXPECT_EQ("b.shp", list.item(1)->file_name());
    list.clear();
    EXPECT_EQ(0u, list.count());
}

TEST(SelvorParams, ClearReleasesTheLayersOfItsItems) {
    TComInterface<IFeatureLayer> layer = new_layer();
    // before is taken after new_layer has returned, so its temporary reference is already gone;
    // storing the layer in an item must add exactly one, and clear must give it back, e.g. from 1
    // to 2 and back to 1.
    const ULONG before = references(layer);
    Tko_selvor_crosses_params list;
    list.add_new()->set_layer(layer);
    EXPECT_EQ(before + 1, references(layer));
    list.clear();
    EXPECT_EQ(before, references(layer));
}

TEST(SelvorParams, AssignSharesTheLayerAndCopiesTheName) {
    TComInterface<IFeatureLayer> layer = new_layer();
    Tko_selvor_cross_params source, copy;
    source.set_layer(layer);
    source.set_file_name("x\\y.shp");
    // The copy holds the very same layer object, while its file name is its own string: later
    // changes to source reach neither.
    copy.assign(source);
    EXPECT_EQ(layer.get(), copy.layer().get());
    EXPECT_EQ("x\\y.shp", copy.file_name());
    source.set_file_name("other.shp");
    // Dropping the source's layer releases only its own reference; the copy's keeps the layer
    // alive.
    source.set_layer(nullptr);
    EXPECT_EQ("x\\y.shp", copy.file_name());
    EXPECT_EQ(layer.get(), copy.layer().get());
}

TEST(SelvorParams, GettersGiveCountedReferencesAndSettersKeepTheSameObject) {
    Tko_selvor_relief_params relief;
    IFeatureLayer* raw = nullptr;
    {
        TComInterface<IFeatureLayer> layer = new_layer();
        raw = layer.get();
        relief.set_layer(layer);
    }
    // Only the entry holds the layer now; storing it again must not free it.
    const ULONG held = references(raw);
    // Storing the pointer the entry already holds must not change the count; releasing the old
    // reference before taking the new one would bring it to zero and free the layer first.
    relief.set_layer(raw);
    EXPECT_EQ(held, references(raw));
    {
        // The getter hands out a counted reference: got adds one while it lives, and its end
        // brings the count back to held.
        Tko_feature_layer_ptr got = relief.layer();
        EXPECT_EQ(raw, got.get());
        EXPECT_EQ(held + 1, references(raw));
    }
    EXPECT_EQ(held, references(raw));
}

TEST(SelvorParams, DisabledGraphKeepsItsEarlierSettings) {
    Tko_selvor_izolin_params graph;
    graph.set_enabled(true);
    graph.set_field_name("Z");
    graph.set_graph_file("g.shp");
    // Turning the graph off clears only the flag; field and file name stay for a later re-enable.
    graph.set_enabled(false);
    EXPECT_FALSE(graph.enabled());
    EXPECT_EQ("Z", graph.field_name());
    EXPECT_EQ("g.shp", graph.graph_file());
}

} // namespace
