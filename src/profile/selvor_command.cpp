// The command's ICommand operations, in the order of the interface.
#include "profile/selvor_command.h"

#include <memory>

#include "profile/selvor_form.h"
#include "profile/selvor_register.h"

using namespace Esriframework_tlb;
using namespace Esrisystemui_tlb;
using namespace Vyt_selvor_tlb;

namespace {

const int command_bitmap_id = 70;
const OLECHAR command_caption[] = u"Построение профиля";

} // namespace

Tko_selvor_command_implImpl::Tko_selvor_command_implImpl(IUnknown* outer)
    : Tko_com_object(outer), Tko_one_point_container(DIID_Iko_selvor_command_implEvents),
      f_bitmap(std::make_unique<TBitmap>()) {
    f_bitmap->LoadFromResourceID(ko_selvor_module().resource_instance(), command_bitmap_id);
}

// The bitmap goes (freeing its handle) and the application is released; the
// bases then release the connected sinks and the module's lock.
Tko_selvor_command_implImpl::~Tko_selvor_command_implImpl() {
    f_bitmap.reset();
    f_application.Reset();
}

HRESULT Tko_selvor_command_implImpl::UpdateRegistry(bool do_register) {
    return ko_update_class_registry(CLSID_ko_selvor_command_impl, PROGID_ko_selvor_command_impl,
                                    do_register);
}

IUnknown* Tko_selvor_command_implImpl::find_interface(REFIID riid) {
    if (riid == IID_ICommand)
        return static_cast<ICommand*>(this);
    if (riid == IID_IConnectionPointContainer)
        return static_cast<IConnectionPointContainer*>(this);
    return nullptr;
}

// The command is always enabled, whatever the host's state.
HRESULT STDMETHODCALLTYPE Tko_selvor_command_implImpl::get_Enabled(VARIANT_BOOL* enabled) {
    return guarded([&] {
        if (!enabled)
            return E_POINTER;
        *enabled = VARIANT_TRUE;
        return S_OK;
    });
}

// The properties the command does not give succeed without touching the
// caller's variable.
HRESULT STDMETHODCALLTYPE Tko_selvor_command_implImpl::get_Checked(VARIANT_BOOL*) {
    return guarded([] { return S_OK; });
}

HRESULT STDMETHODCALLTYPE Tko_selvor_command_implImpl::get_Name(BSTR*) {
    return guarded([] { return S_OK; });
}

HRESULT STDMETHODCALLTYPE Tko_selvor_command_implImpl::get_Caption(BSTR* caption) {
    return guarded([&] { return ko_new_text(command_caption, caption); });
}

HRESULT STDMETHODCALLTYPE Tko_selvor_command_implImpl::get_Tooltip(BSTR*) {
    return guarded([] { return S_OK; });
}

HRESULT STDMETHODCALLTYPE Tko_selvor_command_implImpl::get_Message(BSTR*) {
    return guarded([] { return S_OK; });
}

HRESULT STDMETHODCALLTYPE Tko_selvor_command_implImpl::get_HelpFile(BSTR*) {
    return guarded([] { return S_OK; });
}

HRESULT STDMETHODCALLTYPE Tko_selvor_command_implImpl::get_HelpContextID(LONG*) {
    return guarded([] { return S_OK; });
}

// The handle of the bitmap the command owns: the same on every call, valid
// while the command lives; the caller does not free it.
HRESULT STDMETHODCALLTYPE Tko_selvor_command_implImpl::get_Bitmap(OLE_HANDLE* bitmap) {
    return guarded([&] {
        if (!bitmap)
            return E_POINTER;
        *bitmap = static_cast<OLE_HANDLE>(reinterpret_cast<UINT_PTR>(f_bitmap->Handle.get()));
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE Tko_selvor_command_implImpl::get_Category(BSTR* category) {
    return guarded([&] { return ko_new_text(command_caption, category); });
}

// Keeps the hook's application; a hook that gives none leaves the command
// without one. A plain QueryInterface: no box, and no exception passes, so
// the result is S_OK whatever happens.
HRESULT STDMETHODCALLTYPE Tko_selvor_command_implImpl::OnCreate(IDispatch* hook) {
    f_application.Reset();
    try {
        IApplication* application = nullptr;
        if (hook && SUCCEEDED(hook->QueryInterface(IID_IApplication,
                                                   reinterpret_cast<void**>(&application))))
            f_application.Attach(application);
    } catch (...) {
    }
    return S_OK;
}

// Shows the profile dialog modally; returns when it has closed.
HRESULT STDMETHODCALLTYPE Tko_selvor_command_implImpl::OnClick() {
    return guarded([&] {
        TComInterface<IApplication> application = f_application;
        show_profile_dialog(application);
        return S_OK;
    });
}
