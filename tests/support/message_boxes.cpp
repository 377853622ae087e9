/*
 * Records each message box, answering OK, while the object lives, and removes its handler on
 * destruction.
 */
#include "support/message_boxes.h"

namespace ko_test {

message_boxes::message_boxes() {
    ko_win::set_message_box_handler([this](const ko_win::message_box_call& call) {
        calls.push_back(call);
        return IDOK;
    });
}

message_boxes::~message_boxes() {
    ko_win::set_message_box_handler(nullptr);
}

} // namespace ko_test
