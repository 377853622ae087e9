// Type libraries of the stand-in: a small text format of our own, kept as a
// .tlb file or as the TYPELIB resource of a module. One line each:
//   library <name> <guid> <major>.<minor> [lcid=<n>] [flags=<n>] ["help string"]
//   import <name> <guid> <major>.<minor>
//   interface|dispinterface|coclass <name> <guid> <major>.<minor> [flags] ["help"]
//   implements <name> <guid> [default] [source]      (after a coclass)
// Flags are flags=<n> or words: creatable, aggregatable, hidden, dual,
// oleautomation, nonextensible, restricted, control, licensed, appobject.
// Lines starting with '#' and empty lines are skipped; the text is UTF-8.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

namespace ko_win::typelib {

struct implemented {
    std::string name;
    GUID iid = GUID_NULL;
    bool is_default = false, is_source = false;
};

struct type_description {
    TYPEKIND kind = TKIND_COCLASS;
    std::string name, help;
    GUID guid = GUID_NULL;
    WORD major = 0, minor = 0, flags = 0;
    std::vector<implemented> implements;
};

struct library_description {
    std::string name, help;
    GUID guid = GUID_NULL;
    WORD major = 0, minor = 0, flags = 0;
    LCID lcid = 0;
    std::vector<type_description> types;
};

// False with a line number in `error` when the text is not a type library.
bool parse(const std::string& text, library_description& lib, std::string& error);

} // namespace ko_win::typelib
