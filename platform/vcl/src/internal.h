// Shared inside the stand-in.
#pragma once

#include "sysutils.hpp"

class TCustomForm;

namespace ko_vcl::detail {

// Prints a note of the stand-in (ANSI text) to standard error.
void note(const String& text);
// Forms waiting for their release (this copy of the stand-in).
void add_release(TCustomForm* form);
void drop_release(TCustomForm* form);
// Frees the waiting forms that are not showing modally.
void process_releases();

} // namespace ko_vcl::detail
