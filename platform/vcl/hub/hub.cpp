// The stand-in's process-wide state (see ko_vcl_hub.h).
#include "ko_vcl_hub.h"

namespace ko_vcl::hub {

std::function<void(TCustomForm*)>& modal_handler() {
    // Allocated on first call and never deleted, so the returned reference stays valid even during
    // static destruction.
    static auto* h = new std::function<void(TCustomForm*)>;
    return *h;
}

std::function<bool(TOpenDialog*, bool)>& file_dialog_handler() {
    static auto* h = new std::function<bool(TOpenDialog*, bool)>;
    return *h;
}

std::function<bool(int)>& help_handler() {
    static auto* h = new std::function<bool(int)>;
    return *h;
}

// Uses the same never-deleted storage as the handlers, so every caller in the process shares one
// stack.
std::vector<TCustomForm*>& modal_stack() {
    static auto* s = new std::vector<TCustomForm*>;
    return *s;
}

} // namespace ko_vcl::hub
