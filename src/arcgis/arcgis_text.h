// The border to the host: texts to and from host strings, new host objects,
// host colours. Texts of the system are 8-bit in the ANSI code page; the host
// takes UTF-16 host strings.
#ifndef KO_ARCGIS_ARCGIS_TEXT_H
#define KO_ARCGIS_ARCGIS_TEXT_H

#include <string>

#include <windows.h>
#include <utilcls.h>

#include "esri_com/esridisplay_tlb.h"

// A text of the host's characters, whatever the platform's OLECHAR is.
typedef std::basic_string<OLECHAR> Tko_wide_string;

// Converts a text into the module's one UTF-16 buffer and returns it; the
// pointer shows the text until the next call. A text that cannot be
// converted, or that is longer than the longest path (4096 characters),
// gives the empty text.
const OLECHAR* to_wide_text(const char* text);

// A new host colour with the RGB value (0x00BBGGRR).
TComInterface<Esridisplay_tlb::IColor> make_rgb_color(int color);
// A new host colour marked as the null colour.
TComInterface<Esridisplay_tlb::IColor> make_null_color();

// A host string made for one call and freed after it: an 8-bit text through
// the ANSI code page, or a UTF-16 text as it is. An empty text gives an empty
// host string, never a missing one.
class Tko_host_string {
public:
    explicit Tko_host_string(const char* text);
    explicit Tko_host_string(const OLECHAR* text);
    ~Tko_host_string();
    Tko_host_string(const Tko_host_string&) = delete;
    Tko_host_string& operator=(const Tko_host_string&) = delete;
    operator BSTR() const { return f_text; }

private:
    BSTR f_text;
};

// The 8-bit text of a host string that the host handed back; frees it.
std::string host_string_text(BSTR text);

// The missing optional argument of a host method: VT_ERROR with
// DISP_E_PARAMNOTFOUND, cleared when it goes.
class Tko_missing_arg {
public:
    Tko_missing_arg();
    ~Tko_missing_arg();
    Tko_missing_arg(const Tko_missing_arg&) = delete;
    Tko_missing_arg& operator=(const Tko_missing_arg&) = delete;
    VARIANT* get() { return &f_value; }

private:
    VARIANT f_value;
};

// Ends the operation with an exception of the class library: the host made
// no object of the class.
[[noreturn]] void throw_no_host_object(REFCLSID clsid);
// Ends the operation with an exception: a host object the operation needs is
// missing; what names the operation.
[[noreturn]] void throw_missing_host_object(const char* what);
// Ends the operation with an exception when a host object the operation
// needs is missing. Inline: the conversions test every host point they read.
inline void require_host_object(const void* object, const char* what) {
    if (!object)
        throw_missing_host_object(what);
}

// A new host object: created with no outer object in every class context as
// IUnknown, put into the running state, then converted to T through the
// holder (whose failure is reported and ends the operation). A host that
// makes no object ends the operation with an exception.
template <class T> TComInterface<T> create_host_object(REFCLSID clsid) {
    TComInterface<IUnknown> created;
    CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&created));
    if (!created)
        throw_no_host_object(clsid);
    OleRun(created);
    TComInterface<T> result(created.get());
    return result;
}

#endif
