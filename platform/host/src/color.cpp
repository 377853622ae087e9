// RGB colours: 0x00BBGGRR, black and not null at first.
#include "esri_com/esridisplay_tlb.h"
#include "drawing.h"
#include "host_classes.h"
#include "host_object.h"

using namespace Esridisplay_tlb;

namespace ko_host {
namespace {

// Holds the colour packed as 0x00BBGGRR, with red in the low byte, and keeps the null flag apart,
// so a null colour keeps its RGB value.
class rgb_color_obj final : public IRgbColor, public host_object {
public:
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_RGB(LONG* rgb) override { return get_value(rgb, rgb_); }
    HRESULT STDMETHODCALLTYPE put_RGB(LONG rgb) override {
        // The top byte is dropped: 0x12345678 is stored as 0x345678.
        rgb_ = rgb & 0xFFFFFF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NullColor(VARIANT_BOOL* null_color) override {
        return get_bool(null_color, null_);
    }
    HRESULT STDMETHODCALLTYPE put_NullColor(VARIANT_BOOL null_color) override {
        null_ = null_color != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Red(LONG* red) override { return get_value(red, channel(0)); }
    HRESULT STDMETHODCALLTYPE put_Red(LONG red) override { return put_channel(0, red); }
    HRESULT STDMETHODCALLTYPE get_Green(LONG* green) override {
        return get_value(green, channel(8));
    }
    HRESULT STDMETHODCALLTYPE put_Green(LONG green) override { return put_channel(8, green); }
    HRESULT STDMETHODCALLTYPE get_Blue(LONG* blue) override { return get_value(blue, channel(16)); }
    HRESULT STDMETHODCALLTYPE put_Blue(LONG blue) override { return put_channel(16, blue); }

protected:
    // IUnknown, IColor and IRgbColor share one pointer.
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IColor, IRgbColor>(riid))
            return static_cast<IRgbColor*>(this);
        return nullptr;
    }

private:
    // Shift 0 gives red, 8 gives green and 16 gives blue, matching the 0x00BBGGRR layout.
    LONG channel(int shift) const { return (rgb_ >> shift) & 0xFF; }
    HRESULT put_channel(int shift, LONG value) {
        // A value out of range fails and leaves the colour as it was.
        if (value < 0 || value > 255)
            return fail(E_INVALIDARG, "a colour channel lies in 0 to 255");
        // Clears only this channel and then sets it: with 0x00112233, putting green 0xAA clears
        // 0x22 to give 0x00110033, then ORs in 0xAA00 to give 0x0011AA33.
        rgb_ = (rgb_ & ~(0xFF << shift)) | (value << shift);
        return S_OK;
    }
    LONG rgb_ = 0;
    bool null_ = false;
};

} // namespace

HRESULT create_rgb_color(REFIID riid, void** object) {
    return create_object<rgb_color_obj>(riid, object);
}

// Setting the value through put_RGB applies the 24-bit mask, so a stray top byte is dropped here
// too.
TComInterface<IColor> new_color(LONG rgb, bool null_color) {
    auto color = hold<IColor>(new rgb_color_obj());
    color->put_RGB(rgb);
    color->put_NullColor(null_color ? VARIANT_TRUE : VARIANT_FALSE);
    return color;
}

bool color_value(IColor* color, LONG& rgb, bool& null_color) {
    // The outputs are reset first, so a failed read leaves black and not null.
    rgb = 0;
    null_color = false;
    VARIANT_BOOL is_null = VARIANT_FALSE;
    if (!color || FAILED(color->get_RGB(&rgb)) || FAILED(color->get_NullColor(&is_null)))
        return false;
    null_color = is_null != VARIANT_FALSE;
    return true;
}

// Makes a new, separate object; a null or unreadable colour gives opaque black, because
// color_value leaves its defaults.
TComInterface<IColor> copy_color(IColor* color) {
    LONG rgb = 0;
    bool null_color = false;
    color_value(color, rgb, null_color);
    return new_color(rgb, null_color);
}

} // namespace ko_host
