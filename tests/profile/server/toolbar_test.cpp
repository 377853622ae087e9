// The toolbar through COM: its one item, described into the host's item.
#include "server_fixture.h"

#include <stdexcept>

#include "ko_host_standin.h"

using namespace Esrisystemui_tlb;
using namespace Vyt_selvor_tlb;

namespace ko_server_test {
namespace {

// An item that records what it is told and fails or throws on request.
class recording_item : public IItemDef {
public:
    // Answers only IUnknown and IItemDef and hands out this with one more reference, so refs shows
    // whether the toolbar balanced its AddRef and Release calls.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IItemDef)
            return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Never deletes, because the item lives on the test's stack; refs only counts.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE put_ID(BSTR value) override {
        // The throw comes before any field changes, so a test can see whether the toolbar caught
        // it.
        if (throw_on_id)
            throw std::runtime_error("broken item");
        if (FAILED(id_result))
            return id_result;
        // Copies value first because utf8 frees what it is given, while value stays with the
        // caller.
        id = utf8(SysAllocString(value));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Group(VARIANT_BOOL value) override {
        group = value;
        // group is recorded before the set result is returned, so a failing put_Group still shows
        // what was sent.
        return group_result;
    }
    HRESULT STDMETHODCALLTYPE put_SubType(LONG) override { return E_NOTIMPL; }

    ULONG refs = 1;
    std::string id = "<untouched>";
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a test can see whether put_Group was ever
    // called.
    VARIANT_BOOL group = 7;
    HRESULT id_result = S_OK, group_result = S_OK;
    bool throw_on_id = false;
};

using toolbar_test = server_test;

TEST_F(toolbar_test, OneItemTheCommandStartingAGroup) {
    TComInterface<IToolBarDef> toolbar = new_toolbar();
    LONG count = 0;
    EXPECT_EQ(S_OK, toolbar->get_ItemCount(&count));
    EXPECT_EQ(1, count);
    recording_item item;
    EXPECT_EQ(S_OK, toolbar->GetItemInfo(0, &item));
    EXPECT_EQ("vyt_selvor.ko_selvor_command_impl", item.id);
    EXPECT_EQ(VARIANT_TRUE, item.group);
    // Back to 1: the toolbar released every reference it took on the item.
    EXPECT_EQ(1u, item.refs);

    // The host's own item object takes the same.
    TComInterface<IItemDef> host_item = ko_host::new_item_def();
    EXPECT_EQ(S_OK, toolbar->GetItemInfo(0, host_item));
    const ko_host::item_values values = ko_host::item_def_values(host_item);
    EXPECT_EQ("vyt_selvor.ko_selvor_command_impl", values.id);
    EXPECT_TRUE(values.group);
    // The host's item refuses a null ID and keeps the one it had, as the next line checks.
    EXPECT_EQ(E_INVALIDARG, host_item->put_ID(nullptr));
    EXPECT_EQ("vyt_selvor.ko_selvor_command_impl", ko_host::item_def_values(host_item).id);

    BSTR name = nullptr, caption = nullptr;
    ASSERT_EQ(S_OK, toolbar->get_Name(&name));
    ASSERT_EQ(S_OK, toolbar->get_Caption(&caption));
    // These are two separate BSTRs, so each utf8 call frees its own string and neither is freed
    // twice.
    EXPECT_NE(name, caption);
    EXPECT_EQ(u8"Построение профиля", utf8(name));
    EXPECT_EQ(u8"Построение профиля", utf8(caption));
}

TEST_F(toolbar_test, RefusalsAndTheItemsOwnFailures) {
    TComInterface<IToolBarDef> toolbar = new_toolbar();
    // 1 is one past the only item and -1 is below it; both are refused before the item is touched.
    for (LONG position : {1, -1}) {
        recording_item item;
        EXPECT_EQ(E_INVALIDARG, toolbar->GetItemInfo(position, &item));
        EXPECT_EQ("<untouched>", item.id);
        EXPECT_EQ(7, item.group);
        EXPECT_EQ(1u, item.refs);
    }
    {
        recording_item item;
        item.id_result = E_ACCESSDENIED;
        EXPECT_EQ(E_ACCESSDENIED, toolbar->GetItemInfo(0, &item));
        // The ID is set first and its failure is returned as it is, with put_Group never called.
        EXPECT_EQ(7, item.group) << "no group after a failed ID";
    }
    {
        recording_item item;
        item.group_result = E_FAIL;
        EXPECT_EQ(E_FAIL, toolbar->GetItemInfo(0, &item));
        EXPECT_EQ(1u, item.refs);
    }
    {
        // An exception of the item does not cross the interface.
        recording_item item;
        item.throw_on_id = true;
        // The toolbar turns the item's exception into E_UNEXPECTED and still releases the item.
        EXPECT_EQ(E_UNEXPECTED, toolbar->GetItemInfo(0, &item));
        EXPECT_EQ(1u, item.refs);
    }
    // Each of these methods refuses a null out pointer with E_POINTER.
    EXPECT_EQ(E_POINTER, toolbar->GetItemInfo(0, nullptr));
    EXPECT_EQ(E_POINTER, toolbar->get_ItemCount(nullptr));
    EXPECT_EQ(E_POINTER, toolbar->get_Name(nullptr));
    EXPECT_EQ(E_POINTER, toolbar->get_Caption(nullptr));
}

} // namespace
} // namespace ko_server_test
