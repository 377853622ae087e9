/*
 * Gives every host object its interface lookup and the makers their first hand-out. query answers
 * the host's private IID with the object itself, asks the class's find_interface for anything
 * else, and adds a reference on success. hand_out wraps a new object's first query, so an object
 * whose query fails is released to zero and goes. The other functions convert BSTRs to and from
 * UTF-8 and slash paths, compare names under a fixed case fold, and own VARIANT values. They also
 * turn optional before/after variants into an insert index and record failures as thread error
 * information through fail.
 */
#include "host_object.h"

#include "ko_win_standin.h"

namespace ko_host {

// When object is non-null, *object is always written, and it is null on E_NOINTERFACE.
HRESULT host_object::query(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    void* found = riid == IID_ko_host_object ? static_cast<void*>(this) : find_interface(riid);
    *object = found;
    if (!found)
        return E_NOINTERFACE;
    add_ref();
    return S_OK;
}

// The temporary reference keeps the object alive through query. If query fails, the release drops
// the count to zero and last_released removes it; on success the count ends at one, held by
// *result. A null result deletes the object directly, without last_released.
HRESULT hand_out(host_object* object, REFIID riid, void** result) {
    if (!result) {
        delete object;
        return E_POINTER;
    }
    object->add_ref();
    HRESULT hr = object->query(riid, result);
    object->release();
    return hr;
}

BSTR make_bstr(const std::u16string& text) {
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

BSTR make_bstr(const std::string& utf8) {
    return make_bstr(ko_win::utf8_to_utf16(utf8));
}

// A null BSTR reads as empty text.
std::u16string bstr_text(BSTR text) {
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

std::string bstr_utf8(BSTR text) {
    return ko_win::utf16_to_utf8(bstr_text(text));
}

std::string bstr_path(BSTR text) {
    std::string path = bstr_utf8(text);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

namespace {
// 'A'-'Z' and 0x0410-0x042F move up by 32, and 0x0400-0x040F move up by 80; every other code unit
// stays as it is. So 'Q' and 'q' match, but letters outside these ranges are compared exactly.
char16_t fold(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0x0410 && c <= 0x042F))
        return static_cast<char16_t>(c + 32);
    if (c >= 0x0400 && c <= 0x040F)
        return static_cast<char16_t>(c + 80);
    return c;
}
} // namespace

// Names of different lengths never match; folding is done per code unit.
bool same_name(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

std::u16string folded_name(std::u16string name) {
    for (char16_t& c : name)
        c = fold(c);
    return name;
}

variant_value::variant_value(const VARIANT& other) {
    VariantInit(&v);
    VariantCopy(&v, &other);
}

variant_value& variant_value::operator=(const variant_value& other) {
    if (this != &other)
        VariantCopy(&v, &other.v);
    return *this;
}

HRESULT variant_value::copy_to(VARIANT* out) const {
    if (!out)
        return E_POINTER;
    // out is initialized first, so VariantCopy does not clear what the caller left in it.
    VariantInit(out);
    return VariantCopy(out, &v);
}

// A null pointer also counts as missing.
bool is_missing(const VARIANT* v) {
    return !v || v->vt == VT_EMPTY || (v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND);
}

namespace {
// Accepts any variant that converts to a 32-bit integer, such as the string "2", and fails for
// negatives or for values not below count.
bool index_of(const VARIANT* v, size_t count, size_t& index) {
    VARIANT i;
    VariantInit(&i);
    if (FAILED(VariantChangeType(&i, v, 0, VT_I4)) || i.lVal < 0 ||
        static_cast<size_t>(i.lVal) >= count)
        return false;
    index = static_cast<size_t>(i.lVal);
    return true;
}
} // namespace

// With count 4: neither gives 4, before=1 gives 1, after=1 gives 2, and after=4 fails. after must
// name an existing item, so appending via after is after=3.
HRESULT insert_position(const VARIANT* before, const VARIANT* after, size_t count, size_t& index) {
    bool no_before = is_missing(before), no_after = is_missing(after);
    if (no_before && no_after) {
        index = count;
        return S_OK;
    }
    if (!no_before && !no_after)
        return fail(E_INVALIDARG, "only one of the positions before and after may be given");
    if (!index_of(no_before ? after : before, count, index))
        return fail(E_INVALIDARG, "position out of range");
    if (no_before)
        ++index;
    return S_OK;
}

// A nonzero interruption value means one has been noted.
HRESULT check_interruption() {
    if (ko_win::interruption() == 0)
        return S_OK;
    return fail(E_ABORT, ko_win::interruption_reason());
}

// hr is returned even when no error object can be made, so callers can return fail(...) directly.
HRESULT fail(HRESULT hr, const std::string& message) {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)) || !create)
        return hr;
    std::u16string text = ko_win::utf8_to_utf16(message);
    std::u16string source = u"host";
    create->SetDescription(text.data());
    create->SetSource(source.data());
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) &&
        info) {
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
    return hr;
}

} // namespace ko_host
