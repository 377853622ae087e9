// Common ground of the host's interface declarations: the platform's COM
// headers and two macros. KO_ESRI_IID(I) declares the interface identifier
// IID_I and binds it to I for the interface holder; KO_ESRI_CLSID(C) declares
// the class identifier CLSID_C. The identifiers themselves are defined once
// in esri_com_guids.cpp.
#pragma once

#include <windows.h>

#define KO_ESRI_IID(I)                                                                             \
    extern const IID IID_##I;                                                                      \
    KO_INTERFACE_IID(I)

#define KO_ESRI_CLSID(C) extern const CLSID CLSID_##C
