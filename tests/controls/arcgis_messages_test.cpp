// The two message boxes and the lists behind the pickers' items.
#include "controls/arcgis_messages.h"
#include "controls/arcgis_vectors.h"

#include "arcgis_controls_support.h"

using namespace controls_test;
using Esricarto_tlb::ILayer;

TEST(MessageBoxes, InformationAndErrorWithOkOnly) {
    // Records the message-box calls instead of showing windows. Both helpers pass no owner and
    // MB_OK only, and they differ in caption.
    message_boxes boxes;
    show_message("Разрез построен!");
    // An empty text is still shown, as the second recorded call.
    show_error("");
    ASSERT_EQ(2u, boxes.calls.size());
    EXPECT_EQ(nullptr, boxes.calls[0].owner);
    EXPECT_EQ("Разрез построен!", boxes.calls[0].text);
    EXPECT_EQ(u8"Сообщение", boxes.calls[0].caption_utf8);
    EXPECT_EQ(UINT(MB_OK), boxes.calls[0].type);
    EXPECT_EQ("", boxes.calls[1].text);
    EXPECT_EQ(u8"Ошибка!", boxes.calls[1].caption_utf8);
    EXPECT_EQ(UINT(MB_OK), boxes.calls[1].type);
}

namespace {

// A layer that counts its references.
class counted_layer : public ILayer {
public:
    // Hands out only IUnknown and ILayer, adding the reference it gives. The naming and visibility
    // calls fail with E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (riid != IID_IUnknown && riid != Esricarto_tlb::IID_ILayer)
            return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Release never frees the object, so layers can live on the stack and refs can be read after
    // the vector lets go.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
    ULONG refs = 0;
};

} // namespace

TEST(LayersVector, FindsByPointerIdentityAndReleasesWhatItHeld) {
    counted_layer a, b;
    Tko_arcgis_layers_vector list;
    int index = 7;
    EXPECT_FALSE(list.find(&a, index));
    // A miss leaves index as it was.
    EXPECT_EQ(7, index) << "untouched";
    list.push_back(&a);
    list.push_back(&b);
    list.push_back(&a);
    EXPECT_EQ(3, list.size());
    // The same layer pushed twice takes a reference each time, so a holds 2 and b holds 1.
    EXPECT_EQ(2u, a.refs);
    EXPECT_EQ(1u, b.refs);
    EXPECT_EQ(&b, list.at(1).get());
    // find compares pointers and stops at the first match.
    EXPECT_TRUE(list.find(&a, index));
    EXPECT_EQ(0, index) << "the first of two";
    EXPECT_TRUE(list.find(&b, index));
    EXPECT_EQ(1, index);
    index = 7;
    EXPECT_FALSE(list.find(nullptr, index));
    EXPECT_EQ(7, index);

    // clear releases every held reference, bringing both counts to 0.
    list.clear();
    EXPECT_EQ(0, list.size());
    EXPECT_EQ(0u, a.refs);
    EXPECT_EQ(0u, b.refs);
    list.push_back(&b);
    {
        Tko_arcgis_layers_vector goes;
        // A second vector holding b adds its own reference, and its destruction gives that
        // reference back.
        goes.push_back(&b);
        EXPECT_EQ(2u, b.refs);
    }
    EXPECT_EQ(1u, b.refs);
    list.clear();
}

TEST(IdVector, KeepsOrderAndFindsTheFirst) {
    Tko_arcgis_id_vector ids;
    int index = -5;
    // A miss on an empty vector leaves index at -5.
    EXPECT_FALSE(ids.find(0, index));
    EXPECT_EQ(-5, index);
    // Duplicates and negative ids are stored as given, and find returns the first match: 4 at
    // index 0.
    for (LONG id : {4, 0, 4, -1})
        ids.push_back(id);
    EXPECT_EQ(4, ids.size());
    EXPECT_EQ(-1, ids.at(3));
    EXPECT_TRUE(ids.find(4, index));
    EXPECT_EQ(0, index);
    EXPECT_TRUE(ids.find(-1, index));
    EXPECT_EQ(3, index);
    ids.clear();
    EXPECT_EQ(0, ids.size());
}
