// Handlers for the user interface: message boxes, waits and debug output;
// and the host's before an output is opened.
#include "handlers.h"

#include <mutex>

namespace ko_win {
namespace {
// One mutex guards all four handler slots.
std::mutex g_mutex;
message_box_handler g_message_box;
sleep_handler g_sleep;
debug_output_handler g_debug_output;
output_opening_handler g_output_opening;

// The previous handler is returned so that a caller can put it back. Both the swap and the move
// out of the slot happen under the lock.
template <class H> H exchange(H& slot, H handler) {
    std::lock_guard<std::mutex> lock(g_mutex);
    H old = std::move(slot);
    slot = std::move(handler);
    return old;
}
// Returns a copy of the slot, which the caller can call after the lock is released. A later
// install does not change a copy already taken.
template <class H> H read(const H& slot) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return slot;
}
} // namespace

message_box_handler set_message_box_handler(message_box_handler handler) {
    return exchange(g_message_box, std::move(handler));
}
sleep_handler set_sleep_handler(sleep_handler handler) {
    return exchange(g_sleep, std::move(handler));
}
debug_output_handler set_debug_output_handler(debug_output_handler handler) {
    return exchange(g_debug_output, std::move(handler));
}
output_opening_handler set_output_opening_handler(output_opening_handler handler) {
    return exchange(g_output_opening, std::move(handler));
}

namespace handlers {
message_box_handler message_box() {
    return read(g_message_box);
}
sleep_handler sleep() {
    return read(g_sleep);
}
debug_output_handler debug_output() {
    return read(g_debug_output);
}
output_opening_handler output_opening() {
    return read(g_output_opening);
}
} // namespace handlers

} // namespace ko_win
