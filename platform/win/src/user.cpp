// Message boxes: handed to the installed handler; by default printed to
// standard error and answered with OK.
#include <iostream>

#include "handlers.h"
#include "ko_win_standin.h"
#include "windows.h"

namespace {

int show(const ko_win::message_box_call& call) {
    auto handler = ko_win::handlers::message_box();
    if (handler)
        return handler(call);
    // The line in one insertion, so that it goes out in one write, and
    // through std::cerr, so that a program that gives std::cerr a buffer of
    // its own (a host's checked report) has it in order with its own lines.
    std::cerr << call.caption_utf8 + ": " + call.text_utf8 + "\n" << std::flush;
    return IDOK;
}

} // namespace

extern "C" {

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    ko_win::message_box_call call;
    call.owner = owner;
    call.text = text ? text : "";
    // The platform's caption for a null caption.
    call.caption = caption ? caption : "Error";
    call.text_utf8 = ko_win::ansi_to_utf8(call.text);
    call.caption_utf8 = ko_win::ansi_to_utf8(call.caption);
    call.type = type;
    return show(call);
}

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    ko_win::message_box_call call;
    call.owner = owner;
    std::u16string wide_text = text ? text : u"";
    std::u16string wide_caption = caption ? caption : u"Error";
    call.text = ko_win::utf16_to_ansi(wide_text);
    call.caption = ko_win::utf16_to_ansi(wide_caption);
    call.text_utf8 = ko_win::utf16_to_utf8(wide_text);
    call.caption_utf8 = ko_win::utf16_to_utf8(wide_caption);
    call.type = type;
    return show(call);
}

} // extern "C"
