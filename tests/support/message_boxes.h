// Message boxes recorded instead of shown.
#pragma once

#include <vector>

#include "ko_win_standin.h"

namespace ko_test {

// Records message boxes (answering OK) while it lives.
class message_boxes {
public:
    message_boxes();
    ~message_boxes();
    message_boxes(const message_boxes&) = delete;
    message_boxes& operator=(const message_boxes&) = delete;
    std::vector<ko_win::message_box_call> calls;
};

} // namespace ko_test
