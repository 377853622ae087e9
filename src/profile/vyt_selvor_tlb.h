// The identifiers of the server's type library: the library, its two classes
// and their event interfaces, with the classes' ProgIDs and the version. The
// type library resource (vyt_selvor.tlb), the class table and the registry
// entries all take them from here.
#pragma once

#include <windows.h>

namespace Vyt_selvor_tlb {

extern const GUID LIBID_vyt_selvor;
extern const GUID DIID_Iko_selvor_tool_barEvents;
extern const GUID CLSID_ko_selvor_tool_bar;
extern const GUID DIID_Iko_selvor_command_implEvents;
extern const GUID CLSID_ko_selvor_command_impl;

const WORD vyt_selvorMajorVersion = 1;
const WORD vyt_selvorMinorVersion = 0;

extern const char* const PROGID_ko_selvor_tool_bar;
extern const char* const PROGID_ko_selvor_command_impl;

} // namespace Vyt_selvor_tlb
