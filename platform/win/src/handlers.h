// The installed user-interface handlers, read under a lock and called
// outside it (a handler may install another).
#pragma once

#include "ko_win_standin.h"

namespace ko_win::handlers {
message_box_handler message_box();
sleep_handler sleep();
debug_output_handler debug_output();
output_opening_handler output_opening();
} // namespace ko_win::handlers
