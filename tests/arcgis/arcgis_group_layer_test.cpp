// The group-layer holder: the layers of a group, its name, visibility and
// expanded state.
#include "arcgis/arcgis_layers.h"
#include "arcgis/arcgis_ptr_group_layer.h"
#include "arcgis/arcgis_text.h"
#include "arcgis_test_support.h"

using namespace Esricarto_tlb;
using namespace arcgis_test;

namespace {

// The number of references the object holds now.
ULONG references(IUnknown* object) {
    // COM's Release returns the count left after it, which here is the count from before the
    // AddRef, so the pair reads the count and leaves the object as it was.
    object->AddRef();
    return object->Release();
}

// The value starts at VARIANT_FALSE, so a getter that writes nothing reads as hidden. Any nonzero
// VARIANT_BOOL counts as visible.
bool visible(ILayer* layer) {
    VARIANT_BOOL value = VARIANT_FALSE;
    layer->get_Visible(&value);
    return value != VARIANT_FALSE;
}

} // namespace

// The holder writes through to the group it wraps: layers added through it keep the order of
// adding. The checks read them back from the group's own composite interface, not from the holder.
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
    // The expanded flag is an integer. Here 0 collapses the group, and further down 3 expands it,
    // so any nonzero value is stored as VARIANT_TRUE.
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

// After set_interface(nullptr) the group's count is back to its value from before the holder
// existed. From then on every call of the holder leaves both the old group and the new layer
// untouched.
TEST(ArcgisGroupLayer, AHolderWithoutGroupIgnoresEverything) {
    TComInterface<IGroupLayer> group = new_group_layer();
    const ULONG group_references = references(group);
    VARIANT_BOOL expanded_before = VARIANT_FALSE;
    group->get_Expanded(&expanded_before);
    Tko_arcgis_ptr_group_layer holder(group);
    holder.set_name("Рельеф");
    holder.set_interface(nullptr);
    EXPECT_EQ(group_references, references(group)) << "the group is let go";

    TComInterface<ILayer> layer = create_host_object<ILayer>(CLSID_FeatureLayer);
    const ULONG layer_references = references(layer);
    holder.set_name("x");
    holder.set_visible(0);
    // This asks for the opposite of the group's starting state, so an unchanged state at the end
    // shows that the call reached nothing.
    holder.set_expanded(expanded_before ? 0 : 1);
    holder.add_layer(layer);
    EXPECT_EQ(layer_references, references(layer)) << "the layer is kept nowhere";

    // The group it held before is left as it was.
    BSTR name = nullptr;
    group->get_Name(&name);
    EXPECT_EQ(u"Рельеф", std::u16string(name));
    SysFreeString(name);
    EXPECT_TRUE(visible(group));
    VARIANT_BOOL expanded = VARIANT_FALSE;
    group->get_Expanded(&expanded);
    EXPECT_EQ(expanded_before, expanded);
    LONG count = -1;
    TComInterface<ICompositeLayer>(group.get())->get_Count(&count);
    EXPECT_EQ(0, count);
}
