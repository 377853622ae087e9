// Common ground of the host's interface declarations: the platform's COM
// headers and two macros. KO_ESRI_IID(I) declares the interface identifier
// IID_I and binds it to I for the interface holder; KO_ESRI_CLSID(C) declares
// the class identifier CLSID_C. The identifiers themselves are defined once
// in esri_com_guids.cpp.
//
// One header per host library, each in its own namespace. Interfaces are
// abstract classes whose virtual functions keep their slot order, IUnknown
// first; properties are get_X, put_X (by value) and putref_X (by reference)
// with out-pointers and HRESULT results. To extend: append new methods at the
// end of an interface (never between existing ones), declare a new interface
// with KO_ESRI_IID after it and a new class with KO_ESRI_CLSID, and give each
// new identifier its value in esri_com_guids.cpp. Identifiers, once chosen,
// stay as they are.
#pragma once

#include <windows.h>

#define KO_ESRI_IID(I)                                                                             \
    extern const IID IID_##I;                                                                      \
    KO_INTERFACE_IID(I)

#define KO_ESRI_CLSID(C) extern const CLSID CLSID_##C
