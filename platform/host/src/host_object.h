// The frame of every host object: a reference count, interface lookup, class
// factories, the host's private way from an interface to its implementation,
// and small helpers for host strings, variants and error information.
#pragma once

#include <string>

#include <windows.h>

namespace ko_host {

// Asked of any host object, gives its host_object (with a reference).
DEFINE_GUID(IID_ko_host_object, 0x5e0b7a11, 0x2f4c, 0x4d0e, 0x9a, 0x61, 0x3c, 0x7e, 0x18, 0x52,
            0xd4, 0x0f);

class host_object {
public:
    host_object() = default;
    host_object(const host_object&) = delete;
    host_object& operator=(const host_object&) = delete;
    virtual ~host_object() = default;

    ULONG add_ref() { return ++refs_; }
    ULONG release() {
        ULONG n = --refs_;
        if (n == 0)
            last_released();
        return n;
    }
    HRESULT query(REFIID riid, void** object);

protected:
    // The interface for riid, or null; IUnknown must be answered.
    virtual void* find_interface(REFIID riid) = 0;
    // Called when the last reference goes: deletes the object, unless a class
    // keeps its objects for reuse.
    virtual void last_released() { delete this; }

private:
    ULONG refs_ = 0;
};

// The three methods of IUnknown for a class with several interface bases.
#define KO_HOST_IUNKNOWN                                                                           \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {                \
        return query(riid, object);                                                                \
    }                                                                                              \
    ULONG STDMETHODCALLTYPE AddRef() override {                                                    \
        return add_ref();                                                                          \
    }                                                                                              \
    ULONG STDMETHODCALLTYPE Release() override {                                                   \
        return release();                                                                          \
    }

// True when riid names one of the interfaces.
template <class... I> bool is_one_of(REFIID riid) {
    return ((riid == ko_interface_iid(static_cast<const I*>(nullptr))) || ...);
}

// Hands out interface riid of a new object; the object goes when that fails.
HRESULT hand_out(host_object* object, REFIID riid, void** result);

// The implementation behind a host interface, or null for a foreign object.
// The pointer is borrowed: p keeps the object alive.
template <class T> T* impl_of(IUnknown* p) {
    if (!p)
        return nullptr;
    void* found = nullptr;
    if (FAILED(p->QueryInterface(IID_ko_host_object, &found)) || !found)
        return nullptr;
    auto* object = static_cast<host_object*>(found);
    object->release();
    return dynamic_cast<T*>(object);
}

// Makes a new host object for a class factory.
using create_function = HRESULT (*)(REFIID riid, void** object);

template <class T> HRESULT create_object(REFIID riid, void** object) {
    return hand_out(new T(), riid, object);
}

// --- Host strings, variants and errors.

BSTR make_bstr(const std::u16string& text);
BSTR make_bstr(const std::string& utf8);
std::u16string bstr_text(BSTR text);
std::string bstr_utf8(BSTR text);
// A path handed to the host: UTF-8 with every '\' turned into '/'.
std::string bstr_path(BSTR text);
// Letter case ignored, as the host compares names.
bool same_name(const std::u16string& a, const std::u16string& b);
// The name with its letter case folded: two names are the same name exactly
// when their folded names are equal.
std::u16string folded_name(std::u16string name);

// A variant that owns its value.
class variant_value {
public:
    variant_value() { VariantInit(&v); }
    variant_value(const VARIANT& other);
    variant_value(const variant_value& other) : variant_value(other.v) {}
    variant_value& operator=(const variant_value& other);
    ~variant_value() { VariantClear(&v); }
    // Copies the value into out (which the caller clears).
    HRESULT copy_to(VARIANT* out) const;
    VARIANT v;
};

// A missing optional argument: none, or VT_ERROR with DISP_E_PARAMNOTFOUND.
bool is_missing(const VARIANT* v);
// The index at which to insert into a list of count items for the optional
// positions "before" and "after": both missing appends.
HRESULT insert_position(const VARIANT* before, const VARIANT* after, size_t count, size_t& index);

// Sets the thread's error information (the message in UTF-8) and returns hr.
HRESULT fail(HRESULT hr, const std::string& message);

// Once the program has noted an interruption (ko_win::note_interruption), the
// calls that go on with a build (reading features, making classes and
// features, storing them) fail with E_ABORT, saying so, and the build stops
// at its next step; S_OK while there is none.
HRESULT check_interruption();

// --- Out parameters: E_POINTER when there is none.

template <class T> HRESULT get_value(T* out, T value) {
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

inline HRESULT get_bool(VARIANT_BOOL* out, bool value) {
    return get_value<VARIANT_BOOL>(out, value ? VARIANT_TRUE : VARIANT_FALSE);
}

template <class Text> HRESULT get_text(BSTR* out, const Text& text) {
    if (!out)
        return E_POINTER;
    *out = make_bstr(text);
    return S_OK;
}

// Keeps an argument out of template argument deduction.
template <class T> struct non_deduced { using type = T; };

// An interface handed out with a reference of its own (null stays null);
// value is anything that converts to the interface.
template <class I> HRESULT get_ref(I** out, typename non_deduced<I>::type* value) {
    if (!out)
        return E_POINTER;
    *out = value;
    if (value)
        value->AddRef();
    return S_OK;
}

// The item of a list of interfaces at the index, with a reference;
// E_INVALIDARG with the message for an index outside the list.
template <class I, class List>
HRESULT get_item(const List& items, LONG index, I** out, const char* out_of_range) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return fail(E_INVALIDARG, out_of_range);
    return get_ref(out, items[static_cast<size_t>(index)]);
}

} // namespace ko_host
