// Property sets: named values, names compared without regard to letter case.
#include <utility>
#include <vector>

#include "esri_com/esrisystem_tlb.h"
#include "host_object.h"
#include "host_classes.h"

using namespace Esrisystem_tlb;

namespace ko_host {
namespace {

// Entries stay in the order their names were first set, and each lookup is a linear scan through
// find, so no two entries ever match the same name.
class property_set_obj final : public IPropertySet, public host_object {
public:
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(values_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetProperty(BSTR name, VARIANT* value) override {
        if (!value)
            return E_POINTER;
        // The caller's VARIANT is cleared before the lookup, so it holds an empty value even when
        // the name is missing.
        VariantInit(value);
        auto it = find(name);
        if (it == values_.end())
            return fail(E_INVALIDARG, "no property " + bstr_utf8(name));
        return it->second.copy_to(value);
    }
    HRESULT STDMETHODCALLTYPE SetProperty(BSTR name, VARIANT value) override {
        // A new name is added at the end. A name that is already there keeps the spelling it was
        // first stored under, and only its value is replaced.
        variant_value copy(value);
        auto it = find(name);
        if (it == values_.end())
            values_.emplace_back(bstr_text(name), copy);
        else
            it->second = copy;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveProperty(BSTR name) override {
        auto it = find(name);
        // Removing a name that is not there still succeeds.
        if (it != values_.end())
            values_.erase(it);
        return S_OK;
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IPropertySet>(riid))
            return static_cast<IPropertySet*>(this);
        return nullptr;
    }

private:
    using entry = std::pair<std::u16string, variant_value>;
    // Converts the name once, then compares it with each stored name through same_name. It returns
    // end() when none matches.
    std::vector<entry>::iterator find(BSTR name) {
        std::u16string key = bstr_text(name);
        for (auto it = values_.begin(); it != values_.end(); ++it)
            if (same_name(it->first, key))
                return it;
        return values_.end();
    }
    std::vector<entry> values_;
};

} // namespace

HRESULT create_property_set(REFIID riid, void** object) {
    return create_object<property_set_obj>(riid, object);
}

} // namespace ko_host
