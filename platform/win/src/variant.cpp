// VARIANT: initialisation, clearing and copying. A variant owns its BSTR and
// one reference of its interface; a by-reference variant owns nothing.
#include "variant_internal.h"

namespace ko_win {

// Decides whether a variant of this type can be cleared or copied here. Arrays are refused
// outright. VT_EMPTY and VT_NULL are allowed only by value, VT_VARIANT only by reference, and the
// listed scalars, strings and interfaces either way.
bool valid_vartype(VARTYPE vt) {
    VARTYPE base = vt & VT_TYPEMASK;
    if (vt & VT_ARRAY)
        return false;
    switch (base) {
    case VT_EMPTY:
    case VT_NULL:
        return (vt & VT_BYREF) == 0;
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    case VT_VARIANT:
        return (vt & VT_BYREF) != 0;
    default:
        return false;
    }
}

} // namespace ko_win

using ko_win::valid_vartype;

extern "C" {

void WINAPI VariantInit(VARIANTARG* v) {
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
}

// Releases what the variant owns by value. A VT_BYREF type never matches the exact VT_BSTR or
// interface tests, so its target is left alone. Zeroing llVal clears eight bytes of the value
// union.
HRESULT WINAPI VariantClear(VARIANTARG* v) {
    if (!v)
        return E_INVALIDARG;
    if (!valid_vartype(v->vt))
        return DISP_E_BADVARTYPE;
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal)
        v->punkVal->Release();
    v->vt = VT_EMPTY;
    v->llVal = 0;
    return S_OK;
}

HRESULT WINAPI VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (dest == src)
        return S_OK;
    if (!valid_vartype(src->vt))
        return DISP_E_BADVARTYPE;
    // Makes a shallow copy first, then duplicates the string into copy before dest is touched. An
    // allocation failure therefore leaves dest as it was.
    VARIANT copy = *src;
    if (src->vt == VT_BSTR && src->bstrVal) {
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    }
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        if (copy.vt == VT_BSTR)
            SysFreeString(copy.bstrVal);
        return hr;
    }
    // The interface gets its extra reference only after dest was cleared successfully, so no
    // failure path has to undo it.
    if ((copy.vt == VT_UNKNOWN || copy.vt == VT_DISPATCH) && copy.punkVal)
        copy.punkVal->AddRef();
    *dest = copy;
    return S_OK;
}

// Copies the value that a by-reference variant points to, following VT_VARIANT references, so that
// dest owns its own by-value data.
HRESULT WINAPI VariantCopyInd(VARIANT* dest, const VARIANTARG* src) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (!valid_vartype(src->vt))
        return DISP_E_BADVARTYPE;
    // value only borrows src's storage and is never cleared. VariantCopy turns it into an owned
    // copy before dest is cleared, which lets dest and src be the same variant.
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = ko_win::dereference(*src, value);
    if (FAILED(hr))
        return hr;
    VARIANT copy;
    VariantInit(&copy);
    hr = VariantCopy(&copy, &value);
    if (FAILED(hr))
        return hr;
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

} // extern "C"
