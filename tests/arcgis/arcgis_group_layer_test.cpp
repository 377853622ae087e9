// The group-layer holder: the layers of a group, its name, visibility and
// expanded state.
#include "arcgis/arcgis_layers.h"
#include "arcgis/arcgis_ptr_group_layer.h"
#include "arcgis/arcgis_text.h"
#include "arcgis_test_support.h"

using namespace Esricarto_tlb;
using namespace arcgis_test;

namespace {

bool visible(ILayer* layer) {
    VARIANT_BOOL value = VARIANT_FALSE;
    layer->get_Visible(&value);
    return value != VARIANT_FALSE;
}

} // namespace

TEST(ArcgisGroupLayer, LayersInOrderNameVisibilityAndExpandedState) {
    TComInterface<IGroupLayer> group = new_group_layer();
    Tko_arcgis_ptr_group_layer holder(group);
    TComInterface<ILayer> a = create_host_object<ILayer>(CLSID_FeatureLayer);
    TComInterface<ILayer> b = create_host_object<ILayer>(CLSID_FeatureLayer);
    holder.add_layer(a);
    holder.add_layer(b);
    TComInterface<ICompositeLayer> members(group.get());
    LONG count = 0;
    members->get_Count(&count);
    ASSERT_EQ(2, count);
    TComInterface<ILayer> first, second;
    members->get_Layer(0, &first);
    members->get_Layer(1, &second);
    EXPECT_EQ(a.get(), first.get());
    EXPECT_EQ(b.get(), second.get());

    holder.set_name("Пересечения");
    BSTR name = nullptr;
    group->get_Name(&name);
    EXPECT_EQ(u"Пересечения", std::u16string(name));
    SysFreeString(name);
    holder.set_expanded(0);
    VARIANT_BOOL expanded = VARIANT_TRUE;
    group->get_Expanded(&expanded);
    EXPECT_EQ(VARIANT_FALSE, expanded);
    EXPECT_TRUE(visible(group)) << "collapsing does not hide";
    holder.set_visible(0);
    EXPECT_FALSE(visible(group));
    holder.set_expanded(3);
    group->get_Expanded(&expanded);
    EXPECT_EQ(VARIANT_TRUE, expanded);
}

TEST(ArcgisGroupLayer, AHolderWithoutGroupIgnoresEverything) {
    Tko_arcgis_ptr_group_layer holder;
    holder.set_name("x");
    holder.set_visible(0);
    holder.set_expanded(0);
    holder.add_layer(create_host_object<ILayer>(CLSID_FeatureLayer));
    holder.set_interface(nullptr);
    holder.set_name("x");
}
