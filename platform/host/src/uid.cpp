// Identifier objects: the value is the braced text of a GUID. A text that is
// no GUID is refused and the value stays as it was.
#include "esri_com/esrisystem_tlb.h"
#include "host_classes.h"
#include "host_object.h"

using namespace Esrisystem_tlb;

namespace ko_host {
namespace {

// True only for text that is non-null, begins with '{' and is accepted by IIDFromString; a null
// BSTR is refused before it is indexed.
bool parse_guid(BSTR text, GUID& guid) {
    return text && text[0] == u'{' && SUCCEEDED(IIDFromString(text, &guid));
}

class uid_obj final : public IUID, public host_object {
public:
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Value(VARIANT* value) override {
        if (!value)
            return E_POINTER;
        // VariantInit comes first, so an identifier that was never set returns S_OK with an empty
        // variant rather than failing.
        VariantInit(value);
        if (!set_)
            return S_OK;
        // A braced GUID is 38 characters, so 40 leaves room for the terminator.
        OLECHAR text[40] = {};
        StringFromGUID2(guid_, text, 40);
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocString(text);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Value(VARIANT value) override {
        variant_value text;
        if (FAILED(VariantChangeType(&text.v, &value, 0, VT_BSTR)))
            return fail(E_INVALIDARG, "an identifier is the text of a GUID in braces");
        // Parse into a local GUID so that a refused text leaves guid_ and set_ exactly as they
        // were.
        GUID guid{};
        if (!parse_guid(text.v.bstrVal, guid))
            return fail(E_INVALIDARG, "no GUID in braces: " + bstr_utf8(text.v.bstrVal));
        guid_ = guid;
        set_ = true;
        return S_OK;
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IUID>(riid))
            return static_cast<IUID*>(this);
        return nullptr;
    }

private:
    GUID guid_{};
    bool set_ = false;
};

} // namespace

HRESULT create_uid(REFIID riid, void** object) {
    return create_object<uid_obj>(riid, object);
}

// Goes through get_Value, so it works for any IUID. It returns false on null, on a failed read or
// conversion, or on an unset value, which yields no braced text.
bool uid_guid(IUID* uid, GUID& guid) {
    if (!uid)
        return false;
    variant_value value, text;
    if (FAILED(uid->get_Value(&value.v)) ||
        FAILED(VariantChangeType(&text.v, &value.v, 0, VT_BSTR)))
        return false;
    return parse_guid(text.v.bstrVal, guid);
}

} // namespace ko_host
