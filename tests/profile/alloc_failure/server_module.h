// The server library, loaded once for the whole program through the
// platform's loader: its entry points, and its resources for the dialog's
// form. Its own allocations go through this program's allocation functions.
#pragma once

#include <windows.h>

namespace server_module {

HRESULT get_class_object(REFCLSID clsid, REFIID riid, void** object);
HRESULT can_unload_now();

} // namespace server_module
