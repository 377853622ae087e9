// Paths of the build that the system takes, whatever the checkout's folder
// is called.
#pragma once

#include <string>

namespace ko_test {

// A path to the file or folder that the ANSI code page 1251, which the
// system's paths are in, can hold: the path itself when it can, else a
// symbolic link to it, made once for this process in a temporary folder of
// its own that goes when the process exits. The link keeps the file's own
// name. For a module of the build that a test registers or loads, or the
// build folder it gives a script: the system refuses a path with a letter
// that code page lacks ("Projets é"), as the real platform's ANSI functions
// do. std::runtime_error when no link can be made that the code page holds.
std::string ansi_path_to(const std::string& path);

} // namespace ko_test
