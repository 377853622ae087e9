// Maps: a name, the layers in the order added, a spatial reference and the
// view's extents; and the enumerator of a map's layers.
#include <algorithm>

#include "esri_com/esricarto_tlb.h"
#include "geometry.h"
#include "host_classes.h"
#include "host_object.h"
#include "member_layers.h"
#include "spatial_reference.h"

using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace ko_host {
namespace {

// The layers of a list of layers taken before the first Next.
class enum_layer_obj final : public IEnumLayer, public host_object {
public:
    // The enumerator keeps its own list; Reset starts over the same list, so layers added to the
    // map afterwards do not appear.
    explicit enum_layer_obj(layer_list layers) : layers_(std::move(layers)) {}
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE Next(ILayer** layer) override {
        if (!layer)
            return E_POINTER;
        *layer = nullptr;
        // Once the list is used up, each Next returns S_FALSE with a null layer until Reset.
        if (next_ >= layers_.size())
            return S_FALSE;
        *layer = layers_[next_++];
        (*layer)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        next_ = 0;
        return S_OK;
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IEnumLayer>(riid))
            return static_cast<IEnumLayer*>(this);
        return nullptr;
    }

private:
    layer_list layers_;
    size_t next_ = 0;
};

bool offers(IUnknown* object, const IID& iid) {
    // The reference found is released at once, since only the yes or no answer is used.
    IUnknown* found = nullptr;
    if (FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&found))) || !found)
        return false;
    found->Release();
    return true;
}

// Every layer of the list that offers the interface (any layer when filter
// is null), each group followed by its own layers when recursive.
void collect_layers(const layer_list& layers, const IID* filter, bool recursive, layer_list& out) {
    // A group is tested against the filter like any other layer. When recursive, its members are
    // searched even when the group itself does not match. For example, a map [G{F1,F2}, F3]
    // filtered by IFeatureLayer gives F1, F2, F3 when recursive, and only F3 otherwise.
    for (const TComInterface<ILayer>& layer : layers) {
        if (!filter || offers(layer, *filter))
            out.push_back(layer);
        ICompositeLayer* group = nullptr;
        if (!recursive ||
            FAILED(layer->QueryInterface(IID_ICompositeLayer, reinterpret_cast<void**>(&group))))
            continue;
        layer_list members = members_of(group);
        // The group reference is released once its members are copied into the list, which holds
        // its own references.
        group->Release();
        collect_layers(members, filter, recursive, out);
    }
}

struct box {
    // NaN marks a box with nothing added yet. empty() checks xmin alone because add sets all four
    // coordinates together.
    double xmin = NAN, ymin = NAN, xmax = NAN, ymax = NAN;
    bool empty() const { return std::isnan(xmin); }
    void add(IEnvelope* envelope) {
        double a, b, c, d;
        // An envelope for which envelope_coords gives false adds nothing to the box.
        if (!envelope_coords(envelope, a, b, c, d))
            return;
        if (empty()) {
            *this = {a, b, c, d};
            return;
        }
        xmin = std::min(xmin, a);
        ymin = std::min(ymin, b);
        xmax = std::max(xmax, c);
        ymax = std::max(ymax, d);
    }
};

// A new map is in the unknown coordinate system.
class map_obj final : public IMap, public IActiveView, public host_object {
public:
    map_obj() : reference_(make_spatial_reference("")) {}
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override { return get_text(name, name_); }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR name) override {
        name_ = bstr_text(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_LayerCount(LONG* count) override {
        return layers_.get_count(count);
    }
    HRESULT STDMETHODCALLTYPE get_Layer(LONG index, ILayer** layer) override {
        return layers_.get_item(index, layer);
    }
    // A layer is added after those the map has; the same layer twice stays
    // once.
    HRESULT STDMETHODCALLTYPE AddLayer(ILayer* layer) override {
        // There is no cycle test here, unlike a group; a duplicate's E_INVALIDARG goes back to the
        // caller, and the layer is added only when the check succeeds.
        HRESULT hr = layers_.check_new(layer, "the layer is in the map already");
        if (SUCCEEDED(hr))
            layers_.add(layer);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE get_Layers(IUID* interface_id, VARIANT_BOOL recursive,
                                         IEnumLayer** layers) override {
        if (!layers)
            return E_POINTER;
        *layers = nullptr;
        GUID filter{};
        // A null IUID means no filter, so every layer is listed; an IUID that yields no GUID is
        // refused.
        if (interface_id && !uid_guid(interface_id, filter))
            return fail(E_INVALIDARG, "the identifier holds no interface identifier");
        layer_list found;
        collect_layers(layers_.items(), interface_id ? &filter : nullptr,
                       recursive != VARIANT_FALSE, found);
        return hand_out(new enum_layer_obj(std::move(found)), IID_IEnumLayer,
                        reinterpret_cast<void**>(layers));
    }
    HRESULT STDMETHODCALLTYPE get_SpatialReference(ISpatialReference** reference) override {
        return get_ref(reference, reference_);
    }
    HRESULT STDMETHODCALLTYPE putref_SpatialReference(ISpatialReference* reference) override {
        // A null reference is accepted; data_extent then skips projection and builds its box with
        // a null reference.
        reference_ = reference;
        return S_OK;
    }

    // The extent is the full extent until one is set.
    HRESULT STDMETHODCALLTYPE get_Extent(IEnvelope** extent) override {
        // The stored envelope is passed through copy_envelope before it is handed out.
        return extent_ ? give_envelope(copy_envelope(extent_), extent) : get_FullExtent(extent);
    }
    // An empty extent shows nothing: the view returns to the full extent.
    HRESULT STDMETHODCALLTYPE put_Extent(IEnvelope* extent) override {
        if (!extent)
            return E_POINTER;
        double xmin, ymin, xmax, ymax;
        // An envelope for which envelope_coords gives false clears the stored extent, so
        // get_Extent falls back to the full extent.
        extent_ = envelope_coords(extent, xmin, ymin, xmax, ymax) ? copy_envelope(extent) : nullptr;
        return S_OK;
    }
    // The box of every feature layer's data, in the map's spatial reference,
    // until one is set.
    HRESULT STDMETHODCALLTYPE get_FullExtent(IEnvelope** extent) override {
        // A set full extent takes precedence; otherwise the box of the data is recomputed on each
        // call.
        return give_envelope(full_extent_ ? copy_envelope(full_extent_) : data_extent(), extent);
    }
    HRESULT STDMETHODCALLTYPE put_FullExtent(IEnvelope* extent) override {
        if (!extent)
            return E_POINTER;
        full_extent_ = copy_envelope(extent);
        return S_OK;
    }
    // Refresh does nothing and succeeds.
    HRESULT STDMETHODCALLTYPE Refresh() override { return S_OK; }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IMap>(riid))
            return static_cast<IMap*>(this);
        if (is_one_of<IActiveView>(riid))
            return static_cast<IActiveView*>(this);
        return nullptr;
    }

private:
    TComInterface<IEnvelope> data_extent() const {
        layer_list features;
        // Collects the feature layers at every depth of nested groups.
        collect_layers(layers_.items(), &IID_IFeatureLayer, true, features);
        box all;
        for (const TComInterface<ILayer>& layer : features) {
            IFeatureLayer* feature_layer = nullptr;
            TComInterface<IFeatureClass> feature_class;
            if (SUCCEEDED(layer->QueryInterface(IID_IFeatureLayer,
                                                reinterpret_cast<void**>(&feature_layer)))) {
                feature_layer->get_FeatureClass(&feature_class);
                feature_layer->Release();
            }
            IGeoDataset* data = nullptr;
            // A layer with no class, or whose class is not an IGeoDataset, adds nothing to the
            // box.
            if (!feature_class || FAILED(feature_class->QueryInterface(
                                      IID_IGeoDataset, reinterpret_cast<void**>(&data))))
                continue;
            TComInterface<IEnvelope> extent;
            data->get_Extent(&extent);
            data->Release();
            // Each extent is projected into the map's reference before merging, so extents from
            // different systems combine in one system.
            if (extent && reference_)
                extent->Project(reference_);
            all.add(extent);
        }
        // With no usable layer, all four coordinates stay NaN and make_envelope receives them as
        // they are.
        return make_envelope(all.xmin, all.ymin, all.xmax, all.ymax, reference_);
    }

    std::u16string name_;
    member_layers layers_;
    TComInterface<ISpatialReference> reference_;
    TComInterface<IEnvelope> extent_;
    TComInterface<IEnvelope> full_extent_;
};

} // namespace

HRESULT create_map(REFIID riid, void** object) {
    return create_object<map_obj>(riid, object);
}

} // namespace ko_host
