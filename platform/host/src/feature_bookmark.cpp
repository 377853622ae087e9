// Feature bookmarks: a feature of a class by its object identifier, to which
// a map can be zoomed.
#include "esri_com/esricarto_tlb.h"
#include "geometry.h"
#include "host_classes.h"

using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace ko_host {
namespace {

// The class and object id are set separately, and the id is -1 until set. The feature is looked up
// only in ZoomTo, so the bookmark may name one that does not yet exist.
class feature_bookmark_obj final : public IFeatureBookmark, public host_object {
public:
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_FeatureClass(IFeatureClass** feature_class) override {
        if (!feature_class)
            return E_POINTER;
        *feature_class = class_;
        if (class_)
            class_->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE putref_FeatureClass(IFeatureClass* feature_class) override {
        // Any class is taken, null too, and a null class makes ZoomTo fail.
        class_ = feature_class;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_FeatureId(LONG* oid) override {
        if (!oid)
            return E_POINTER;
        *oid = oid_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_FeatureId(LONG oid) override {
        oid_ = oid;
        return S_OK;
    }
    // The map's extent becomes the box of the feature's shape in the map's
    // spatial reference. A point, whose box has no size, is centred in the
    // extent the map has.
    HRESULT STDMETHODCALLTYPE ZoomTo(IMap* map) override {
        if (!map)
            return fail(E_POINTER, "no map to zoom");
        if (!class_)
            return fail(E_FAIL, "the bookmark has no feature class");
        TComInterface<IFeature> feature;
        TComInterface<IGeometry> shape;
        // A failed lookup and a null feature are both refused with the id.
        if (FAILED(class_->GetFeature(oid_, &feature)) || !feature)
            return fail(E_FAIL, "no feature " + std::to_string(oid_) + " in the class");
        // The result is not checked here, because the next test refuses a null shape.
        feature->get_Shape(&shape);
        TComInterface<IEnvelope> box;
        double xmin, ymin, xmax, ymax;
        if (!shape || FAILED(shape->get_Envelope(&box)) ||
            !envelope_coords(box, xmin, ymin, xmax, ymax))
            return fail(E_FAIL, "the feature has no shape");
        TComInterface<ISpatialReference> reference;
        map->get_SpatialReference(&reference);
        // The box is projected into the map's reference when the map has one. Otherwise it is used
        // as read.
        if (reference)
            box->Project(reference);
        IActiveView* view = nullptr;
        if (FAILED(map->QueryInterface(IID_IActiveView, reinterpret_cast<void**>(&view))))
            return fail(E_NOINTERFACE, "the map has no view");
        // The view is released whatever put_Extent returns, and its result is the call's result.
        HRESULT hr = view->put_Extent(sized(box, view));
        view->Release();
        return hr;
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IFeatureBookmark>(riid))
            return static_cast<IFeatureBookmark*>(this);
        return nullptr;
    }

private:
    static TComInterface<IEnvelope> sized(IEnvelope* box, IActiveView* view) {
        double xmin, ymin, xmax, ymax, a, b, c, d;
        TComInterface<IEnvelope> current;
        view->get_Extent(&current);
        // Only a box with no size, a point, is centred. A box with width or height, or a view
        // whose extent cannot be read, is copied as is. For example, an extent of 0..100 by 0..50
        // and a point at (10,20) give -40..60 by -5..45.
        if (!envelope_coords(box, xmin, ymin, xmax, ymax) || xmin != xmax || ymin != ymax ||
            !envelope_coords(current, a, b, c, d))
            return copy_envelope(box);
        double half_width = (c - a) / 2, half_height = (d - b) / 2;
        return make_envelope(xmin - half_width, ymin - half_height, xmin + half_width,
                             ymin + half_height);
    }

    TComInterface<IFeatureClass> class_;
    LONG oid_ = -1;
};

} // namespace

HRESULT create_feature_bookmark(REFIID riid, void** object) {
    return create_object<feature_bookmark_obj>(riid, object);
}

} // namespace ko_host
