// The loader's records of loaded modules, for the resource and type-library
// sources.
#pragma once

#include <string>

#include "windows.h"

namespace ko_win::loader {

// The resource table of a module (null when it has none); null module: the
// program.
const unsigned char* resources_of(HMODULE module);

} // namespace ko_win::loader
