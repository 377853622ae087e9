// Simple line, marker and fill symbols. A symbol keeps copies of the colours
// and outline it is given and hands out copies; its pen copies by default.
// New symbols are black (a fill light grey with a black outline), lines and
// outlines 1 wide, markers circles of size 8 without outline.
#include "drawing.h"
#include "host_classes.h"

using namespace Esridisplay_tlb;

namespace ko_host {
namespace {

// The caller gets a new copy made by copy_color and owns it through Detach. Changing it later does
// not alter the symbol's colour.
HRESULT get_copy(IColor* held, IColor** out) {
    if (!out)
        return E_POINTER;
    *out = copy_color(held).Detach();
    return S_OK;
}

HRESULT put_copy(TComInterface<IColor>& held, IColor* color) {
    // A null colour is refused rather than stored, so a symbol's colour holders are only ever set
    // from a copied colour.
    if (!color)
        return E_POINTER;
    held = copy_color(color);
    return S_OK;
}

HRESULT put_measure(double& field, double value, const char* what) {
    // Written as !(value >= 0) so that NaN is refused along with negatives. For example, -1 and
    // NaN fail while 0 is accepted.
    if (!(value >= 0))
        return fail(E_INVALIDARG, std::string(what) + " is a number of 0 or more");
    field = value;
    return S_OK;
}

template <class E> HRESULT put_enum(E& field, E value, int last, const char* what) {
    // The range is 0 to last inclusive. For line styles last is esriSLSNull, so any value past it
    // is refused with its number in the message.
    if (static_cast<int>(value) < 0 || static_cast<int>(value) > last)
        return fail(E_INVALIDARG, std::string("no ") + what + " " + std::to_string(value));
    field = value;
    return S_OK;
}

// ISymbol: the raster operation of the pen.
template <class I> class symbol_methods : public I, public ISymbol {
public:
    HRESULT STDMETHODCALLTYPE get_ROP2(esriRasterOpCode* code) override {
        return get_value(code, rop2_);
    }
    HRESULT STDMETHODCALLTYPE put_ROP2(esriRasterOpCode code) override {
        // The default is esriROPCopyPen. The same 1-to-16 range is checked by check_codes for
        // codes that come from a description.
        if (static_cast<int>(code) < esriROPBlack || static_cast<int>(code) > esriROPWhite)
            return fail(E_INVALIDARG, "a raster operation lies in 1 to 16");
        rop2_ = code;
        return S_OK;
    }

private:
    esriRasterOpCode rop2_ = esriROPCopyPen;
};

// Colour, width and style live here, while the raster code lives in symbol_methods. All setters
// validate before storing.
class line_symbol_obj final : public symbol_methods<ISimpleLineSymbol>, public host_object {
public:
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Color(IColor** color) override { return get_copy(color_, color); }
    HRESULT STDMETHODCALLTYPE put_Color(IColor* color) override { return put_copy(color_, color); }
    HRESULT STDMETHODCALLTYPE get_Width(double* width) override { return get_value(width, width_); }
    HRESULT STDMETHODCALLTYPE put_Width(double width) override {
        return put_measure(width_, width, "a line width");
    }
    HRESULT STDMETHODCALLTYPE get_Style(esriSimpleLineStyle* style) override {
        return get_value(style, style_);
    }
    HRESULT STDMETHODCALLTYPE put_Style(esriSimpleLineStyle style) override {
        return put_enum(style_, style, esriSLSNull, "line style");
    }

protected:
    void* find_interface(REFIID riid) override {
        // ILineSymbol and ISimpleLineSymbol share one pointer, because ISimpleLineSymbol is the
        // base given to symbol_methods. ISymbol is the separate base.
        if (is_one_of<IUnknown, ILineSymbol, ISimpleLineSymbol>(riid))
            return static_cast<ISimpleLineSymbol*>(this);
        if (is_one_of<ISymbol>(riid))
            return static_cast<ISymbol*>(this);
        return nullptr;
    }

private:
    // Black, and not the null colour.
    TComInterface<IColor> color_ = new_color(0, false);
    double width_ = 1;
    esriSimpleLineStyle style_ = esriSLSSolid;
};

class marker_symbol_obj final : public symbol_methods<ISimpleMarkerSymbol>, public host_object {
public:
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Color(IColor** color) override { return get_copy(color_, color); }
    HRESULT STDMETHODCALLTYPE put_Color(IColor* color) override { return put_copy(color_, color); }
    HRESULT STDMETHODCALLTYPE get_Size(double* size) override { return get_value(size, size_); }
    HRESULT STDMETHODCALLTYPE put_Size(double size) override {
        return put_measure(size_, size, "a marker size");
    }
    HRESULT STDMETHODCALLTYPE get_Style(esriSimpleMarkerStyle* style) override {
        return get_value(style, style_);
    }
    HRESULT STDMETHODCALLTYPE put_Style(esriSimpleMarkerStyle style) override {
        return put_enum(style_, style, esriSMSDiamond, "marker style");
    }
    HRESULT STDMETHODCALLTYPE get_Outline(VARIANT_BOOL* outline) override {
        return get_value(outline, outline_ ? VARIANT_TRUE : VARIANT_FALSE);
    }
    HRESULT STDMETHODCALLTYPE put_Outline(VARIANT_BOOL outline) override {
        // Any nonzero VARIANT_BOOL counts as true, so it is stored as a plain bool and handed out
        // as VARIANT_TRUE.
        outline_ = outline != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_OutlineColor(IColor** color) override {
        return get_copy(outline_color_, color);
    }
    HRESULT STDMETHODCALLTYPE put_OutlineColor(IColor* color) override {
        return put_copy(outline_color_, color);
    }
    HRESULT STDMETHODCALLTYPE get_OutlineSize(double* size) override {
        return get_value(size, outline_size_);
    }
    HRESULT STDMETHODCALLTYPE put_OutlineSize(double size) override {
        return put_measure(outline_size_, size, "an outline size");
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IMarkerSymbol, ISimpleMarkerSymbol>(riid))
            return static_cast<ISimpleMarkerSymbol*>(this);
        if (is_one_of<ISymbol>(riid))
            return static_cast<ISymbol*>(this);
        return nullptr;
    }

private:
    TComInterface<IColor> color_ = new_color(0, false);
    double size_ = 8;
    esriSimpleMarkerStyle style_ = esriSMSCircle;
    // Outline drawing is off by default, even though an outline colour and size are kept ready.
    bool outline_ = false;
    TComInterface<IColor> outline_color_ = new_color(0, false);
    double outline_size_ = 1;
};

// A copy of any line symbol, or none.
HRESULT copy_line(ILineSymbol* line, ILineSymbol** out) {
    *out = nullptr;
    // A null line gives a null result with S_OK, which fill symbols use to mean no outline.
    if (!line)
        return S_OK;
    TComInterface<ISymbol> copy;
    ISymbol* symbol = nullptr;
    // Copying goes through describe_symbol and make_symbol, so a line symbol from any source comes
    // back as this host's simple line symbol. Only what describe_line reads survives the copy.
    if (FAILED(line->QueryInterface(IID_ISymbol, reinterpret_cast<void**>(&symbol))))
        return fail(E_INVALIDARG, "an outline is a line symbol");
    HRESULT hr = make_symbol(describe_symbol(symbol), &copy);
    // The reference taken by QueryInterface is released once the description is read, before the
    // copy is checked.
    symbol->Release();
    if (FAILED(hr))
        return hr;
    return copy->QueryInterface(IID_ILineSymbol, reinterpret_cast<void**>(out));
}

class fill_symbol_obj final : public symbol_methods<ISimpleFillSymbol>, public host_object {
public:
    // Each fill starts with its own default line symbol, a black solid outline 1 wide.
    fill_symbol_obj() { outline_ = hold<ILineSymbol>(new line_symbol_obj()); }
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Color(IColor** color) override { return get_copy(color_, color); }
    HRESULT STDMETHODCALLTYPE put_Color(IColor* color) override { return put_copy(color_, color); }
    HRESULT STDMETHODCALLTYPE get_Outline(ILineSymbol** outline) override {
        if (!outline)
            return E_POINTER;
        // Hands out a copy, so changing it does not change this fill. With no outline held, the
        // result is null with S_OK.
        return copy_line(outline_, outline);
    }
    // No outline symbol: the area is drawn without outline.
    HRESULT STDMETHODCALLTYPE put_Outline(ILineSymbol* outline) override {
        TComInterface<ILineSymbol> copy;
        // The copy is made first, so a refused outline leaves the current one in place. A null
        // outline clears it.
        HRESULT hr = copy_line(outline, &copy);
        if (SUCCEEDED(hr))
            outline_ = copy;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE get_Style(esriSimpleFillStyle* style) override {
        return get_value(style, style_);
    }
    HRESULT STDMETHODCALLTYPE put_Style(esriSimpleFillStyle style) override {
        return put_enum(style_, style, esriSFSNull, "fill style");
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IFillSymbol, ISimpleFillSymbol>(riid))
            return static_cast<ISimpleFillSymbol*>(this);
        if (is_one_of<ISymbol>(riid))
            return static_cast<ISymbol*>(this);
        return nullptr;
    }

private:
    // Light grey, and not the null colour.
    TComInterface<IColor> color_ = new_color(0xC0C0C0, false);
    TComInterface<ILineSymbol> outline_;
    esriSimpleFillStyle style_ = esriSFSSolid;
};

// Queries p for I; the holder stays empty when p does not offer it.
template <class I> TComInterface<I> offered(IUnknown* p) {
    TComInterface<I> result;
    if (p)
        p->QueryInterface(TComInterface<I>::iid(), reinterpret_cast<void**>(&result));
    return result;
}

void read_color(IColor* color, LONG& rgb, bool& null_color) {
    color_value(color, rgb, null_color);
}

void describe_line(ILineSymbol* line, symbol_state& s) {
    // The getters' results are ignored. A failing getter leaves the field of s as it was, for
    // example the default symbol_state width.
    TComInterface<IColor> color;
    line->get_Color(&color);
    read_color(color, s.color, s.null_color);
    line->get_Width(&s.width);
    // The style is read only from simple line symbols. Other line symbols keep the state's style.
    if (auto simple = offered<ISimpleLineSymbol>(line)) {
        esriSimpleLineStyle style = esriSLSSolid;
        simple->get_Style(&style);
        s.style = style;
    }
}

void describe_marker(IMarkerSymbol* marker, symbol_state& s) {
    TComInterface<IColor> color;
    marker->get_Color(&color);
    read_color(color, s.color, s.null_color);
    marker->get_Size(&s.size);
    // Style, outline flag, outline colour and outline size are only read from simple markers. Any
    // other marker gives only colour and size.
    if (auto simple = offered<ISimpleMarkerSymbol>(marker)) {
        esriSimpleMarkerStyle style = esriSMSCircle;
        VARIANT_BOOL outline = VARIANT_FALSE;
        simple->get_Style(&style);
        simple->get_Outline(&outline);
        s.style = style;
        s.outline = outline != VARIANT_FALSE;
        TComInterface<IColor> outline_color;
        simple->get_OutlineColor(&outline_color);
        read_color(outline_color, s.outline_color, s.outline_null_color);
        simple->get_OutlineSize(&s.outline_width);
    }
}

void describe_fill(IFillSymbol* fill, symbol_state& s) {
    TComInterface<IColor> color;
    fill->get_Color(&color);
    read_color(color, s.color, s.null_color);
    if (auto simple = offered<ISimpleFillSymbol>(fill)) {
        esriSimpleFillStyle style = esriSFSSolid;
        simple->get_Style(&style);
        s.style = style;
    }
    // The outline is read for any fill, simple or not. s.outline becomes true only when the fill
    // hands out a line symbol.
    TComInterface<ILineSymbol> outline;
    fill->get_Outline(&outline);
    if (!outline)
        return;
    symbol_state line;
    // The outline is described into a separate state and copied field by field, because a fill's
    // own style field holds the fill style.
    describe_line(outline, line);
    s.outline = true;
    s.outline_color = line.color;
    s.outline_null_color = line.null_color;
    s.outline_width = line.width;
    s.outline_style = line.style;
}

HRESULT all(std::initializer_list<HRESULT> results) {
    // Every argument has already been evaluated before this runs, so every setter is called even
    // when an earlier one fails. The first failure in list order is returned.
    for (HRESULT hr : results)
        if (FAILED(hr))
            return hr;
    return S_OK;
}

HRESULT new_line(const symbol_state& s, TComInterface<ISymbol>& out) {
    auto line = hold<ISimpleLineSymbol>(new line_symbol_obj());
    // out is set before the setters run. make_symbol hands it on only when every setter succeeded.
    out = offered<ISymbol>(line);
    return all({line->put_Color(new_color(s.color, s.null_color)), line->put_Width(s.width),
                line->put_Style(static_cast<esriSimpleLineStyle>(s.style))});
}

HRESULT new_marker(const symbol_state& s, TComInterface<ISymbol>& out) {
    auto marker = hold<ISimpleMarkerSymbol>(new marker_symbol_obj());
    out = offered<ISymbol>(marker);
    return all({marker->put_Color(new_color(s.color, s.null_color)), marker->put_Size(s.size),
                marker->put_Style(static_cast<esriSimpleMarkerStyle>(s.style)),
                marker->put_Outline(s.outline ? VARIANT_TRUE : VARIANT_FALSE),
                marker->put_OutlineColor(new_color(s.outline_color, s.outline_null_color)),
                marker->put_OutlineSize(s.outline_width)});
}

HRESULT new_fill(const symbol_state& s, TComInterface<ISymbol>& out) {
    auto fill = hold<ISimpleFillSymbol>(new fill_symbol_obj());
    out = offered<ISymbol>(fill);
    HRESULT hr = all({fill->put_Color(new_color(s.color, s.null_color)),
                      fill->put_Style(static_cast<esriSimpleFillStyle>(s.style))});
    // Without an outline in the state, the fill's default outline is cleared with
    // put_Outline(nullptr). A state with outline false therefore gives a fill drawn without
    // outline.
    if (FAILED(hr) || !s.outline)
        return SUCCEEDED(hr) ? fill->put_Outline(nullptr) : hr;
    symbol_state line;
    // kind is set to "line" so new_line builds the same shape of state that describe_line gives.
    // The line's raster code stays the state's default.
    line.kind = "line";
    line.color = s.outline_color;
    line.null_color = s.outline_null_color;
    line.width = s.outline_width;
    line.style = s.outline_style;
    TComInterface<ISymbol> outline;
    hr = new_line(line, outline);
    return SUCCEEDED(hr) ? fill->put_Outline(offered<ILineSymbol>(outline)) : hr;
}

// A style or raster code read from a description is a plain number; it must
// lie among the enumeration's values before it may become one.
HRESULT check_codes(const symbol_state& s) {
    // Any kind other than line or marker is checked against the fill range. Kinds that are none of
    // the three are refused afterwards by make_symbol.
    int last_style = esriSFSNull;
    if (s.kind == "line")
        last_style = esriSLSNull;
    else if (s.kind == "marker")
        last_style = esriSMSDiamond;
    if (s.style < 0 || s.style > last_style)
        return fail(E_INVALIDARG,
                    "a " + s.kind + " style lies in 0 to " + std::to_string(last_style));
    // The outline style is checked only for fills that carry an outline. For markers,
    // outline_style is never used.
    if (s.kind == "fill" && s.outline && (s.outline_style < 0 || s.outline_style > esriSLSNull))
        return fail(E_INVALIDARG, "a line style lies in 0 to " + std::to_string(esriSLSNull));
    if (s.rop2 < esriROPBlack || s.rop2 > esriROPWhite)
        return fail(E_INVALIDARG, "a raster operation lies in 1 to 16");
    return S_OK;
}

} // namespace

symbol_state describe_symbol(ISymbol* symbol) {
    symbol_state s;
    if (!symbol)
        return s;
    // Fill is tested first, then marker, then line, so an object offering several of these
    // interfaces is described as the first match. One offering none keeps an empty kind.
    if (auto fill = offered<IFillSymbol>(symbol)) {
        s.kind = "fill";
        describe_fill(fill, s);
    } else if (auto marker = offered<IMarkerSymbol>(symbol)) {
        s.kind = "marker";
        describe_marker(marker, s);
    } else if (auto line = offered<ILineSymbol>(symbol)) {
        s.kind = "line";
        describe_line(line, s);
    }
    esriRasterOpCode rop2 = esriROPCopyPen;
    // The raster code is read for every symbol, including one of no known kind.
    symbol->get_ROP2(&rop2);
    s.rop2 = rop2;
    return s;
}

HRESULT make_symbol(const symbol_state& state, ISymbol** symbol) {
    if (!symbol)
        return E_POINTER;
    *symbol = nullptr;
    // An empty kind skips the checks. No symbol is made and the result is S_OK with a null output.
    if (!state.kind.empty()) {
        HRESULT hr = check_codes(state);
        if (FAILED(hr))
            return hr;
    }
    TComInterface<ISymbol> made;
    HRESULT hr = S_OK;
    // The codes are checked before any cast, so a number outside an enumeration never becomes that
    // enumeration.
    if (state.kind == "line")
        hr = new_line(state, made);
    else if (state.kind == "marker")
        hr = new_marker(state, made);
    else if (state.kind == "fill")
        hr = new_fill(state, made);
    else if (!state.kind.empty())
        return fail(E_INVALIDARG, "no symbol of the kind " + state.kind);
    if (SUCCEEDED(hr) && made)
        hr = made->put_ROP2(static_cast<esriRasterOpCode>(state.rop2));
    if (SUCCEEDED(hr))
        *symbol = made.Detach();
    return hr;
}

HRESULT create_simple_line_symbol(REFIID riid, void** object) {
    // Each factory makes a new symbol with the defaults of its class and answers the query for
    // riid.
    return create_object<line_symbol_obj>(riid, object);
}
HRESULT create_simple_marker_symbol(REFIID riid, void** object) {
    return create_object<marker_symbol_obj>(riid, object);
}
HRESULT create_simple_fill_symbol(REFIID riid, void** object) {
    return create_object<fill_symbol_obj>(riid, object);
}

} // namespace ko_host
