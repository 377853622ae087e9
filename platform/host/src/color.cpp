// RGB colours: 0x00BBGGRR, black and not null at first.
#include "esri_com/esridisplay_tlb.h"
#include "host_classes.h"
#include "host_object.h"

using namespace Esridisplay_tlb;

namespace ko_host {
namespace {

class rgb_color_obj final : public IRgbColor, public host_object {
public:
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_RGB(LONG* rgb) override { return get(rgb, rgb_); }
    HRESULT STDMETHODCALLTYPE put_RGB(LONG rgb) override {
        rgb_ = rgb & 0xFFFFFF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NullColor(VARIANT_BOOL* null_color) override {
        if (!null_color)
            return E_POINTER;
        *null_color = null_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_NullColor(VARIANT_BOOL null_color) override {
        null_ = null_color != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Red(LONG* red) override { return get(red, channel(0)); }
    HRESULT STDMETHODCALLTYPE put_Red(LONG red) override { return put_channel(0, red); }
    HRESULT STDMETHODCALLTYPE get_Green(LONG* green) override { return get(green, channel(8)); }
    HRESULT STDMETHODCALLTYPE put_Green(LONG green) override { return put_channel(8, green); }
    HRESULT STDMETHODCALLTYPE get_Blue(LONG* blue) override { return get(blue, channel(16)); }
    HRESULT STDMETHODCALLTYPE put_Blue(LONG blue) override { return put_channel(16, blue); }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IColor, IRgbColor>(riid))
            return static_cast<IRgbColor*>(this);
        return nullptr;
    }

private:
    static HRESULT get(LONG* out, LONG value) {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }
    LONG channel(int shift) const { return (rgb_ >> shift) & 0xFF; }
    HRESULT put_channel(int shift, LONG value) {
        if (value < 0 || value > 255)
            return fail(E_INVALIDARG, "a colour channel lies in 0 to 255");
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

} // namespace ko_host
