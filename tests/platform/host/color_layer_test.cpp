// Colours, feature layers and group layers of the host.
#include "host_test_support.h"

using namespace Esricarto_tlb;
using namespace Esridisplay_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using namespace host_test;

TEST(HostColor, RgbIsLaidOutBlueGreenRed) {
    auto color = make<IRgbColor>(CLSID_RgbColor);
    // value and null_color start opposite to their expected results, so a getter that writes
    // nothing fails the checks.
    LONG value = -1, red = 0, blue = 0;
    VARIANT_BOOL null_color = VARIANT_TRUE;
    color->get_RGB(&value);
    color->get_NullColor(&null_color);
    EXPECT_EQ(0, value);
    EXPECT_EQ(VARIANT_FALSE, null_color);
    // Red sits in the low byte, so 0x0000FF reads back as red 255 and blue 0.
    color->put_RGB(0x0000FF);
    color->get_Red(&red);
    color->get_Blue(&blue);
    EXPECT_EQ(255, red);
    EXPECT_EQ(0, blue);
    // Blue fills the third byte and leaves red alone: 0x12 shifted up 16 bits, plus 0xFF, gives
    // 0x1200FF.
    color->put_Blue(0x12);
    color->get_RGB(&value);
    EXPECT_EQ(0x1200FF, value);
    color->put_NullColor(VARIANT_TRUE);
    color->get_NullColor(&null_color);
    EXPECT_EQ(VARIANT_TRUE, null_color);
}

TEST(HostLayers, AFeatureLayerShowsItsClassUnderItsName) {
    temp_folder dir;
    TComInterface<IFeatureClass> c;
    // The fields are declared with the integer CODE before the string NAME.
    open_workspace(dir.path())
        ->CreateFeatureClass(bstr("roads.shp"),
                             make_fields(esriGeometryPolyline, {{"CODE", esriFieldTypeInteger},
                                                                {"NAME", esriFieldTypeString}}),
                             nullptr, nullptr, esriFTSimple, bstr("Shape"), bstr(""), &c);
    auto layer = make<IFeatureLayer>(CLSID_FeatureLayer);
    VARIANT_BOOL visible = VARIANT_FALSE;
    layer->get_Visible(&visible);
    EXPECT_EQ(VARIANT_TRUE, visible);
    layer->putref_FeatureClass(c);
    layer->put_Name(bstr("roads.shp"));
    TComInterface<IFeatureClass> held;
    layer->get_FeatureClass(&held);
    // Comparing raw pointers checks that the layer hands back the very object it was given.
    EXPECT_EQ(c.get(), held.get());
    BSTR s = nullptr;
    layer->get_Name(&s);
    EXPECT_EQ("roads.shp", utf8(s));
    // The expected display field is the string field NAME, not CODE, which comes first.
    layer->get_DisplayField(&s);
    EXPECT_EQ("NAME", utf8(s));
    TComInterface<IFeatureCursor> cursor;
    // A null filter is expected to succeed.
    EXPECT_EQ(S_OK, layer->Search(nullptr, VARIANT_FALSE, &cursor));
}

TEST(HostLayers, AGroupLayerHoldsItsLayersInOrder) {
    auto group = make<IGroupLayer>(CLSID_GroupLayer);
    TComInterface<ICompositeLayer> members(group.get());
    // Starting at -1 makes a get_Count that writes nothing fail.
    LONG count = -1;
    members->get_Count(&count);
    EXPECT_EQ(0, count);
    auto a = make<ILayer>(CLSID_FeatureLayer);
    // A group layer can itself be a member of another group.
    auto b = make<ILayer>(CLSID_GroupLayer);
    group->Add(a);
    group->Add(b);
    members->get_Count(&count);
    EXPECT_EQ(2, count);
    TComInterface<ILayer> second;
    // Layer indexes start at zero, so index 1 is b, the second one added.
    members->get_Layer(1, &second);
    EXPECT_EQ(b.get(), second.get());
    VARIANT_BOOL expanded = VARIANT_FALSE;
    group->get_Expanded(&expanded);
    EXPECT_EQ(VARIANT_TRUE, expanded);
}
