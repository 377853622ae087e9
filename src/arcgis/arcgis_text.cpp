#include "arcgis/arcgis_text.h"

#include <vector>

#include <sysutils.hpp>

using namespace Esridisplay_tlb;

namespace {

// The result of the last to_wide_text call. It holds the longest path the
// platform can hand over, and it never moves: the pointer of an earlier call
// shows whatever the last call put there, whatever the lengths.
const int wide_text_capacity = 4096;
OLECHAR wide_text_buffer[wide_text_capacity + 1];

// The empty host text, spelled so that it is a text of OLECHAR whatever the
// platform's OLECHAR is.
const OLECHAR empty_wide_text[] = {0};

} // namespace

// A text longer than the buffer is no name of the platform's files and
// counts as one that cannot be converted: it gives the empty text.
const OLECHAR* to_wide_text(const char* text) {
    if (!text)
        text = "";
    const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (size <= 0 || size > wide_text_capacity + 1 ||
        MultiByteToWideChar(CP_ACP, 0, text, -1, wide_text_buffer, size) == 0)
        wide_text_buffer[0] = 0;
    return wide_text_buffer;
}

TComInterface<IColor> make_rgb_color(int color) {
    TComInterface<IColor> result = create_host_object<IColor>(CLSID_RgbColor);
    result->put_RGB(color);
    return result;
}

TComInterface<IColor> make_null_color() {
    TComInterface<IColor> result = create_host_object<IColor>(CLSID_RgbColor);
    result->put_NullColor(VARIANT_TRUE);
    return result;
}

Tko_host_string::Tko_host_string(const char* text) {
    if (!text)
        text = "";
    int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    f_text = SysAllocStringLen(nullptr, size > 1 ? size - 1 : 0);
    if (size <= 1 || MultiByteToWideChar(CP_ACP, 0, text, -1, f_text, size) == 0)
        f_text[0] = 0;
}

Tko_host_string::Tko_host_string(const OLECHAR* text)
    : f_text(SysAllocString(text ? text : empty_wide_text)) {}

Tko_host_string::~Tko_host_string() {
    SysFreeString(f_text);
}

std::string host_string_text(BSTR text) {
    std::string result;
    if (text) {
        int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
        if (size > 1) {
            std::vector<char> converted(size, 0);
            WideCharToMultiByte(CP_ACP, 0, text, -1, converted.data(), size, nullptr, nullptr);
            result = converted.data();
        }
    }
    SysFreeString(text);
    return result;
}

Tko_missing_arg::Tko_missing_arg() {
    VariantInit(&f_value);
    f_value.vt = VT_ERROR;
    f_value.scode = DISP_E_PARAMNOTFOUND;
}

Tko_missing_arg::~Tko_missing_arg() {
    VariantClear(&f_value);
}

void throw_no_host_object(REFCLSID clsid) {
    OLECHAR text[40] = {};
    StringFromGUID2(clsid, text, 40);
    throw Exception("Хост не создал объект класса " + host_string_text(SysAllocString(text)) + ".");
}

void throw_missing_host_object(const char* what) {
    throw Exception(std::string("Нет объекта хоста для операции ") + what + ".");
}
