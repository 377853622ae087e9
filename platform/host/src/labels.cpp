// Label classes of a feature layer: the collection of a layer's classes,
// each with its label expression and its placement properties. The
// collection and each class keep the very objects they are given, so that
// what is set on an object read from them takes effect.
#include <vector>

#include "drawing.h"
#include "host_classes.h"

using namespace Esricarto_tlb;

namespace ko_host {
namespace {

// Placement properties a label class starts with: two flags, both false until set.
class overposter_obj final : public IBasicOverposterLayerProperties, public host_object {
public:
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_PointPlacementOnTop(VARIANT_BOOL* on_top) override {
        return get_bool(on_top, on_top_);
    }
    HRESULT STDMETHODCALLTYPE put_PointPlacementOnTop(VARIANT_BOOL on_top) override {
        // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE, so a caller passing 1
        // sets the flag.
        on_top_ = on_top != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_GenerateUnplacedLabels(VARIANT_BOOL* generate) override {
        return get_bool(generate, unplaced_);
    }
    HRESULT STDMETHODCALLTYPE put_GenerateUnplacedLabels(VARIANT_BOOL generate) override {
        unplaced_ = generate != VARIANT_FALSE;
        return S_OK;
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IBasicOverposterLayerProperties>(riid))
            return static_cast<IBasicOverposterLayerProperties*>(this);
        return nullptr;
    }

private:
    bool on_top_ = false;
    bool unplaced_ = false;
};

// One object answers for both interfaces, so querying one from the other returns the same class
// with its name, expression and placement.
class label_class_obj final : public IAnnotateLayerProperties,
                              public ILabelEngineLayerProperties,
                              public host_object {
public:
    // Each class creates its own placement object, so get_BasicOverposterLayerProperties has
    // something to hand out before any putref.
    label_class_obj() { placement_ = hold<IBasicOverposterLayerProperties>(new overposter_obj()); }
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Class(BSTR* name) override { return get_text(name, name_); }
    HRESULT STDMETHODCALLTYPE put_Class(BSTR name) override {
        name_ = bstr_text(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Expression(BSTR* expression) override {
        return get_text(expression, expression_);
    }
    HRESULT STDMETHODCALLTYPE put_Expression(BSTR expression) override {
        expression_ = bstr_text(expression);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    get_BasicOverposterLayerProperties(IBasicOverposterLayerProperties** properties) override {
        return get_ref(properties, placement_);
    }
    HRESULT STDMETHODCALLTYPE
    putref_BasicOverposterLayerProperties(IBasicOverposterLayerProperties* properties) override {
        // A null placement is refused and the previous one stays, so a constructed class keeps a
        // placement object.
        if (!properties)
            return E_POINTER;
        // The given object itself is stored, so changes made later through the caller's reference
        // show up in this class.
        placement_ = properties;
        return S_OK;
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IAnnotateLayerProperties>(riid))
            return static_cast<IAnnotateLayerProperties*>(this);
        if (is_one_of<ILabelEngineLayerProperties>(riid))
            return static_cast<ILabelEngineLayerProperties*>(this);
        return nullptr;
    }

private:
    // A new class is named Default until put_Class renames it; its expression starts empty.
    std::u16string name_ = u"Default";
    std::u16string expression_;
    TComInterface<IBasicOverposterLayerProperties> placement_;
};

class label_classes_obj final : public IAnnotateLayerPropertiesCollection,
                                public IAnnotateLayerPropertiesCollection2,
                                public host_object {
public:
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(classes_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Add(IAnnotateLayerProperties* properties) override {
        if (!properties)
            return E_POINTER;
        // Add does not check for duplicates: adding one class twice gives a Count of 2, with both
        // entries being the same object.
        classes_.emplace_back(properties);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clear() override {
        classes_.clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Properties(LONG index,
                                             IAnnotateLayerProperties** properties) override {
        // The shared get_item helper checks the index and hands out the entry; it is given the
        // message for an index out of range.
        return get_item(classes_, index, properties, "label class index out of range");
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IAnnotateLayerPropertiesCollection>(riid))
            return static_cast<IAnnotateLayerPropertiesCollection*>(this);
        if (is_one_of<IAnnotateLayerPropertiesCollection2>(riid))
            return static_cast<IAnnotateLayerPropertiesCollection2*>(this);
        return nullptr;
    }

private:
    std::vector<TComInterface<IAnnotateLayerProperties>> classes_;
};

} // namespace

TComInterface<IAnnotateLayerProperties> new_label_class() {
    return hold<IAnnotateLayerProperties>(new label_class_obj());
}

TComInterface<IAnnotateLayerPropertiesCollection> new_annotation_properties() {
    // A new collection starts with one class. A layer's labels therefore begin with Count 1, while
    // new_label_class on its own joins no collection.
    auto classes = hold<IAnnotateLayerPropertiesCollection>(new label_classes_obj());
    // Add refuses only a null class; its result is not checked here.
    classes->Add(new_label_class());
    return classes;
}

} // namespace ko_host
