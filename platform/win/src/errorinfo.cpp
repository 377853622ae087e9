// Error information: one error object per thread, set by SetErrorInfo and
// handed over (and cleared) by GetErrorInfo.
#include <atomic>
#include <string>

#include "ko_win_standin.h"
#include "windows.h"

namespace {

// One object serves both interfaces. CreateErrorInfo makes it with one reference. The
// ICreateErrorInfo setters fill its fields, and the IErrorInfo getters read them back as newly
// allocated BSTR copies.
class error_info final : public IErrorInfo, public ICreateErrorInfo {
public:
    // IUnknown (shared by both interfaces)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        // IID_IUnknown is answered with the IErrorInfo base, so a query for IUnknown through
        // either interface gives the same pointer.
        if (riid == IID_IUnknown || riid == IID_IErrorInfo)
            *object = static_cast<IErrorInfo*>(this);
        else if (riid == IID_ICreateErrorInfo)
            *object = static_cast<ICreateErrorInfo*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // Each successful query adds a reference, which the caller must release.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is taken from the atomic decrement itself, so when two threads release
        // together only one of them sees zero and deletes.
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }

    // IErrorInfo
    HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override {
        if (!guid)
            return E_INVALIDARG;
        *guid = guid_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSource(BSTR* text) override { return give(source_, text); }
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR* text) override {
        return give(description_, text);
    }
    HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* text) override { return give(help_file_, text); }
    HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* context) override {
        if (!context)
            return E_INVALIDARG;
        *context = help_context_;
        return S_OK;
    }

    // ICreateErrorInfo
    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) override {
        guid_ = guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR text) override { return take(source_, text); }
    HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR text) override {
        return take(description_, text);
    }
    HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR text) override { return take(help_file_, text); }
    HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD context) override {
        help_context_ = context;
        return S_OK;
    }

private:
    // With a private destructor the object can be ended only through Release, never on the stack
    // or by an outside delete.
    ~error_info() = default;

    // Each call allocates a new BSTR that the caller owns. A null from the allocator is reported
    // as E_OUTOFMEMORY.
    static HRESULT give(const std::u16string& s, BSTR* text) {
        if (!text)
            return E_INVALIDARG;
        *text = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT take(std::u16string& s, LPOLESTR text) {
        // A null text is kept as an empty string, so a later getter gives an empty text instead of
        // failing.
        s = text ? text : u"";
        return S_OK;
    }

    std::atomic<ULONG> refs_{1};
    GUID guid_ = GUID_NULL;
    std::u16string source_, description_, help_file_;
    DWORD help_context_ = 0;
};

// The thread's error object; released when the thread ends.
struct thread_error {
    IErrorInfo* info = nullptr;
    ~thread_error() {
        if (info)
            info->Release();
    }
};
// Each thread has its own slot. The destructor releases whatever object the slot still holds when
// the thread ends.
thread_local thread_error g_error;

} // namespace

extern "C" {

HRESULT WINAPI CreateErrorInfo(ICreateErrorInfo** info) {
    if (!info)
        return E_INVALIDARG;
    // The allocation is nothrow, so a failure comes back as E_OUTOFMEMORY with a null *info and no
    // exception crosses the C interface.
    auto object = new (std::nothrow) error_info;
    *info = object;
    return object ? S_OK : E_OUTOFMEMORY;
}

// A reason set is a failure of a call, which a host may have to tell apart
// from the interruption's doing (ko_win::interrupted_before_failure).
HRESULT WINAPI SetErrorInfo(ULONG, IErrorInfo* info) {
    // The new object gets its reference before the old one is released, so setting the same object
    // again never drops its count to zero in between.
    if (info) {
        info->AddRef();
        // Only a non-null info counts as a failure; clearing with null does not.
        ko_win::note_failure();
    }
    IErrorInfo* old = g_error.info;
    g_error.info = info;
    if (old)
        old->Release();
    return S_OK;
}

HRESULT WINAPI GetErrorInfo(ULONG, IErrorInfo** info) {
    if (!info)
        return E_INVALIDARG;
    *info = g_error.info;
    // The thread's reference passes to the caller without an AddRef, and the slot is emptied, so a
    // second call gives S_FALSE and null.
    g_error.info = nullptr;
    return *info ? S_OK : S_FALSE;
}

} // extern "C"

namespace ko_win {

// This consumes the thread's error object. The result is empty when there is none or when it has
// no description.
std::string take_error_description() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return "";
    BSTR description = nullptr;
    // The result is not checked: description stays null if the getter fails, and the text is then
    // empty.
    info->GetDescription(&description);
    info->Release();
    std::string text =
        description ? utf16_to_utf8(std::u16string(description, SysStringLen(description))) : "";
    SysFreeString(description);
    return text;
}

} // namespace ko_win
