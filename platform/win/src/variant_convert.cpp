// VariantChangeType: conversions between the scalar types, texts, dates and
// interfaces. Numbers go through long double, which holds every 64-bit
// integer exactly; fractions round half to even, as OLE Automation does.
// Texts use '.' as the decimal separator whatever the locale.
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "ko_win_standin.h"
#include "variant_internal.h"

namespace ko_win {

// Reads through a VT_BYREF variant into a by-value one of the base type. The result borrows: a
// string or interface pointer is copied with no new string or reference, so value must not be
// cleared. A by-value source is returned as is.
HRESULT dereference(const VARIANT& src, VARIANT& value) {
    if (!(src.vt & VT_BYREF)) {
        value = src;
        return S_OK;
    }
    if (!src.byref)
        return E_INVALIDARG;
    VARTYPE base = src.vt & VT_TYPEMASK;
    if (base == VT_VARIANT)
        return dereference(*src.pvarVal, value);
    VariantInit(&value);
    value.vt = base;
    // Copies as many bytes as the base type is wide from the pointee into the start of the union.
    // Every other type copies 8 bytes.
    switch (base) {
    case VT_I1:
    case VT_UI1:
        std::memcpy(&value.llVal, src.byref, 1);
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        std::memcpy(&value.llVal, src.byref, 2);
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        std::memcpy(&value.llVal, src.byref, 4);
        break;
    default:
        std::memcpy(&value.llVal, src.byref, 8);
        break;
    }
    return S_OK;
}

} // namespace ko_win

namespace {

using ko_win::dereference;

// The scalar types that to_number turns into a number without going through a string or an object.
bool is_number_type(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BOOL:
        return true;
    default:
        return false;
    }
}

// Converts the whole BSTR to UTF-8, using SysStringLen so embedded nulls are included. Trims
// spaces, tabs, CR and LF at both ends. A null or all-blank text gives "".
std::string trimmed_ascii(BSTR text) {
    std::string s = ko_win::utf16_to_utf8(text ? std::u16string(text, SysStringLen(text)) : u"");
    size_t b = s.find_first_not_of(" \t\r\n");
    size_t e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool equals_ignore_case(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b))
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(b[i]))
            return false;
    return true;
}

// A decimal number: [sign] digits [. digits] [e [sign] digits].
HRESULT parse_number(BSTR text, long double& value) {
    std::string s = trimmed_ascii(text);
    // The sign is removed by hand because from_chars accepts no '+' and no '-' for the unsigned
    // read. A second sign, as in "+-1", is refused.
    bool negative = !s.empty() && s[0] == '-';
    size_t start = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    const char* first = s.data() + start;
    const char* last = s.data() + s.size();
    if (first == last || *first == '-' || *first == '+')
        return DISP_E_TYPEMISMATCH;
    // Whole numbers are read as a 64-bit unsigned integer first, so values up to
    // 18446744073709551615 stay exact where a double would round. Anything else, such as "2.5",
    // "1e3" or a 20-digit number out of range, falls through to the double read.
    unsigned long long whole = 0;
    auto r = std::from_chars(first, last, whole);
    if (r.ec == std::errc() && r.ptr == last) {
        value = negative ? -static_cast<long double>(whole) : static_cast<long double>(whole);
        return S_OK;
    }
    double d = 0;
    auto rd = std::from_chars(first, last, d, std::chars_format::general);
    // Leftover characters, as in "12abc", are a type mismatch. A number too large for a double,
    // such as "1e999", is an overflow. So is "inf", which from_chars reads as infinity.
    if (rd.ptr != last || (rd.ec != std::errc() && rd.ec != std::errc::result_out_of_range))
        return DISP_E_TYPEMISMATCH;
    if (rd.ec == std::errc::result_out_of_range || std::isinf(d))
        return DISP_E_OVERFLOW;
    value = negative ? -d : d;
    return S_OK;
}

// Reads the object's default property (DISPID_VALUE) with no arguments. VARIANT_NOVALUEPROP
// forbids this. Any failure of Invoke is reported as a type mismatch, with result cleared.
HRESULT default_value(IDispatch* object, USHORT flags, VARIANT& result) {
    if (!object || (flags & VARIANT_NOVALUEPROP))
        return DISP_E_TYPEMISMATCH;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VariantInit(&result);
    HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result,
                                nullptr, nullptr);
    if (FAILED(hr)) {
        VariantClear(&result);
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

HRESULT to_number(const VARIANT& v, USHORT flags, long double& out);

// The default value must not itself be an object, so a conversion makes at most one property get.
HRESULT number_of_dispatch(IDispatch* object, USHORT flags, long double& out) {
    VARIANT value;
    HRESULT hr = default_value(object, flags, value);
    if (FAILED(hr))
        return hr;
    hr = value.vt == VT_DISPATCH ? DISP_E_TYPEMISMATCH : to_number(value, flags, out);
    VariantClear(&value);
    return hr;
}

// VT_BOOL and the texts "true" and "false" (any case) give -1 and 0. Currency is scaled down from
// ten-thousandths. VT_NULL is a mismatch.
HRESULT to_number(const VARIANT& v, USHORT flags, long double& out) {
    switch (v.vt) {
    case VT_EMPTY:
        out = 0;
        return S_OK;
    case VT_I1:
        out = v.cVal;
        return S_OK;
    case VT_UI1:
        out = v.bVal;
        return S_OK;
    case VT_I2:
        out = v.iVal;
        return S_OK;
    case VT_UI2:
        out = v.uiVal;
        return S_OK;
    case VT_I4:
        out = v.lVal;
        return S_OK;
    case VT_UI4:
        out = v.ulVal;
        return S_OK;
    case VT_INT:
        out = v.intVal;
        return S_OK;
    case VT_UINT:
        out = v.uintVal;
        return S_OK;
    case VT_I8:
        out = v.llVal;
        return S_OK;
    case VT_UI8:
        out = v.ullVal;
        return S_OK;
    case VT_R4:
        out = v.fltVal;
        return S_OK;
    case VT_R8:
        out = v.dblVal;
        return S_OK;
    case VT_DATE:
        out = v.date;
        return S_OK;
    case VT_CY:
        out = static_cast<long double>(v.cyVal.int64) / 10000;
        return S_OK;
    case VT_BOOL:
        out = v.boolVal ? -1 : 0;
        return S_OK;
    case VT_BSTR: {
        std::string s = trimmed_ascii(v.bstrVal);
        if (equals_ignore_case(s, "true") || equals_ignore_case(s, "false")) {
            out = equals_ignore_case(s, "true") ? -1 : 0;
            return S_OK;
        }
        return parse_number(v.bstrVal, out);
    }
    case VT_DISPATCH:
        return number_of_dispatch(v.pdispVal, flags, out);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Rounds half to even under the default rounding mode (2.5 to 2, 3.5 to 4), then checks the
// rounded value against T's range. So 255.4 fits a VT_UI1, but 255.5 rounds to 256 and overflows.
// NaN overflows too.
template <class T> HRESULT fit_integer(long double value, T& out) {
    long double r = std::nearbyintl(value);
    if (std::isnan(r) || r < static_cast<long double>(std::numeric_limits<T>::min()) ||
        r > static_cast<long double>(std::numeric_limits<T>::max()))
        return DISP_E_OVERFLOW;
    out = static_cast<T>(r);
    return S_OK;
}

// Stores a number into dest, which already carries the target type.
HRESULT store_number(long double value, VARIANT& dest) {
    switch (dest.vt) {
    case VT_I1:
        return fit_integer(value, dest.cVal);
    case VT_UI1:
        return fit_integer(value, dest.bVal);
    case VT_I2:
        return fit_integer(value, dest.iVal);
    case VT_UI2:
        return fit_integer(value, dest.uiVal);
    case VT_I4:
        return fit_integer(value, dest.lVal);
    case VT_UI4:
        return fit_integer(value, dest.ulVal);
    case VT_INT:
        return fit_integer(value, dest.intVal);
    case VT_UINT:
        return fit_integer(value, dest.uintVal);
    case VT_I8:
        return fit_integer(value, dest.llVal);
    case VT_UI8:
        return fit_integer(value, dest.ullVal);
    case VT_CY:
        // Currency stores ten-thousandths: 1.23456 becomes 12345.6 and rounds to 12346 units.
        return fit_integer(value * 10000, dest.cyVal.int64);
    case VT_BOOL:
        // Any nonzero value, 0.1 included, becomes VARIANT_TRUE.
        dest.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case VT_R4:
        // Only the magnitude is checked. Values below the float's smallest step round toward zero
        // instead of failing.
        if (std::fabs(value) > FLT_MAX)
            return DISP_E_OVERFLOW;
        dest.fltVal = static_cast<float>(value);
        return S_OK;
    case VT_R8:
        if (std::fabs(value) > DBL_MAX)
            return DISP_E_OVERFLOW;
        dest.dblVal = static_cast<double>(value);
        return S_OK;
    case VT_DATE:
        // 0100-01-01 to 9999-12-31, the platform's range of dates.
        if (value < -657434.0L || value >= 2958466.0L)
            return DISP_E_OVERFLOW;
        dest.date = static_cast<double>(value);
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Formats with at most digits significant digits, as %g would. Trailing zeros are dropped, very
// large or small values get an exponent, and the exponent uses an upper-case E: 1e20 gives
// "1E+20".
std::string format_real(double value, int digits) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == 'e')
            c = 'E';
    return s;
}

// Only whole values arrive here. Negatives go through long long and the rest through unsigned long
// long, so the full VT_UI8 range prints.
std::string format_integer(long double value) {
    char buf[32];
    auto r = value < 0
                 ? std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value))
                 : std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long long>(value));
    return std::string(buf, r.ptr);
}

// Units are ten-thousandths: 25000 prints as "2.5" and 10000 as "1".
std::string format_currency(LONGLONG units) {
    std::string s = format_real(static_cast<double>(units) / 10000.0, 19);
    return s;
}

HRESULT to_text(const VARIANT& v, USHORT flags, std::string& out);

// Works like number_of_dispatch: one property get, and an object as the default value is a
// mismatch.
HRESULT text_of_dispatch(IDispatch* object, USHORT flags, std::string& out) {
    VARIANT value;
    HRESULT hr = default_value(object, flags, value);
    if (FAILED(hr))
        return hr;
    hr = value.vt == VT_DISPATCH ? DISP_E_TYPEMISMATCH : to_text(value, flags, out);
    VariantClear(&value);
    return hr;
}

HRESULT to_text(const VARIANT& v, USHORT flags, std::string& out) {
    switch (v.vt) {
    case VT_EMPTY:
        out.clear();
        return S_OK;
    case VT_R4:
        out = format_real(v.fltVal, 7);
        return S_OK;
    case VT_R8:
        out = format_real(v.dblVal, 15);
        return S_OK;
    case VT_CY:
        out = format_currency(v.cyVal.int64);
        return S_OK;
    case VT_DATE:
        return ko_win::date_to_text(v.date, out) ? S_OK : DISP_E_OVERFLOW;
    case VT_BOOL:
        // Either flag gives the words. Otherwise the text is -1 or 0, matching to_number's values
        // for VT_BOOL.
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
            out = v.boolVal ? "True" : "False";
        else
            out = v.boolVal ? "-1" : "0";
        return S_OK;
    case VT_DISPATCH:
        return text_of_dispatch(v.pdispVal, flags, out);
    default: {
        long double n;
        // Only integer types are left at this point, so format_integer sees whole numbers. Strings
        // and VT_NULL are mismatches.
        if (!is_number_type(v.vt) || FAILED(to_number(v, flags, n)))
            return DISP_E_TYPEMISMATCH;
        out = format_integer(n);
        return S_OK;
    }
    }
}

HRESULT to_bstr(const VARIANT& v, USHORT flags, VARIANT& dest) {
    std::string text;
    HRESULT hr = to_text(v, flags, text);
    if (FAILED(hr))
        return hr;
    // The UTF-8 text becomes the UTF-16 content of a new BSTR owned by dest.
    std::u16string wide = ko_win::utf8_to_utf16(text);
    dest.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return dest.bstrVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT to_date(const VARIANT& v, USHORT flags, VARIANT& dest) {
    if (v.vt == VT_BSTR) {
        DATE d;
        // A text is tried as a date first, as yyyy-mm-dd or dd.mm.yyyy with an optional time.
        // Failing that, a number such as "45000.5" is taken as a day count. store_number
        // range-checks it because dest already carries VT_DATE.
        if (ko_win::text_to_date(trimmed_ascii(v.bstrVal), d)) {
            dest.date = d;
            return S_OK;
        }
    }
    long double n;
    HRESULT hr = to_number(v, flags, n);
    return FAILED(hr) ? hr : store_number(n, dest);
}

// Only interfaces convert to interfaces. A null pointer converts to a null pointer with S_OK.
// Otherwise QueryInterface puts a new reference, owned by dest, in punkVal.
HRESULT to_interface(const VARIANT& v, VARTYPE vt, VARIANT& dest) {
    if (v.vt != VT_UNKNOWN && v.vt != VT_DISPATCH)
        return DISP_E_TYPEMISMATCH;
    dest.punkVal = nullptr;
    if (!v.punkVal)
        return S_OK;
    const IID& iid = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
    return v.punkVal->QueryInterface(iid, reinterpret_cast<void**>(&dest.punkVal));
}

// Converts the (dereferenced) value into a fresh variant of type vt.
HRESULT convert(const VARIANT& v, USHORT flags, VARTYPE vt, VARIANT& dest) {
    // When the types match, the result is a deep copy. Otherwise dest gets vt first, and the
    // branch for that type fills in the value.
    VariantInit(&dest);
    if (vt == v.vt)
        return VariantCopy(&dest, &v);
    dest.vt = vt;
    switch (vt) {
    case VT_EMPTY:
        return S_OK;
    case VT_NULL:
        // Only VT_EMPTY becomes VT_NULL. VT_ERROR is reached only by copying a VT_ERROR through
        // the same-type branch above.
        return v.vt == VT_EMPTY ? S_OK : DISP_E_TYPEMISMATCH;
    case VT_BSTR:
        return to_bstr(v, flags, dest);
    case VT_DATE:
        return to_date(v, flags, dest);
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return to_interface(v, vt, dest);
    case VT_ERROR:
        return DISP_E_TYPEMISMATCH;
    // All remaining targets are numeric. The source becomes a long double and store_number fits
    // it. For example, " 2.5 " to VT_I4 trims to "2.5", reads as 2.5 and rounds to 2.
    default: {
        long double n;
        HRESULT hr = to_number(v, flags, n);
        return FAILED(hr) ? hr : store_number(n, dest);
    }
    }
}

} // namespace

extern "C" {

// The locale is ignored. The target type must be by value and pass valid_vartype. The source may
// be by reference and is read through first.
HRESULT WINAPI VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID, USHORT flags,
                                   VARTYPE vt) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (!ko_win::valid_vartype(src->vt) || (vt & (VT_BYREF | VT_ARRAY)) ||
        !ko_win::valid_vartype(vt))
        return DISP_E_BADVARTYPE;
    VARIANT value;
    HRESULT hr = dereference(*src, value);
    if (FAILED(hr))
        return hr;
    VARIANT result;
    hr = convert(value, flags, vt, result);
    // On failure, dest is left untouched and result is dropped by marking it empty.
    if (FAILED(hr)) {
        result.vt = VT_EMPTY;
        return hr;
    }
    // dest may be src itself: it is cleared only now that the result stands.
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *dest = result;
    return S_OK;
}

HRESULT WINAPI VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags,
                                 VARTYPE vt) {
    return VariantChangeTypeEx(dest, src, 0, flags, vt);
}

} // extern "C"
