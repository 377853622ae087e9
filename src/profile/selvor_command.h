// The command the host shows as a button: caption, category and bitmap for
// the host, and a click that opens the profile dialog.
#pragma once

#include <memory>

#include <vcl.h>
#include <utilcls.h>

#include "esri_com/esriframework_tlb.h"
#include "esri_com/esrisystemui_tlb.h"
#include "profile/selvor_server.h"
#include "profile/vyt_selvor_tlb.h"

// An aggregatable COM command that exposes ICommand and a container with one connection point for
// the command's events interface.
class Tko_selvor_command_implImpl : public Tko_com_object,
                                    public Esrisystemui_tlb::ICommand,
                                    public Tko_one_point_container {
public:
    explicit Tko_selvor_command_implImpl(IUnknown* outer);
    ~Tko_selvor_command_implImpl() override;

    // Adds or removes the class's CLSID and ProgID registry entries, as do_register chooses.
    static HRESULT UpdateRegistry(bool do_register);

    KO_DELEGATING_UNKNOWN

    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* enabled) override;
    HRESULT STDMETHODCALLTYPE get_Checked(VARIANT_BOOL* checked) override;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_Caption(BSTR* caption) override;
    HRESULT STDMETHODCALLTYPE get_Tooltip(BSTR* tooltip) override;
    HRESULT STDMETHODCALLTYPE get_Message(BSTR* message) override;
    HRESULT STDMETHODCALLTYPE get_HelpFile(BSTR* help_file) override;
    HRESULT STDMETHODCALLTYPE get_HelpContextID(LONG* help_context) override;
    HRESULT STDMETHODCALLTYPE get_Bitmap(OLE_HANDLE* bitmap) override;
    HRESULT STDMETHODCALLTYPE get_Category(BSTR* category) override;
    HRESULT STDMETHODCALLTYPE OnCreate(IDispatch* hook) override;
    // Uses the application kept by OnCreate; before OnCreate, or after a hook without one, the
    // dialog receives an empty pointer.
    HRESULT STDMETHODCALLTYPE OnClick() override;

protected:
    // Answers only ICommand and IConnectionPointContainer; any other interface gives null.
    IUnknown* find_interface(REFIID riid) override;

private:
    // Runs body under ko_with_error_info, which tags errors with ICommand and this class's CLSID;
    // every ICommand method except OnCreate goes through it.
    template <class Body> HRESULT guarded(Body body) {
        return ko_with_error_info(Esrisystemui_tlb::IID_ICommand,
                                  Vyt_selvor_tlb::CLSID_ko_selvor_command_impl, body);
    }

    // Loaded from the module's resources at construction; its handle is what get_Bitmap hands out.
    std::unique_ptr<TBitmap> f_bitmap;
    // Empty until OnCreate finds IApplication on the hook; reset at each OnCreate and in the
    // destructor.
    TComInterface<Esriframework_tlb::IApplication> f_application;
};
