// The host's class table and its registration with COM.
#include <vector>

#include "esri_com/esricarto_tlb.h"
#include "esri_com/esridatasourcesfile_tlb.h"
#include "feature_class.h"
#include "host_classes.h"
#include "ko_host_standin.h"

namespace ko_host {
namespace {

// clsid refers to a CLSID constant declared in the type-library headers, so the entry holds no
// copy of it.
struct class_entry {
    const CLSID& clsid;
    create_function create;
};

// Each entry is registered in this order. A failure partway leaves none registered, because
// register_classes revokes the ones registered so far.
const class_entry class_table[] = {
    {Esrisystem_tlb::CLSID_PropertySet, create_property_set},
    {Esrisystem_tlb::CLSID_UID, create_uid},
    {Esrigeometry_tlb::CLSID_Point, create_point},
    {Esrigeometry_tlb::CLSID_Multipoint, create_multipoint},
    {Esrigeometry_tlb::CLSID_Path, create_path},
    {Esrigeometry_tlb::CLSID_Ring, create_ring},
    {Esrigeometry_tlb::CLSID_Line, create_line},
    {Esrigeometry_tlb::CLSID_Polyline, create_polyline},
    {Esrigeometry_tlb::CLSID_Polygon, create_polygon},
    {Esrigeometry_tlb::CLSID_Envelope, create_envelope},
    {Esrigeometry_tlb::CLSID_UnknownCoordinateSystem, create_unknown_coordinate_system},
    {Esrigeodatabase_tlb::CLSID_Field, create_field},
    {Esrigeodatabase_tlb::CLSID_Fields, create_fields},
    {Esrigeodatabase_tlb::CLSID_GeometryDef, create_geometry_def},
    {Esridatasourcesfile_tlb::CLSID_ShapefileWorkspaceFactory, create_shapefile_workspace_factory},
    {Esridisplay_tlb::CLSID_RgbColor, create_rgb_color},
    {Esridisplay_tlb::CLSID_SimpleLineSymbol, create_simple_line_symbol},
    {Esridisplay_tlb::CLSID_SimpleMarkerSymbol, create_simple_marker_symbol},
    {Esridisplay_tlb::CLSID_SimpleFillSymbol, create_simple_fill_symbol},
    {Esricarto_tlb::CLSID_FeatureLayer, create_feature_layer},
    {Esricarto_tlb::CLSID_GroupLayer, create_group_layer},
    {Esricarto_tlb::CLSID_Map, create_map},
    {Esricarto_tlb::CLSID_MapFrame, create_map_frame},
    {Esricarto_tlb::CLSID_SimpleRenderer, create_simple_renderer},
    {Esricarto_tlb::CLSID_UniqueValueRenderer, create_unique_value_renderer},
    {Esricarto_tlb::CLSID_FeatureBookmark, create_feature_bookmark},
};

// The class object of one host class.
class factory final : public IClassFactory, public host_object {
public:
    explicit factory(create_function create) : create_(create) {}
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // The host's objects cannot be aggregated: a non-null outer is refused before any object
        // is made.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return create_(riid, object);
    }
    // Does nothing; the server's lifetime does not depend on locks.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IClassFactory>(riid))
            return static_cast<IClassFactory*>(this);
        return nullptr;
    }

private:
    create_function create_;
};

// The cookies of the class objects registered now. When it is not empty, the classes count as
// registered.
std::vector<DWORD>& cookies() {
    static std::vector<DWORD> registered;
    return registered;
}

// Whether the host's flush is the output-opening handler while its classes
// are registered, and the handler it replaced, given back when they are
// revoked.
struct opening_handler {
    bool installed = false;
    ko_win::output_opening_handler previous;
};

// A function-local static, shared by register_classes and revoke_classes.
opening_handler& own_opening_handler() {
    static opening_handler handler;
    return handler;
}

} // namespace

HRESULT register_classes() {
    // A second call while the classes are registered changes nothing: it neither registers the
    // factories again nor installs the handler twice.
    if (!cookies().empty())
        return S_OK;
    for (const class_entry& entry : class_table) {
        // hold owns the new factory's first reference. CoRegisterClassObject takes its own
        // reference for as long as the class stays registered.
        auto object = hold<IClassFactory>(new factory(entry.create));
        DWORD cookie = 0;
        HRESULT hr = CoRegisterClassObject(entry.clsid, object, CLSCTX_INPROC_SERVER,
                                           REGCLS_MULTIPLEUSE, &cookie);
        if (FAILED(hr)) {
            // The handler is not installed yet at this point, so revoking here only revokes the
            // class objects already registered.
            revoke_classes();
            return hr;
        }
        cookies().push_back(cookie);
    }
    // The system opens its next output file once it is through with the
    // shapefiles it stored before: they are written whole then, so that a
    // kill while a later output is written leaves them whole.
    opening_handler& own = own_opening_handler();
    // The handler that was in place is kept so that revoke_classes can put it back.
    own.previous = ko_win::set_output_opening_handler(flush_shapefiles);
    own.installed = true;
    return S_OK;
}

// Also handles a partial registration, and a call when nothing is registered, since it only
// revokes the cookies it holds.
void revoke_classes() {
    for (DWORD cookie : cookies())
        CoRevokeClassObject(cookie);
    cookies().clear();
    opening_handler& own = own_opening_handler();
    if (own.installed)
        ko_win::set_output_opening_handler(std::move(own.previous));
    // The reset clears installed, so a second revoke does not hand the old handler back again.
    own = opening_handler();
}

// This is the output-opening handler while the classes are registered. It flushes each open
// feature class through feature_class_obj::flush.
void flush_shapefiles() {
    for (feature_class_obj* c : feature_class_obj::open_classes())
        c->flush();
}

// Calls finish on each open feature class. The opening handler does not do this; only
// flush_shapefiles runs there.
void finish_shapefiles() {
    for (feature_class_obj* c : feature_class_obj::open_classes())
        c->finish();
}

} // namespace ko_host
