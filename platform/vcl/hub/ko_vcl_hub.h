// The process-wide state of the class library's stand-in: the handlers and
// the stack of modal forms. It lives in a small shared library of its own,
// so that every copy of the (static) stand-in in a process (the program's
// and that of each module linking it) sees the same handlers and modal forms.
#pragma once

#include <functional>
#include <vector>

class TCustomForm;
class TOpenDialog;

namespace ko_vcl::hub {

std::function<void(TCustomForm*)>& modal_handler();
std::function<bool(TOpenDialog*, bool)>& file_dialog_handler();
std::function<bool(int)>& help_handler();
// Forms in ShowModal, the innermost last.
std::vector<TCustomForm*>& modal_stack();

} // namespace ko_vcl::hub
