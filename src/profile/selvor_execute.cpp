// The run object, its construction and destruction, the run sequence with
// its stop rules, and the set-up step.
#include "profile/selvor_execute.h"

#include <new>
#include <string>

#include "arcgis/arcgis_ptr_map.h"
#include "arcgis/arcgis_ptr_mx_doc.h"
#include "axes/axis2d_builder.h"
#include "core/pp2d.h"
#include "core/profile2d_cross.h"
#include "esri_com/esriarcmapui_tlb.h"
#include "esri_com/esrisystemui_tlb.h"
#include "profile/selvor_params.h"
#include "profile/selvor_server.h"
#include "profile/vyt_selvor_tlb.h"

using Esriarcmapui_tlb::IMxDocument;
using Esricarto_tlb::IMap;

namespace {

const char* const msg_no_params = "Не задан набор параметров построения.";
const char* const msg_no_document = "Не задан документ.";
const char* const msg_no_focus_map = "В документе нет карты в фокусе.";
const char* const msg_no_memory = "Недостаточно свободной памяти.";
const char* const msg_unknown_exception = "Неизвестная ошибка.";

// The text of the system's code page in the host's characters.
std::u16string host_text(const char* ansi) {
    const int length = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    if (length <= 1)
        return std::u16string();
    std::u16string text(static_cast<size_t>(length), u'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, text.data(), length);
    text.pop_back();
    return text;
}

// The description of the error information the thread holds, taken; empty
// when there is none.
std::u16string taken_description() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return std::u16string();
    BSTR description = nullptr;
    info->GetDescription(&description);
    info->Release();
    std::u16string text =
        description ? std::u16string(description, SysStringLen(description)) : std::u16string();
    SysFreeString(description);
    return text;
}

} // namespace

// A failed build is told as the command tells an exception out of its click:
// the error information of the command's interface and class. The host call
// whose failure ended the build has left its reason there; it stays, first,
// since it is the cause of what the system met. Without memory for the text
// the reason is lost; the result still says that the build failed.
void leave_build_failure(const char* reason) noexcept {
    try {
        std::u16string text = host_text(reason);
        const std::u16string host_reason = taken_description();
        if (!host_reason.empty())
            text = host_reason + (text.empty() ? u"" : host_text(" — ")) + text;
        ko_error_info(Esrisystemui_tlb::IID_ICommand, Vyt_selvor_tlb::CLSID_ko_selvor_command_impl,
                      text.c_str());
    } catch (...) {
    }
}

// The run object lives on this frame: it goes when the run ends, however it
// ends. Every exception that ends the build is told by its message; a
// reason an earlier build left is no longer the host's.
int run_profile(Tko_selvor_params* params) {
    SetErrorInfo(0, nullptr);
    try {
        Tko_selvor_execute execute;
        return execute.run(params);
    } catch (const Exception& e) {
        leave_build_failure(e.Message.c_str());
    } catch (const std::bad_alloc&) {
        leave_build_failure(msg_no_memory);
    } catch (const std::exception& e) {
        leave_build_failure(e.what());
    } catch (...) {
        leave_build_failure(msg_unknown_exception);
    }
    return 1;
}

// Every object starts empty: the section path and the curves without points,
// the holders holding nothing, the affine maps the identity. What is made
// before an allocation that fails goes with the members.
Tko_selvor_execute::Tko_selvor_execute() : f_relief_frame(), f_run_params(nullptr) {
    f_section_path = std::make_unique<Tko_pp2d>();
    f_relief_curve = std::make_unique<Tko_op2d>();
    f_relief_line = std::make_unique<Tko_op2d>();
    f_sea_line = std::make_unique<Tko_op2d>();
    f_grav_graph = std::make_unique<Tko_op2d>();
    f_magn_graph = std::make_unique<Tko_op2d>();
    f_mx_doc = std::make_unique<Tko_arcgis_ptr_mx_doc>();
    f_profile_map = std::make_unique<Tko_arcgis_ptr_map>();
    f_profile_cross = std::make_unique<Tko_profile2d_cross>();
    f_feature_shape = std::make_unique<Tko_op2d>();
    f_cross_result = std::make_unique<Tko_op2d>();
    f_relief_transform = std::make_unique<Tko_affine2d>();
    f_grav_transform = std::make_unique<Tko_affine2d>();
    f_magn_transform = std::make_unique<Tko_affine2d>();
    f_axis_builder = std::make_unique<Tko_axis2d_builder>();
}

// What the constructor made goes in the reverse order (the holders release
// what they hold), then the spatial reference. The parameter set is the
// caller's.
Tko_selvor_execute::~Tko_selvor_execute() {
    f_axis_builder.reset();
    f_magn_transform.reset();
    f_grav_transform.reset();
    f_relief_transform.reset();
    f_cross_result.reset();
    f_feature_shape.reset();
    f_profile_cross.reset();
    f_profile_map.reset();
    f_mx_doc.reset();
    f_magn_graph.reset();
    f_grav_graph.reset();
    f_sea_line.reset();
    f_relief_line.reset();
    f_relief_curve.reset();
    f_section_path.reset();
    f_spatial_reference = nullptr;
}

int Tko_selvor_execute::run(Tko_selvor_params* params) {
    f_run_params = params;
    return run_steps();
}

int Tko_selvor_execute::run_steps() {
    int result = prepare();
    if (result == 0)
        result = read_section_line();
    if (result == 0)
        result = read_relief();
    if (result == 0)
        result = compute_crossings();
    if (result == 0)
        result = read_grav();
    if (result == 0)
        result = read_magn();
    if (result == 0)
        result = build_new_map();
    return result;
}

// A build needs a parameter set, a document and its focus map: without one
// of them there is nowhere to read from or to add the new map to, and the
// build fails with 1 before anything is read or written.
int Tko_selvor_execute::prepare() {
    if (f_run_params == nullptr)
        return failed(msg_no_params);
    TComInterface<IMxDocument> document = f_run_params->document();
    if (!document)
        return failed(msg_no_document);
    f_mx_doc->set_interface(document);
    TComInterface<IMap> focus_map;
    document->get_FocusMap(&focus_map);
    if (!focus_map)
        return failed(msg_no_focus_map);
    f_spatial_reference = nullptr;
    focus_map->get_SpatialReference(&f_spatial_reference);
    const Tko_selvor_relief_params* relief = f_run_params->relief();
    f_relief_transform->set_scale(relief->x_scale(), relief->y_scale());
    return 0;
}

double Tko_selvor_execute::section_length() const {
    return f_section_path->length();
}
