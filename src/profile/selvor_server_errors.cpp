// The error-information rule.
#include <string>

#include "profile/selvor_server.h"

HRESULT ko_exception_to_error_info(REFIID iid, REFCLSID clsid, const char* message) noexcept {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)) || !create)
        return DISP_E_EXCEPTION;
    create->SetGUID(iid);
    LPOLESTR prog_id = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &prog_id)) && prog_id) {
        create->SetSource(prog_id);
        CoTaskMemFree(prog_id);
    }
    const int length = MultiByteToWideChar(CP_ACP, 0, message, -1, nullptr, 0);
    if (length > 0) {
        OLECHAR* description = static_cast<OLECHAR*>(CoTaskMemAlloc(sizeof(OLECHAR) * length));
        if (description) {
            MultiByteToWideChar(CP_ACP, 0, message, -1, description, length);
            create->SetDescription(description);
            CoTaskMemFree(description);
        }
    }
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) &&
        info) {
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
    return DISP_E_EXCEPTION;
}
