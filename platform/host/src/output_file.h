// The host's own output files: the files of a new shapefile, and the small
// files beside it (.cpg, .prj), which are written over a regular file of
// their name. None is ever written through a link at its name
// (ko_win::open_output_file).
#pragma once

#include <string>

#include "ko_win_standin.h"

namespace ko_host {

// What kept the file from being opened to be written, from the errno of the
// refused open, naming the file.
std::string output_error(const std::string& path, int error);

// Writes the whole text into the file, created or emptied; false with a
// message naming the file, and the refusal or the failed write or close in
// the record of output files. created, when given, tells whether the file
// was made here (it was not there before), also when the writing then
// failed; identity which file it is.
bool write_output_text(const std::string& path, const std::string& text, std::string& error,
                       bool* created = nullptr, ko_win::file_identity* identity = nullptr);

} // namespace ko_host
