// Renderers: one symbol for every feature, or one symbol per value of up to
// three fields. A renderer keeps the very symbols it is given.
#include <algorithm>

#include "drawing.h"
#include "host_classes.h"

using namespace Esricarto_tlb;
using namespace Esridisplay_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace ko_host {
namespace {

// Draws every feature with one symbol. It holds a reference to that symbol and a label kept as
// UTF-16 text.
class simple_renderer_obj final : public ISimpleRenderer,
                                  public IFeatureRenderer,
                                  public host_object {
public:
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Symbol(ISymbol** symbol) override {
        // Hands out the stored symbol itself, which is null until one is set.
        return get_ref(symbol, symbol_.get());
    }
    HRESULT STDMETHODCALLTYPE putref_Symbol(ISymbol* symbol) override {
        // The renderer keeps the caller's symbol object, not a copy, so later changes to that
        // symbol show in the renderer. A null symbol is accepted and makes CanRender answer false.
        symbol_ = symbol;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Label(BSTR* label) override { return get_text(label, label_); }
    HRESULT STDMETHODCALLTYPE put_Label(BSTR label) override {
        label_ = bstr_text(label);
        return S_OK;
    }
    // Draws any class once it has a symbol.
    HRESULT STDMETHODCALLTYPE CanRender(IFeatureClass* feature_class, IDisplay*,
                                        VARIANT_BOOL* can_render) override {
        // The display is not looked at. Both a class and a symbol must be present.
        return get_bool(can_render, feature_class && symbol_);
    }

protected:
    // IUnknown is answered through ISimpleRenderer, so every query for IUnknown gives the same
    // pointer.
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, ISimpleRenderer>(riid))
            return static_cast<ISimpleRenderer*>(this);
        if (is_one_of<IFeatureRenderer>(riid))
            return static_cast<IFeatureRenderer*>(this);
        return nullptr;
    }

private:
    TComInterface<ISymbol> symbol_;
    std::u16string label_;
};

// A new renderer draws what has no value of its own with its default symbol
// (none until one is set) under the default label.
class unique_value_renderer_obj final : public IUniqueValueRenderer,
                                        public IFeatureRenderer,
                                        public host_object {
public:
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_FieldCount(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = field_count_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_FieldCount(LONG count) override {
        // Only 0 to max_fields is accepted; for example, 4 is refused. Names in fields_ past the
        // new count are kept: lowering the count to 1 and raising it to 2 brings back the old
        // second name.
        if (count < 0 || count > max_fields)
            return fail(E_INVALIDARG, "a renderer has 0 to 3 value fields");
        field_count_ = count;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Field(LONG index, BSTR* name) override {
        // The index is checked against the current count, not against max_fields. With a count of
        // 2, index 2 is refused.
        if (index < 0 || index >= field_count_)
            return fail(E_INVALIDARG, "field index out of range");
        return get_text(name, fields_[index]);
    }
    HRESULT STDMETHODCALLTYPE put_Field(LONG index, BSTR name) override {
        if (index < 0 || index >= field_count_)
            return fail(E_INVALIDARG, "field index out of range");
        fields_[index] = bstr_text(name);
        return S_OK;
    }
    // The label of a new value is the value itself.
    HRESULT STDMETHODCALLTYPE AddValue(BSTR value, BSTR heading, ISymbol* symbol) override {
        // Values are compared exactly, letter case included, so "A" and "a" are two values. Adding
        // a value that is already there is refused and keeps the first entry.
        if (!symbol)
            return E_POINTER;
        if (find(value))
            return fail(E_INVALIDARG, "the value " + bstr_utf8(value) + " is there already");
        // The heading is stored as given, and the label starts as the value text.
        values_.push_back({bstr_text(value), bstr_text(heading), bstr_text(value), symbol});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ValueCount(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(values_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Value(LONG index, BSTR* value) override {
        // Index order is the order in which the values were added.
        if (index < 0 || static_cast<size_t>(index) >= values_.size())
            return fail(E_INVALIDARG, "value index out of range");
        return get_text(value, values_[static_cast<size_t>(index)].value);
    }
    HRESULT STDMETHODCALLTYPE get_Heading(BSTR value, BSTR* heading) override {
        entry* e = find(value);
        // A value the renderer does not hold gives E_INVALIDARG, with the value named in the
        // message.
        return e ? get_text(heading, e->heading) : no_value(value);
    }
    HRESULT STDMETHODCALLTYPE get_Label(BSTR value, BSTR* label) override {
        entry* e = find(value);
        return e ? get_text(label, e->label) : no_value(value);
    }
    HRESULT STDMETHODCALLTYPE put_Label(BSTR value, BSTR label) override {
        entry* e = find(value);
        if (!e)
            return no_value(value);
        e->label = bstr_text(label);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Symbol(BSTR value, ISymbol** symbol) override {
        entry* e = find(value);
        return e ? get_ref(symbol, e->symbol.get()) : no_value(value);
    }
    HRESULT STDMETHODCALLTYPE get_UseDefaultSymbol(VARIANT_BOOL* use) override {
        return get_bool(use, use_default_);
    }
    HRESULT STDMETHODCALLTYPE put_UseDefaultSymbol(VARIANT_BOOL use) override {
        // Any value other than VARIANT_FALSE counts as true.
        use_default_ = use != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultSymbol(ISymbol** symbol) override {
        return get_ref(symbol, default_symbol_.get());
    }
    HRESULT STDMETHODCALLTYPE putref_DefaultSymbol(ISymbol* symbol) override {
        default_symbol_ = symbol;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultLabel(BSTR* label) override {
        return get_text(label, default_label_);
    }
    HRESULT STDMETHODCALLTYPE put_DefaultLabel(BSTR label) override {
        default_label_ = bstr_text(label);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_FieldDelimiter(BSTR* delimiter) override {
        return get_text(delimiter, delimiter_);
    }
    HRESULT STDMETHODCALLTYPE put_FieldDelimiter(BSTR delimiter) override {
        delimiter_ = bstr_text(delimiter);
        return S_OK;
    }
    // Draws a class that has every value field.
    HRESULT STDMETHODCALLTYPE CanRender(IFeatureClass* feature_class, IDisplay*,
                                        VARIANT_BOOL* can_render) override {
        if (!can_render)
            return E_POINTER;
        // A renderer with no value fields cannot draw. The loop stops at the first field the class
        // lacks: with fields "A" and "B" and no "B" in the class, the answer is false.
        bool can = feature_class && field_count_ > 0;
        for (LONG i = 0; can && i < field_count_; ++i) {
            // The index starts at -1, so a FindField call that fails without setting it counts as
            // a missing field.
            LONG index = -1;
            BSTR name = make_bstr(fields_[i]);
            feature_class->FindField(name, &index);
            // The BSTR made for each lookup is freed right after it.
            SysFreeString(name);
            can = index >= 0;
        }
        *can_render = can ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IUniqueValueRenderer>(riid))
            return static_cast<IUniqueValueRenderer*>(this);
        if (is_one_of<IFeatureRenderer>(riid))
            return static_cast<IFeatureRenderer*>(this);
        return nullptr;
    }

private:
    static constexpr LONG max_fields = 3;
    struct entry {
        std::u16string value;
        std::u16string heading;
        std::u16string label;
        TComInterface<ISymbol> symbol;
    };

    // Linear search with exact comparison. The returned pointer points into values_, so it is only
    // valid until AddValue grows the vector.
    entry* find(BSTR value) {
        std::u16string text = bstr_text(value);
        auto it = std::find_if(values_.begin(), values_.end(),
                               [&](const entry& e) { return e.value == text; });
        return it == values_.end() ? nullptr : &*it;
    }
    // Every lookup of a missing value reports this same error, naming the value.
    static HRESULT no_value(BSTR value) {
        return fail(E_INVALIDARG, "no value " + bstr_utf8(value) + " in the renderer");
    }

    LONG field_count_ = 0;
    std::u16string fields_[max_fields];
    std::vector<entry> values_;
    // A new renderer uses its default symbol and has none set. The delimiter starts as a comma.
    bool use_default_ = true;
    TComInterface<ISymbol> default_symbol_;
    std::u16string default_label_ = u"Other values";
    std::u16string delimiter_ = u",";
};

} // namespace

// Builds a simple renderer whose symbol depends on the shape type. Points and multipoints get a
// marker of size 8, polygons get a fill with an outline of width 1, and every other type,
// including polylines and the null type, gets a line of width 1.
TComInterface<IFeatureRenderer> default_renderer(esriGeometryType shape_type) {
    symbol_state s;
    switch (shape_type) {
    case esriGeometryPoint:
    case esriGeometryMultipoint:
        s.kind = "marker";
        s.color = 0x808080;
        s.size = 8;
        s.outline_width = 1;
        break;
    case esriGeometryPolygon:
        s.kind = "fill";
        s.color = 0xC0C0C0;
        s.outline = true;
        s.outline_width = 1;
        break;
    default:
        s.kind = "line";
        s.color = 0x808080;
        s.width = 1;
        break;
    }
    TComInterface<ISymbol> symbol;
    make_symbol(s, &symbol);
    // The renderer is made directly, not through the class table, and hold keeps its first
    // reference.
    auto renderer = hold<ISimpleRenderer>(new simple_renderer_obj());
    renderer->putref_Symbol(symbol);
    return TComInterface<IFeatureRenderer>(renderer.get());
}

// Listed in the class table under CLSID_SimpleRenderer.
HRESULT create_simple_renderer(REFIID riid, void** object) {
    return create_object<simple_renderer_obj>(riid, object);
}
// Listed in the class table under CLSID_UniqueValueRenderer.
HRESULT create_unique_value_renderer(REFIID riid, void** object) {
    return create_object<unique_value_renderer_obj>(riid, object);
}

} // namespace ko_host
