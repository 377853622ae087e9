// Helpers shared by the VARIANT sources.
#pragma once

#include <string>

#include "windows.h"

namespace ko_win {

bool valid_vartype(VARTYPE vt);
// A shallow, non-owning view of a by-reference variant's value (the
// variant itself when it is not by reference).
HRESULT dereference(const VARIANT& src, VARIANT& value);

// Dates as text: "YYYY-MM-DD", with " HH:MM:SS" when the time is not
// midnight. Reading also takes "DD.MM.YYYY" and an optional time.
bool date_to_text(DATE date, std::string& text);
bool text_to_date(const std::string& text, DATE& date);

} // namespace ko_win
