#include "spatial_reference.h"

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

struct pj_deleter {
    void operator()(PJ* p) const { proj_destroy(p); }
};
using pj_ptr = std::unique_ptr<PJ, pj_deleter>;

class spatial_reference_obj final : public IUnknownCoordinateSystem, public host_object {
public:
    spatial_reference_obj() = default;
    explicit spatial_reference_obj(const std::string& wkt) {
        PROJ_STRING_LIST warnings = nullptr, errors = nullptr;
        crs_.reset(proj_create_from_wkt(proj_context(), wkt.c_str(), nullptr, &warnings, &errors));
        proj_string_list_destroy(warnings);
        proj_string_list_destroy(errors);
        if (crs_) {
            wkt_ = wkt;
            if (const char* name = proj_get_name(crs_.get()))
                name_ = name;
        }
    }
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override {
        return get_text(name, known() ? name_ : std::string("Unknown"));
    }

    bool known() const { return crs_ != nullptr; }
    const std::string& wkt() const { return wkt_; }

    // The transformation into another known system; null when both are the
    // same system or PROJ finds no way.
    PJ* transform_to(const spatial_reference_obj& target, bool& same) {
        auto it = transforms_.find(target.wkt_);
        if (it == transforms_.end()) {
            entry e;
            e.same = target.wkt_ == wkt_ ||
                     proj_is_equivalent_to_with_ctx(proj_context(), crs_.get(), target.crs_.get(),
                                                    PJ_COMP_EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS);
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

    // x east and y north on both sides, whatever axis order the systems give.
    pj_ptr make_transform(const spatial_reference_obj& target) const {
        pj_ptr raw(proj_create_crs_to_crs_from_pj(proj_context(), crs_.get(), target.crs_.get(),
                                                  nullptr, nullptr));
        if (!raw)
            return nullptr;
        return pj_ptr(proj_normalize_for_visualization(proj_context(), raw.get()));
    }

    pj_ptr crs_;
    std::string wkt_;
    std::string name_;
    std::map<std::string, entry> transforms_;
};

} // namespace

TComInterface<ISpatialReference> make_spatial_reference(const std::string& wkt) {
    if (wkt.empty())
        return hold<ISpatialReference>(new spatial_reference_obj());
    return hold<ISpatialReference>(new spatial_reference_obj(wkt));
}

std::string reference_wkt(ISpatialReference* reference) {
    auto* impl = impl_of<spatial_reference_obj>(reference);
    return impl ? impl->wkt() : std::string();
}

HRESULT project_vertices(ISpatialReference* from, ISpatialReference* to, std::vector<vertex>& v,
                         bool& changed) {
    changed = false;
    auto* source = impl_of<spatial_reference_obj>(from);
    auto* target = impl_of<spatial_reference_obj>(to);
    if (!source || !target || !source->known() || !target->known())
        return S_OK;
    bool same = false;
    PJ* transform = source->transform_to(*target, same);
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

HRESULT create_unknown_coordinate_system(REFIID riid, void** object) {
    return create_object<spatial_reference_obj>(riid, object);
}

} // namespace ko_host
