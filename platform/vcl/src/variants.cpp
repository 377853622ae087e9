// Variants and their conversions.
#include "ko_win_standin.h"
#include "variants.hpp"

// VariantInit leaves the value as VT_EMPTY, so a default Variant counts as Empty for VarIsEmpty
// and converts to 0.0 and to an empty string.
Variant::Variant() {
    VariantInit(&v_);
}

// VariantCopyInd follows a VT_BYREF reference and stores the value it points to. The held VARIANT
// is therefore never by-reference. A failed copy becomes an EVariantError rather than a half-built
// object.
Variant::Variant(const VARIANT& v) {
    VariantInit(&v_);
    if (FAILED(VariantCopyInd(&v_, &v)))
        throw EVariantError("Invalid variant operation");
}

// Delegating to the VARIANT constructor means copies get the same by-reference resolution and the
// same exception on failure.
Variant::Variant(const Variant& v) : Variant(v.v_) {}

Variant::Variant(int value) {
    VariantInit(&v_);
    v_.vt = VT_I4;
    v_.lVal = value;
}

Variant::Variant(double value) {
    VariantInit(&v_);
    v_.vt = VT_R8;
    v_.dblVal = value;
}

Variant::Variant(bool value) {
    VariantInit(&v_);
    v_.vt = VT_BOOL;
    v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

Variant::Variant(const String& value) {
    VariantInit(&v_);
    // The 8-bit text is taken in the ANSI code page and stored as a BSTR. The explicit length
    // keeps any embedded NUL characters.
    std::u16string w = ko_win::ansi_to_utf16(value);
    v_.vt = VT_BSTR;
    v_.bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

// A null pointer is treated as an empty string rather than rejected.
Variant::Variant(const char* value) : Variant(String(value ? value : "")) {}

// VariantClear frees what the value owns, such as a BSTR's memory.
Variant::~Variant() {
    VariantClear(&v_);
}

Variant& Variant::operator=(const Variant& v) {
    // The self-check matters because clearing v_ first would destroy the source before it is
    // copied.
    if (this != &v) {
        VariantClear(&v_);
        VariantCopyInd(&v_, &v.v_);
    }
    return *this;
}

// Follows the rules of VarToDouble, so a Null or non-numeric string throws EVariantError.
Variant::operator double() const {
    return VarToDouble(*this);
}

// Builds VT_NULL, which is distinct from the VT_EMPTY of a default Variant: VarToStr gives "" for
// both, but VarToDouble throws for Null and gives 0.0 for Empty.
Variant Variant::Null() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_NULL;
    return Variant(v);
}

bool VarIsNull(const Variant& v) {
    return v.Type() == VT_NULL;
}

bool VarIsEmpty(const Variant& v) {
    return v.Type() == VT_EMPTY;
}

namespace {

// Names used only in conversion error messages; every type not listed shows as "Variant".
const char* type_name(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
        return "Empty";
    case VT_NULL:
        return "Null";
    case VT_BSTR:
        return "String";
    case VT_DISPATCH:
        return "Dispatch";
    case VT_UNKNOWN:
        return "Unknown";
    case VT_ERROR:
        return "Error";
    default:
        return "Variant";
    }
}

// For example, converting Null to a double throws "Could not convert variant of type (Null) into
// type (Double)".
[[noreturn]] void cannot_convert(VARTYPE vt, const char* to) {
    throw EVariantError(String("Could not convert variant of type (") + type_name(vt) +
                        ") into type (" + to + ")");
}

// Widens each integer variant type to int64_t so callers handle all of them in one branch. It
// returns false for every other type, including by-reference ones.
bool integer_of(const VARIANT& v, int64_t& out) {
    switch (v.vt) {
    case VT_I1:
        out = v.cVal;
        return true;
    case VT_UI1:
        out = v.bVal;
        return true;
    case VT_I2:
        out = v.iVal;
        return true;
    case VT_UI2:
        out = v.uiVal;
        return true;
    case VT_I4:
        out = v.lVal;
        return true;
    case VT_UI4:
        out = v.ulVal;
        return true;
    case VT_I8:
        out = v.llVal;
        return true;
    case VT_UI8:
        out = static_cast<int64_t>(v.ullVal);
        return true;
    case VT_INT:
        out = v.intVal;
        return true;
    case VT_UINT:
        out = v.uintVal;
        return true;
    default:
        return false;
    }
}

// The length comes from SysStringLen rather than a terminator search. A null BSTR yields an empty
// String.
String bstr_text(BSTR b) {
    return b ? ko_win::utf16_to_ansi(std::u16string(b, SysStringLen(b))) : String();
}

} // namespace

// Integer types are handled first, then the cases below directly; anything else goes through
// VariantChangeType to a BSTR.
String VarToStr(const Variant& var) {
    const VARIANT& v = var.Value();
    int64_t i = 0;
    if (integer_of(v, i))
        return IntToStr(i);
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return String();
    case VT_BSTR:
        return bstr_text(v.bstrVal);
    case VT_R4:
        return FloatToStr(v.fltVal);
    case VT_R8:
        return FloatToStr(v.dblVal);
    case VT_CY:
        // CY is a count of ten-thousandths, so int64 12345 gives 1.2345.
        return FloatToStr(static_cast<double>(v.cyVal.int64) / 10000.0);
    case VT_BOOL:
        // Any nonzero boolVal, not only VARIANT_TRUE, gives "True".
        return v.boolVal ? "True" : "False";
    default:
        break;
    }
    VARIANT text;
    VariantInit(&text);
    // The converted BSTR in text is cleared only on success, once its text has been copied into r.
    if (FAILED(VariantChangeType(&text, &v, 0, VT_BSTR)))
        cannot_convert(v.vt, "String");
    String r = bstr_text(text.bstrVal);
    VariantClear(&text);
    return r;
}

// Null, unlike Empty, is not handled below and throws.
double VarToDouble(const Variant& var) {
    const VARIANT& v = var.Value();
    int64_t i = 0;
    if (integer_of(v, i))
        return static_cast<double>(i);
    switch (v.vt) {
    case VT_EMPTY:
        return 0.0;
    case VT_R4:
        return v.fltVal;
    case VT_R8:
        return v.dblVal;
    case VT_CY:
        return static_cast<double>(v.cyVal.int64) / 10000.0;
    case VT_BOOL:
        // True becomes -1.0, the numeric value of VARIANT_TRUE.
        return v.boolVal ? -1.0 : 0.0;
    case VT_DATE:
        // A date is returned as its raw double value.
        return v.date;
    case VT_BSTR: {
        double d = 0.0;
        if (!TryStrToFloat(bstr_text(v.bstrVal), d))
            cannot_convert(v.vt, "Double");
        return d;
    }
    default:
        cannot_convert(v.vt, "Double");
    }
}
