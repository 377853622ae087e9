// Feature layers over a feature class, and group layers holding layers in
// the order they were added. Both are visible at first; a group is expanded.
#include "esri_com/esricarto_tlb.h"
#include "drawing.h"
#include "host_classes.h"
#include "host_object.h"
#include "member_layers.h"

using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;

namespace ko_host {
namespace {

// ILayer over the name and visibility of Self.
template <class I> class layer_methods : public I {
public:
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override { return get_text(name, name_); }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR name) override {
        name_ = bstr_text(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* visible) override {
        return get_bool(visible, visible_);
    }
    HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL visible) override {
        // Any nonzero value makes the layer visible; layers start visible.
        visible_ = visible != VARIANT_FALSE;
        return S_OK;
    }

private:
    std::u16string name_;
    bool visible_ = true;
};

// The first text field names the features unless another is chosen.
std::u16string first_text_field(IFeatureClass* feature_class) {
    TComInterface<IFields> fields;
    LONG count = 0;
    // Returns empty text when there is no class or its field list cannot be read.
    if (!feature_class || FAILED(feature_class->get_Fields(&fields)) || !fields)
        return u"";
    fields->get_FieldCount(&count);
    // Fields are searched by index, and the search stops at the first field of type
    // esriFieldTypeString. A class with no such field yields empty text.
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IField> field;
        // The type starts as a non-string value, so a field whose get_Type fails cannot be taken
        // as text.
        esriFieldType type = esriFieldTypeSmallInteger;
        fields->get_Field(i, &field);
        if (field && SUCCEEDED(field->get_Type(&type)) && type == esriFieldTypeString) {
            BSTR name = nullptr;
            field->get_Name(&name);
            // The name is copied before SysFreeString releases the BSTR that get_Name handed over.
            std::u16string text = bstr_text(name);
            SysFreeString(name);
            return text;
        }
    }
    return u"";
}

// A feature layer draws its class with the host's renderer for the class's
// shape type until it is given another, and shows no labels until its
// annotation display is switched on.
class feature_layer_obj final : public layer_methods<IGeoFeatureLayer>, public host_object {
public:
    // Each layer gets its own collection holding one default label class, so AnnotationProperties
    // can be read before any putref.
    feature_layer_obj() : labels_(new_annotation_properties()) {}
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_FeatureClass(IFeatureClass** feature_class) override {
        return get_ref(feature_class, class_.get());
    }
    HRESULT STDMETHODCALLTYPE putref_FeatureClass(IFeatureClass* feature_class) override {
        // The class is stored as given, null included; after a null class, Search fails with
        // E_FAIL.
        class_ = feature_class;
        // A display field is taken from the class only while none is set. A field set before the
        // class is kept, and a later class does not replace a field taken from an earlier one.
        if (display_field_.empty())
            display_field_ = first_text_field(feature_class);
        esriGeometryType type = Esrigeometry_tlb::esriGeometryNull;
        // A default renderer is built only when the layer has none yet. A renderer set before the
        // class, or made for an earlier class, stays in place. A null class leaves the renderer
        // unchanged.
        if (feature_class && !renderer_ && SUCCEEDED(feature_class->get_ShapeType(&type)))
            renderer_ = default_renderer(type);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DisplayField(BSTR* name) override {
        return get_text(name, display_field_);
    }
    HRESULT STDMETHODCALLTYPE put_DisplayField(BSTR name) override {
        display_field_ = bstr_text(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Search(IQueryFilter* filter, VARIANT_BOOL recycling,
                                     IFeatureCursor** cursor) override {
        // The cursor is cleared first, so a failure leaves it null; otherwise the filter and
        // recycling flag pass straight to the class's Search.
        if (!cursor)
            return E_POINTER;
        *cursor = nullptr;
        if (!class_)
            return fail(E_FAIL, "the layer has no feature class");
        return class_->Search(filter, recycling, cursor);
    }
    HRESULT STDMETHODCALLTYPE get_Renderer(IFeatureRenderer** renderer) override {
        return get_ref(renderer, renderer_.get());
    }
    HRESULT STDMETHODCALLTYPE putref_Renderer(IFeatureRenderer* renderer) override {
        renderer_ = renderer;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    get_AnnotationProperties(IAnnotateLayerPropertiesCollection** properties) override {
        return get_ref(properties, labels_.get());
    }
    HRESULT STDMETHODCALLTYPE
    putref_AnnotationProperties(IAnnotateLayerPropertiesCollection* properties) override {
        // A null collection is refused and the previous labels stay.
        if (!properties)
            return E_POINTER;
        labels_ = properties;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DisplayAnnotation(VARIANT_BOOL* display) override {
        return get_bool(display, show_labels_);
    }
    HRESULT STDMETHODCALLTYPE put_DisplayAnnotation(VARIANT_BOOL display) override {
        show_labels_ = display != VARIANT_FALSE;
        return S_OK;
    }

protected:
    void* find_interface(REFIID riid) override {
        // All four interfaces resolve to one IGeoFeatureLayer pointer. This works because
        // IGeoFeatureLayer carries the ILayer and IFeatureLayer methods that this class overrides.
        if (is_one_of<IUnknown, ILayer, IFeatureLayer, IGeoFeatureLayer>(riid))
            return static_cast<IGeoFeatureLayer*>(this);
        return nullptr;
    }

private:
    TComInterface<IFeatureClass> class_;
    std::u16string display_field_;
    TComInterface<IFeatureRenderer> renderer_;
    TComInterface<IAnnotateLayerPropertiesCollection> labels_;
    bool show_labels_ = false;
};

// True when the layer is the group or holds it, at any depth.
bool reaches(ILayer* layer, ICompositeLayer* group) {
    // A layer that offers no ICompositeLayer holds nothing, so the answer is false. Otherwise the
    // reference is attached to holder so it is released on each return.
    ICompositeLayer* composite = nullptr;
    if (FAILED(layer->QueryInterface(IID_ICompositeLayer, reinterpret_cast<void**>(&composite))))
        return false;
    TComInterface<ICompositeLayer> holder;
    holder.Attach(composite);
    // Groups are compared by their ICompositeLayer pointer. For example, with group B inside group
    // A, B->Add(A) calls reaches(A, B), which finds B among A's members, returns true, and the add
    // is refused.
    if (composite == group)
        return true;
    // The recursion ends because Add keeps cycles out of the nesting.
    for (const TComInterface<ILayer>& member : members_of(composite))
        if (reaches(member, group))
            return true;
    return false;
}

class group_layer_obj final : public layer_methods<IGroupLayer>,
                              public ICompositeLayer,
                              public host_object {
public:
    KO_HOST_IUNKNOWN

    // A layer is added after those the group has. A group never holds a
    // layer twice, nor itself, nor a group that holds it.
    HRESULT STDMETHODCALLTYPE Add(ILayer* layer) override {
        // The duplicate check runs first: a null layer gives E_POINTER, and a layer already held
        // gives E_INVALIDARG with this message, before any cycle test.
        HRESULT hr = layers_.check_new(layer, "the layer is in the group already");
        if (FAILED(hr))
            return hr;
        // The group passes the same ICompositeLayer pointer its find_interface hands out, so
        // reaches can match it by pointer.
        if (reaches(layer, static_cast<ICompositeLayer*>(this)))
            return fail(E_INVALIDARG, "a group cannot hold itself");
        layers_.add(layer);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clear() override {
        // Clear drops only the group's own references to its members.
        layers_.clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Expanded(VARIANT_BOOL* expanded) override {
        return get_bool(expanded, expanded_);
    }
    HRESULT STDMETHODCALLTYPE put_Expanded(VARIANT_BOOL expanded) override {
        expanded_ = expanded != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override { return layers_.get_count(count); }
    HRESULT STDMETHODCALLTYPE get_Layer(LONG index, ILayer** layer) override {
        return layers_.get_item(index, layer);
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, ILayer, IGroupLayer>(riid))
            return static_cast<IGroupLayer*>(this);
        if (is_one_of<ICompositeLayer>(riid))
            return static_cast<ICompositeLayer*>(this);
        return nullptr;
    }

private:
    member_layers layers_;
    // Groups start expanded.
    bool expanded_ = true;
};

} // namespace

HRESULT create_feature_layer(REFIID riid, void** object) {
    return create_object<feature_layer_obj>(riid, object);
}
HRESULT create_group_layer(REFIID riid, void** object) {
    return create_object<group_layer_obj>(riid, object);
}

} // namespace ko_host
