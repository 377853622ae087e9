// The application's display. Nothing is shown: every call that the display
// accepts is recorded with the symbol and the shape as they were then, and
// shapes drawn with the XOR pen are counted on or off the screen. Drawing
// happens between StartDrawing and FinishDrawing, with a symbol set.
#include <map>
#include <sstream>

#include "drawing.h"
#include "esri_com/esriarcmapui_tlb.h"
#include "geometry.h"
#include "host_classes.h"

using namespace Esriarcmapui_tlb;
using namespace Esridisplay_tlb;
using namespace Esrigeometry_tlb;

namespace ko_host {
namespace {

// The parts of a shape as x, y lists: one per path or ring, one for a point
// or multipoint.
std::vector<std::vector<double>> shape_parts(IGeometry* shape) {
    // A multipart gives one list per path or ring, any other host geometry gives one list of its
    // vertices, and a shape that is not a host object gives no lists.
    std::vector<std::vector<double>> parts;
    // x and y alternate: points (1, 2) and (3, 4) give {1, 2, 3, 4}.
    auto flatten = [](const std::vector<vertex>& points) {
        std::vector<double> xy;
        for (const vertex& p : points) {
            xy.push_back(p.x);
            xy.push_back(p.y);
        }
        return xy;
    };
    if (auto* whole = impl_of<multipart>(shape)) {
        for (size_t i = 0; i < whole->part_count(); ++i)
            parts.push_back(flatten(whole->part(i).points()));
    } else if (auto* single = impl_of<geometry_object>(shape)) {
        parts.push_back(flatten(single->vertices()));
    }
    return parts;
}

drawing_call named_call(const char* name) {
    drawing_call call;
    call.call = name;
    return call;
}

// Checks each call against the drawing state and the current symbol. Only accepted calls are
// appended to calls_, while XOR draws are also counted per key in xor_drawn_.
class display_obj final : public IAppDisplay, public host_object {
public:
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE StartDrawing(OLE_HANDLE device_context, SHORT cache_id) override {
        // A nested StartDrawing is refused and not recorded.
        if (drawing_)
            return fail(E_FAIL, "drawing has started already");
        drawing_ = true;
        drawing_call call = named_call("StartDrawing");
        call.device_context = device_context;
        call.cache_id = cache_id;
        calls_.push_back(call);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FinishDrawing() override {
        if (!drawing_)
            return fail(E_FAIL, "drawing has not started");
        drawing_ = false;
        calls_.push_back(named_call("FinishDrawing"));
        return S_OK;
    }
    // A symbol may be set outside StartDrawing and FinishDrawing, and it stays set after
    // FinishDrawing, because nothing resets symbol_.
    HRESULT STDMETHODCALLTYPE SetSymbol(ISymbol* symbol) override {
        if (!symbol)
            return E_POINTER;
        // The symbol is kept by reference and described again at each draw, so changes made to it
        // after SetSymbol appear in later Draw records.
        symbol_ = symbol;
        drawing_call call = named_call("SetSymbol");
        call.symbol = describe_symbol(symbol);
        calls_.push_back(call);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawPoint(IGeometry* shape) override {
        return draw("DrawPoint", shape, esriGeometryPoint);
    }
    HRESULT STDMETHODCALLTYPE DrawMultipoint(IGeometry* shape) override {
        return draw("DrawMultipoint", shape, esriGeometryMultipoint);
    }
    HRESULT STDMETHODCALLTYPE DrawPolyline(IGeometry* shape) override {
        return draw("DrawPolyline", shape, esriGeometryPolyline);
    }
    HRESULT STDMETHODCALLTYPE DrawPolygon(IGeometry* shape) override {
        return draw("DrawPolygon", shape, esriGeometryPolygon);
    }

    const std::vector<drawing_call>& calls() const { return calls_; }
    // Clears only the record and the XOR counts; the drawing state and the symbol stay as they
    // are.
    void clear() {
        calls_.clear();
        xor_drawn_.clear();
    }
    // A shape drawn an odd number of times counts as shown: three XOR draws leave it on screen,
    // two erase it.
    int xor_shapes() const {
        int shown = 0;
        for (const auto& shape : xor_drawn_)
            shown += shape.second % 2;
        return shown;
    }

protected:
    // IDisplay, IScreenDisplay and IAppDisplay all answer with the one IAppDisplay pointer.
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IDisplay, IScreenDisplay, IAppDisplay>(riid))
            return static_cast<IAppDisplay*>(this);
        return nullptr;
    }

private:
    // The checks run in order (null shape, drawing not started, no symbol, wrong kind of shape),
    // and each failure returns before anything is recorded or counted.
    HRESULT draw(const char* name, IGeometry* shape, esriGeometryType type) {
        if (!shape)
            return E_POINTER;
        if (!drawing_)
            return fail(E_FAIL, "drawing has not started");
        if (!symbol_)
            return fail(E_FAIL, "no symbol to draw with");
        esriGeometryType given = esriGeometryNull;
        // If the read fails, given stays esriGeometryNull, which matches none of the four draw
        // calls, so the shape is refused.
        shape->get_GeometryType(&given);
        if (given != type)
            return fail(E_INVALIDARG, std::string(name) + " draws another kind of shape");
        drawing_call call = named_call(name);
        call.symbol = describe_symbol(symbol_);
        call.geometry_type = given;
        call.parts = shape_parts(shape);
        // Only shapes drawn with the XOR pen (rop2 of 7) are counted toward xor_shapes_on_screen.
        if (call.symbol.rop2 == esriROPXOrPen)
            ++xor_drawn_[key(call)];
        calls_.push_back(call);
        return S_OK;
    }

    // The same shape in the same colour: XOR drawing takes it away again.
    static std::string key(const drawing_call& call) {
        // Seventeen significant digits keep distinct doubles distinct in the key. Width and size
        // are not part of the key, so the same shape in the same colour and kind cancels out even
        // when it is drawn thicker.
        std::ostringstream k;
        k.precision(17);
        k << call.geometry_type << ' ' << call.symbol.kind << ' ' << call.symbol.color;
        for (const auto& part : call.parts) {
            k << '|';
            for (double v : part)
                k << v << ' ';
        }
        return k.str();
    }

    bool drawing_ = false;
    TComInterface<ISymbol> symbol_;
    std::vector<drawing_call> calls_;
    std::map<std::string, int> xor_drawn_;
};

// Accepts the display itself or an object that answers IMxApplication, and gives null for anything
// else. The pointer holds no reference, so it is valid only while the application keeps its
// display.
display_obj* display_of(IUnknown* object) {
    if (auto* display = impl_of<display_obj>(object))
        return display;
    IMxApplication* application = nullptr;
    if (!object ||
        FAILED(object->QueryInterface(IID_IMxApplication, reinterpret_cast<void**>(&application))))
        return nullptr;
    TComInterface<IAppDisplay> display;
    application->get_Display(&display);
    application->Release();
    return impl_of<display_obj>(display);
}

} // namespace

TComInterface<IAppDisplay> new_app_display() {
    return hold<IAppDisplay>(new display_obj());
}

std::vector<drawing_call> recorded_drawing(IUnknown* display) {
    display_obj* d = display_of(display);
    // Returns a copy of the record, so later drawing does not change a list the caller already
    // has.
    return d ? d->calls() : std::vector<drawing_call>();
}

void clear_recorded_drawing(IUnknown* display) {
    if (display_obj* d = display_of(display))
        d->clear();
}

int xor_shapes_on_screen(IUnknown* display) {
    display_obj* d = display_of(display);
    return d ? d->xor_shapes() : 0;
}

} // namespace ko_host
