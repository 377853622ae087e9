// The class library's base exception, and the interface holder's report of
// a failed conversion.
#include <cstdio>

#include "ko_exception.h"
#include "utilcls.h"

Exception::Exception(const std::string& message) : Message(message) {}
Exception::~Exception() = default;
const char* Exception::what() const noexcept {
    return Message.c_str();
}

// Reports the failed QueryInterface in a message box and then throws, so this never returns
// normally.
void ko_interface_conversion_failed(const char* interface_name, REFIID iid, HRESULT result) {
    OLECHAR wide[40];
    // Writes 38 characters and a terminator. The loop copies 39 of them, terminator included, and
    // narrows each one; they are all hex digits, braces or dashes.
    StringFromGUID2(iid, wide, 40);
    char iid_text[40];
    for (int i = 0; i < 39; ++i)
        iid_text[i] = static_cast<char>(wide[i]);
    // snprintf cuts the message at 255 bytes plus the terminator.
    char text[256];
    std::snprintf(text, sizeof text,
                  "Interface conversion failed: QueryInterface for %s %s returned 0x%08X.",
                  interface_name, iid_text, static_cast<unsigned>(result));
    MessageBoxA(nullptr, text, "Error", MB_OK);
    throw Exception(text);
}
