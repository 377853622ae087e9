// Features of a shapefile class and the cursor of a search.
#include "feature_class.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "ko_host_standin.h"
#include "ko_win_standin.h"

using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace ko_host {
namespace {

// Gives the variant type that put_Value converts a value to before it keeps it. Any type not
// listed here, text included, is kept as a BSTR. For example, a VT_R8 value 2.5 put into an
// esriFieldTypeSingle field is narrowed to VT_R4.
VARTYPE variant_type_of(esriFieldType type) {
    switch (type) {
    case esriFieldTypeSmallInteger:
        return VT_I2;
    case esriFieldTypeInteger:
        return VT_I4;
    case esriFieldTypeSingle:
        return VT_R4;
    case esriFieldTypeDouble:
        return VT_R8;
    case esriFieldTypeDate:
        return VT_DATE;
    default:
        return VT_BSTR;
    }
}

// Ends put_Value's message for a value that cannot be converted, as in "does not suit ..., a
// double". It falls back to text for the same types as variant_type_of, so the message names the
// type the conversion was tried to.
const char* type_name(esriFieldType type) {
    switch (type) {
    case esriFieldTypeSmallInteger:
        return "a short integer";
    case esriFieldTypeInteger:
        return "an integer";
    case esriFieldTypeSingle:
        return "a single";
    case esriFieldTypeDouble:
        return "a double";
    case esriFieldTypeDate:
        return "a date";
    default:
        return "a text";
    }
}

// Two values of one variant type that hold the same.
bool same_value(const VARIANT& a, const VARIANT& b) {
    // Variants of different types never match. A VT_R8 3 that was read and a VT_I4 3 that is put
    // back are therefore not taken as the same value.
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_I2:
        return a.iVal == b.iVal;
    case VT_I4:
        return a.lVal == b.lVal;
    case VT_R4:
        return a.fltVal == b.fltVal;
    case VT_R8:
        return a.dblVal == b.dblVal;
    case VT_DATE:
        return a.date == b.date;
    case VT_BSTR:
        return bstr_text(a.bstrVal) == bstr_text(b.bstrVal);
    // Any other type, such as VT_NULL or VT_UNKNOWN, never counts as the same, so a null read last
    // never names its source.
    default:
        return false;
    }
}

// The attribute value a feature of a shapefile class handed out last on
// this thread, and where it came from. A build copies a feature's values
// one by one, each put into the new feature right after it was read, so a
// value put that is that very value is named by its object when the new
// feature's field refuses it.
struct value_source {
    bool known = false;
    std::string shapefile;
    LONG oid = -1;
    std::u16string field;
    variant_value value;
};
// get_Value writes this and source_of reads it. Because it is per thread, a read on one thread
// never names the source of a put on another.
thread_local value_source g_last_read;

// "of object 3 of <path>.shp, field AREA_M2, " for a value that is the one
// read last, else nothing.
std::string source_of(const VARIANT& value) {
    // A source is named only while the last read was copied in full and holds the same type and
    // value. For example, after VT_R8 12.5 is read from object 3, a put of VT_R8 12.5 is named,
    // but a put of VT_I4 12 is not.
    if (!g_last_read.known || !same_value(g_last_read.value.v, value))
        return "";
    return "of object " + std::to_string(g_last_read.oid) + " of " + g_last_read.shapefile +
           ".shp, field " + ko_win::utf16_to_utf8(g_last_read.field) + ", ";
}

// Builds one VT_NULL variant once and shares it. value() returns it for fields never set, and
// set_value pads with copies of it.
const VARIANT& null_value() {
    static const variant_value null = [] {
        variant_value v;
        v.v.vt = VT_NULL;
        return v;
    }();
    return null.v;
}

class cursor_obj final : public IFeatureCursor, public host_object {
public:
    // holder_ keeps the class alive for the cursor's life, while class_ reaches its own methods.
    // end_ is fixed when the cursor is made, so records stored during the search are not visited.
    explicit cursor_obj(feature_class_obj* owner)
        : holder_(static_cast<IFeatureClass*>(owner)), class_(owner), end_(owner->record_count()) {}
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE NextFeature(IFeature** feature) override {
        if (!feature)
            return E_POINTER;
        *feature = nullptr;
        // The interruption check runs before each step, so a long loop over features can stop
        // between two reads.
        if (HRESULT hr = check_interruption(); FAILED(hr))
            return hr;
        // Deleted records are skipped. next_ moves on before the read, so a read that fails is not
        // retried on the next call. Past end_, the call returns S_FALSE with a null feature.
        while (next_ < end_) {
            int record = next_++;
            if (!class_->record_deleted(record))
                return class_->read_feature(record, feature);
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE FindField(BSTR name, LONG* index) override {
        return class_->FindField(name, index);
    }
    HRESULT STDMETHODCALLTYPE get_Fields(IFields** fields) override {
        return class_->get_Fields(fields);
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IFeatureCursor>(riid))
            return static_cast<IFeatureCursor*>(this);
        return nullptr;
    }

private:
    TComInterface<IFeatureClass> holder_;
    feature_class_obj* class_;
    int next_ = 0;
    int end_;
};

} // namespace

HRESULT new_cursor(feature_class_obj* owner, IFeatureCursor** out) {
    return hand_out(new cursor_obj(owner), IID_IFeatureCursor, reinterpret_cast<void**>(out));
}

feature_obj::feature_obj(feature_class_obj* owner, LONG oid)
    : class_holder_(static_cast<IFeatureClass*>(owner)), class_(owner), oid_(oid) {}

const VARIANT& feature_obj::value(LONG index) const {
    // An index past the values set yields the shared null. A negative index wraps to a huge size_t
    // and does the same.
    return static_cast<size_t>(index) < values_.size() ? values_[index].v : null_value();
}

void feature_obj::set_value(LONG index, const variant_value& value) {
    // The vector grows up to the index and fills any gap with null, so unset fields read as null.
    // For example, a size of 2 and an index of 4 give a size of 5, with entries 2 and 3 null.
    if (values_.size() <= static_cast<size_t>(index))
        values_.resize(index + 1, variant_value(null_value()));
    values_[index] = value;
}

HRESULT feature_obj::get_Value(LONG index, VARIANT* value) {
    if (!value)
        return E_POINTER;
    VariantInit(value);
    // The index is checked against the class's field count, not values_, so a field that was never
    // set reads as null rather than failing.
    if (index < 0 || index >= class_->field_count())
        return fail(E_INVALIDARG, "field index out of range");
    // The object id and the shape are not kept in values_. The id comes from oid_, and the shape
    // is handed out with a reference of its own.
    if (index == class_->oid_index()) {
        value->vt = VT_I4;
        value->lVal = oid_;
    } else if (index == class_->shape_index()) {
        value->vt = shape_ ? VT_UNKNOWN : VT_NULL;
        value->punkVal = shape_;
        if (shape_)
            shape_->AddRef();
    } else {
        const HRESULT hr = VariantCopy(value, &this->value(index));
        // Only attribute reads are recorded. known stays false when either copy fails, so a value
        // half copied never names a source, though the other members are still set.
        g_last_read.known = SUCCEEDED(hr) && SUCCEEDED(VariantCopy(&g_last_read.value.v, value));
        g_last_read.shapefile = class_->base();
        g_last_read.oid = oid_;
        g_last_read.field = class_->name_of(index);
        return hr;
    }
    return S_OK;
}

HRESULT feature_obj::put_Value(LONG index, VARIANT value) {
    if (index < 0 || index >= class_->field_count())
        return fail(E_INVALIDARG, "field index out of range");
    if (!class_->field_editable(index))
        return fail(E_ACCESSDENIED, "the field is not editable");
    // A value refused names itself, the object it was read from when it is
    // the value read last, and the field that refuses it.
    const std::string field = "the field " + ko_win::utf16_to_utf8(class_->name_of(index)) +
                              " of " + class_->base() + ".shp";
    variant_value typed;
    // Null and empty are kept as VT_NULL with no conversion and no range check.
    if (value.vt == VT_NULL || value.vt == VT_EMPTY) {
        typed.v.vt = VT_NULL;
    } else {
        // The value is converted to the field's variant type. A failure, such as text "abc" put to
        // an integer field, is refused with the type's name.
        HRESULT hr =
            VariantChangeType(&typed.v, &value, 0, variant_type_of(class_->field_type(index)));
        if (FAILED(hr))
            return fail(hr, "the value " + value_text(value) + " " + source_of(value) +
                                "does not suit " + field + ", " +
                                type_name(class_->field_type(index)));
        // A converted value may still not fit the column, which value_refusal tells by a non-empty
        // reason. The message names the value as it was given, the same one source_of compares
        // with the read.
        if (const std::string why = class_->value_refusal(index, typed.v); !why.empty())
            return fail(DISP_E_OVERFLOW, "the value " + value_text(value) + " " +
                                             source_of(value) + "does not fit " + field + ": " +
                                             why);
    }
    // The value stays in the feature only, until Store writes it to the file.
    set_value(index, typed);
    return S_OK;
}

std::string value_text(const VARIANT& value) {
    char text[32];
    // Tries 15 significant digits first and 17 when they do not read back equal. 0.1 prints as
    // "0.1", while a float 0.1 widened to double needs 17 digits: 0.10000000149011612.
    auto shortest = [&](double number) {
        std::snprintf(text, sizeof text, "%.15g", number);
        if (std::strtod(text, nullptr) != number)
            std::snprintf(text, sizeof text, "%.17g", number);
        return std::string(text);
    };
    switch (value.vt) {
    case VT_I2:
        return std::to_string(value.iVal);
    case VT_I4:
        return std::to_string(value.lVal);
    case VT_R4:
        return shortest(value.fltVal);
    case VT_R8:
        return shortest(value.dblVal);
    case VT_BSTR:
        // The text is quoted, so an empty or space-padded value stays visible in a message.
        return "\"" + ko_win::utf16_to_utf8(bstr_text(value.bstrVal)) + "\"";
    default:
        break;
    }
    variant_value converted;
    // Other types, such as a date, are shown as their BSTR conversion. When that fails, the type's
    // number is shown instead.
    if (SUCCEEDED(VariantChangeType(&converted.v, &value, 0, VT_BSTR)))
        return ko_win::utf16_to_utf8(bstr_text(converted.v.bstrVal));
    return "of variant type " + std::to_string(value.vt);
}

HRESULT feature_obj::get_Fields(IFields** fields) {
    return class_->get_Fields(fields);
}

HRESULT feature_obj::get_HasOID(VARIANT_BOOL* has_oid) {
    return class_->get_HasOID(has_oid);
}

HRESULT feature_obj::get_OID(LONG* oid) {
    if (!oid)
        return E_POINTER;
    *oid = oid_;
    return S_OK;
}

// The class writes the record and sets the feature's object id to its record number.
HRESULT feature_obj::Store() {
    if (HRESULT hr = check_interruption(); FAILED(hr))
        return hr;
    return class_->store(*this);
}

namespace {

// This lists each class whose shapes were read, once, in order of first read. It is shared by all
// threads, unlike g_last_read, so every access locks the mutex. The pointers hold no reference.
std::mutex g_read_mutex;
std::vector<IFeatureClass*> g_read_classes;

// A feature's shape is read once or a few times per feature: the class
// read last is looked at first, so the record costs a comparison a read.
void note_read_class(IFeatureClass* feature_class) {
    std::lock_guard<std::mutex> lock(g_read_mutex);
    // Repeated reads from the class read last cost one comparison. Any other class is searched
    // for, so each one stays in the list once.
    if (!g_read_classes.empty() && g_read_classes.back() == feature_class)
        return;
    if (std::find(g_read_classes.begin(), g_read_classes.end(), feature_class) ==
        g_read_classes.end())
        g_read_classes.push_back(feature_class);
}

} // namespace

std::vector<IFeatureClass*> read_feature_classes() {
    std::lock_guard<std::mutex> lock(g_read_mutex);
    // A copy is returned, so the caller uses it without holding the lock.
    return g_read_classes;
}

void clear_read_feature_classes() {
    std::lock_guard<std::mutex> lock(g_read_mutex);
    g_read_classes.clear();
}

HRESULT feature_obj::get_Shape(IGeometry** shape) {
    if (!shape)
        return E_POINTER;
    // The class is noted even when the feature has no shape.
    note_read_class(class_holder_);
    *shape = shape_;
    if (shape_)
        shape_->AddRef();
    return S_OK;
}

HRESULT feature_obj::putref_Shape(IGeometry* shape) {
    // A null shape is always accepted and clears the shape. Any other shape must be a host
    // geometry of the class's type.
    if (shape && !class_->accepts(shape))
        return fail(E_INVALIDARG, "the shape's type differs from the class's");
    shape_ = shape;
    return S_OK;
}

void* feature_obj::find_interface(REFIID riid) {
    if (is_one_of<IUnknown, IRowBuffer, IRow, IFeature>(riid))
        return static_cast<IFeature*>(this);
    return nullptr;
}

} // namespace ko_host
