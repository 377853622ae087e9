// The error-information rule.
#include <string>

#include "profile/selvor_server.h"

// Builds the calling thread's error information and returns DISP_E_EXCEPTION in every case, even
// when no error object can be made. The 8-bit variant converts its message from the ANSI code page
// into task memory and passes it on.
HRESULT ko_error_info(REFIID iid, REFCLSID clsid, const OLECHAR* description) noexcept {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)) || !create)
        return DISP_E_EXCEPTION;
    create->SetGUID(iid);
    LPOLESTR prog_id = nullptr;
    // The source is set only when the class has a registered ProgID; the task-allocated string
    // ProgIDFromCLSID returns is freed straight after.
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &prog_id)) && prog_id) {
        create->SetSource(prog_id);
        CoTaskMemFree(prog_id);
    }
    if (description)
        create->SetDescription(const_cast<OLECHAR*>(description));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) &&
        info) {
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
    return DISP_E_EXCEPTION;
}

HRESULT ko_exception_to_error_info(REFIID iid, REFCLSID clsid, const char* message) noexcept {
    // With -1 as the source length, the first pass returns the length including the terminator, so
    // "abc" gives 4. If conversion or allocation fails, description stays null and no description
    // is set.
    const int length = MultiByteToWideChar(CP_ACP, 0, message, -1, nullptr, 0);
    OLECHAR* description = nullptr;
    if (length > 0) {
        description = static_cast<OLECHAR*>(CoTaskMemAlloc(sizeof(OLECHAR) * length));
        if (description)
            MultiByteToWideChar(CP_ACP, 0, message, -1, description, length);
    }
    const HRESULT result = ko_error_info(iid, clsid, description);
    CoTaskMemFree(description);
    return result;
}
