// How a module built with ko_win_module (CMake) makes itself known to the
// stand-in's loader. Only the module start-up object includes this.
#pragma once

#include "windows.h"

extern "C" {

struct ko_win_module_info {
    const void* anchor;                             // an address inside the module
    const unsigned char* resources;                 // the module's resource table
    int (*entry)(HINSTANCE, DWORD, LPVOID);         // calls DllEntryPoint when defined
    void (*hook_unload)(const ko_win_module_info*); // asks to be told of the unload
};

// From the module's constructor: the loader attaches the module now, or
// after dlopen returns when LoadLibraryA is loading it.
void ko_win_module_loaded(const ko_win_module_info* info);
// From the C++ run-time's exit handlers of the module (unload or process
// exit): detaches the module when it is still attached.
void ko_win_module_unloading(const ko_win_module_info* info);
}
