// The stand-in's own files, the registry and the short-path folder: the
// paths the environment gives them, and why one was last refused, which the
// platform's functions answer only with an error code.
#pragma once

#include <string>

namespace ko_win::own_files {

// The value of the environment variable `name`, a path; empty when it is not
// set or empty. A value with a control character names no file the stand-in
// makes: false, and `refusal` names the variable and shows its value escaped.
bool path_variable(const char* name, std::string& value, std::string& refusal);

// A relative path taken from the current folder, so that a bare file name
// names a file there; an absolute one as it is.
std::string absolute_path(const std::string& path);

// A path as a message names it, on one line: control characters escaped.
std::string shown(const std::string& path);

// Keeps the sentence as the last refusal (ko_win::file_refusal).
void note_refusal(const std::string& sentence);

} // namespace ko_win::own_files
