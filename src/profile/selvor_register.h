// Registration of the server's classes and of its type library.
#pragma once

#include <windows.h>

// The registry update of one class of the class table: with true its
// entries under HKEY_CLASSES_ROOT and the type library's registration, with
// false the removal of its CLSID and ProgID keys.
HRESULT ko_update_class_registry(REFCLSID clsid, const char* prog_id, bool do_register);
