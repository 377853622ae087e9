#include "spatial_reference.h"

#include <cmath>
#include <map>
#include <memory>

#include <proj.h>

using namespace Esrigeometry_tlb;

namespace ko_host {
namespace {

// One PROJ context for the host, made on first use.
PJ_CONTEXT* proj_context() {
    static std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)> context(
        proj_context_create(), proj_context_destroy);
    return context.get();
}

// A PROJ context that finds no database and says nothing: it tells whether
// PROJ reads a text at all, which needs no look-up of names. Opening and
// searching the database is what reading costs, and a text is looked up
// only when a shape is projected from it into another.
PJ_CONTEXT* checking_context() {
    static std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)> context = [] {
        PJ_CONTEXT* c = proj_context_create();
        proj_log_func(c, nullptr, [](void*, int, const char*) {});
        const char* nowhere[] = {""};
        proj_context_set_search_paths(c, 1, nowhere);
        return std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)>(c,
                                                                            proj_context_destroy);
    }();
    return context.get();
}

struct pj_deleter {
    void operator()(PJ* p) const { proj_destroy(p); }
};
using pj_ptr = std::unique_ptr<PJ, pj_deleter>;

pj_ptr read_wkt(PJ_CONTEXT* context, const std::string& wkt) {
    PROJ_STRING_LIST warnings = nullptr, errors = nullptr;
    pj_ptr crs(proj_create_from_wkt(context, wkt.c_str(), nullptr, &warnings, &errors));
    proj_string_list_destroy(warnings);
    proj_string_list_destroy(errors);
    return crs;
}

class spatial_reference_obj;

// The known systems alive, by their text. A system is immutable, so every
// class, map and shape that names the same text shares one object, and PROJ
// reads each text once while it is in use. The list is never destroyed, so
// that a system released late in the process's exit still finds it.
std::map<std::string, spatial_reference_obj*>& known_systems() {
    static auto* systems = new std::map<std::string, spatial_reference_obj*>();
    return *systems;
}

class spatial_reference_obj final : public IUnknownCoordinateSystem, public host_object {
public:
    spatial_reference_obj() = default;
    // Known when PROJ reads the text, without its database or else with it.
    explicit spatial_reference_obj(const std::string& wkt) {
        bool readable = read_wkt(checking_context(), wkt) != nullptr;
        if (!readable) {
            crs_ = read_wkt(proj_context(), wkt);
            readable = crs_ != nullptr;
        }
        if (readable) {
            wkt_ = wkt;
            known_systems()[wkt_] = this;
        }
    }
    ~spatial_reference_obj() override {
        auto it = known_systems().find(wkt_);
        if (it != known_systems().end() && it->second == this)
            known_systems().erase(it);
    }
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override {
        if (!known())
            return get_text(name, std::string("Unknown"));
        const char* text = crs() ? proj_get_name(crs()) : nullptr;
        return get_text(name, std::string(text ? text : ""));
    }

    bool known() const { return !wkt_.empty(); }
    const std::string& wkt() const { return wkt_; }

    // The transformation into another known system; null when both are the
    // same system or PROJ finds no way.
    PJ* transform_to(spatial_reference_obj& target, bool& same) {
        auto it = transforms_.find(target.wkt_);
        if (it == transforms_.end()) {
            entry e;
            e.same = target.wkt_ == wkt_ ||
                     (crs() && target.crs() &&
                      proj_is_equivalent_to_with_ctx(proj_context(), crs(), target.crs(),
                                                     PJ_COMP_EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS));
            if (!e.same)
                e.transform = make_transform(target);
            it = transforms_.emplace(target.wkt_, std::move(e)).first;
        }
        same = it->second.same;
        return it->second.transform.get();
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, ISpatialReference>(riid))
            return static_cast<ISpatialReference*>(this);
        if (!known() && is_one_of<IUnknownCoordinateSystem>(riid))
            return static_cast<IUnknownCoordinateSystem*>(this);
        return nullptr;
    }

private:
    struct entry {
        bool same = false;
        pj_ptr transform;
    };

    // The system as PROJ reads it with its database, read when first needed.
    PJ* crs() {
        if (!crs_ && !tried_)
            crs_ = read_wkt(proj_context(), wkt_);
        tried_ = true;
        return crs_.get();
    }

    // x east and y north on both sides, whatever axis order the systems give.
    pj_ptr make_transform(spatial_reference_obj& target) {
        if (!crs() || !target.crs())
            return nullptr;
        pj_ptr raw(
            proj_create_crs_to_crs_from_pj(proj_context(), crs(), target.crs(), nullptr, nullptr));
        if (!raw)
            return nullptr;
        return pj_ptr(proj_normalize_for_visualization(proj_context(), raw.get()));
    }

    pj_ptr crs_;
    bool tried_ = false;
    std::string wkt_;
    std::map<std::string, entry> transforms_;
};

} // namespace

TComInterface<ISpatialReference> make_spatial_reference(const std::string& wkt) {
    if (wkt.empty())
        return hold<ISpatialReference>(new spatial_reference_obj());
    auto known = known_systems().find(wkt);
    if (known != known_systems().end())
        return TComInterface<ISpatialReference>(known->second);
    return hold<ISpatialReference>(new spatial_reference_obj(wkt));
}

bool prj_spatial_reference(const std::string& content,
                           TComInterface<ISpatialReference>& reference) {
    static const std::string byte_order_mark = "\xEF\xBB\xBF";
    const size_t start = content.compare(0, 3, byte_order_mark) == 0 ? 3 : 0;
    const std::string wkt = content.substr(start);
    if (wkt.find_first_not_of(" \t\r\n\f\v") == std::string::npos) {
        reference = make_spatial_reference("");
        return true;
    }
    TComInterface<ISpatialReference> read = make_spatial_reference(wkt);
    if (reference_wkt(read).empty())
        return false;
    reference = read;
    return true;
}

std::string reference_wkt(ISpatialReference* reference) {
    auto* impl = impl_of<spatial_reference_obj>(reference);
    return impl ? impl->wkt() : std::string();
}

namespace {

// The transformation from one system into another; null with same true when
// nothing changes (either side unknown or missing, or one system).
PJ* transform_between(ISpatialReference* from, ISpatialReference* to, bool& same) {
    same = true;
    auto* source = impl_of<spatial_reference_obj>(from);
    auto* target = impl_of<spatial_reference_obj>(to);
    if (!source || !target || !source->known() || !target->known())
        return nullptr;
    return source->transform_to(*target, same);
}

} // namespace

bool projection_changes_nothing(ISpatialReference* from, ISpatialReference* to) {
    bool same = true;
    transform_between(from, to, same);
    return same;
}

HRESULT project_vertices(ISpatialReference* from, ISpatialReference* to, std::vector<vertex>& v,
                         bool& changed) {
    changed = false;
    bool same = true;
    PJ* transform = transform_between(from, to, same);
    if (same)
        return S_OK;
    if (!transform)
        return fail(E_FAIL, "no transformation between the two coordinate systems");
    std::vector<vertex> moved = v;
    for (vertex& p : moved) {
        PJ_COORD c = proj_coord(p.x, p.y, 0, HUGE_VAL);
        c = proj_trans(transform, PJ_FWD, c);
        if (!std::isfinite(c.xy.x) || !std::isfinite(c.xy.y))
            return fail(E_FAIL, "a vertex lies outside the target coordinate system");
        p = {c.xy.x, c.xy.y};
    }
    v = std::move(moved);
    changed = true;
    return S_OK;
}

namespace {

// The horizontal part of a system: a bound system's source, a compound
// system's first part, or the system itself.
pj_ptr horizontal_crs(PJ_CONTEXT* context, pj_ptr crs) {
    if (crs && proj_get_type(crs.get()) == PJ_TYPE_BOUND_CRS)
        crs.reset(proj_get_source_crs(context, crs.get()));
    if (crs && proj_get_type(crs.get()) == PJ_TYPE_COMPOUND_CRS)
        crs.reset(proj_crs_get_sub_crs(context, crs.get(), 0));
    return crs;
}

} // namespace

// The unit stands in the text itself: read without the database first, as
// a system is checked, since opening and searching the database costs more
// than a small build; with it only for a text that needs its names.
std::string angular_unit(ISpatialReference* reference) {
    auto* impl = impl_of<spatial_reference_obj>(reference);
    if (!impl || !impl->known())
        return "";
    PJ_CONTEXT* context = checking_context();
    pj_ptr read = read_wkt(context, impl->wkt());
    if (!read) {
        context = proj_context();
        read = read_wkt(context, impl->wkt());
    }
    const pj_ptr crs = horizontal_crs(context, std::move(read));
    if (!crs)
        return "";
    const pj_ptr cs(proj_crs_get_coordinate_system(context, crs.get()));
    if (!cs || proj_cs_get_type(context, cs.get()) != PJ_CS_TYPE_ELLIPSOIDAL)
        return "";
    const char* unit = nullptr;
    double radians = 0;
    proj_cs_get_axis_info(context, cs.get(), 0, nullptr, nullptr, nullptr, &radians, &unit, nullptr,
                          nullptr);
    // Texts name the degree in many ways ("Degree", "degree (supplier to
    // define representation)"); its size in radians is one.
    if (std::abs(radians * 180 / M_PI - 1) < 1e-9 || !unit || !*unit)
        return "degree";
    return unit;
}

HRESULT create_unknown_coordinate_system(REFIID riid, void** object) {
    return create_object<spatial_reference_obj>(riid, object);
}

} // namespace ko_host
