// Control characters in UTF-8 texts, found and shown on one line.
#include <cstdio>

#include "codepage.h"
#include "ko_win_standin.h"

namespace ko_win {
namespace {

bool is_control(unsigned code) {
    // Matches the C0 codes 0x00 to 0x1F, plus DEL and the C1 range, 0x7F to 0x9F.
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// The length of the UTF-8 sequence at text[at], its code in *code; 0 when
// the bytes there are no UTF-8.
size_t sequence_at(const std::string& text, size_t at, unsigned* code) {
    // at must be below text.size(), because utf8_sequence reads the first byte without a check.
    char32_t value = 0;
    const size_t length = utf8_sequence(reinterpret_cast<const unsigned char*>(text.data()) + at,
                                        text.size() - at, value);
    *code = static_cast<unsigned>(value);
    return length;
}

} // namespace

std::string control_escape(unsigned code) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04X", code & 0xFFFF);
    return text;
}

size_t find_control_character(const std::string& utf8, unsigned* code) {
    for (size_t at = 0; at < utf8.size();) {
        unsigned value = 0;
        const size_t length = sequence_at(utf8, at, &value);
        // A byte that starts no valid sequence is skipped on its own, and the scan resumes at the
        // next byte.
        if (length == 0) {
            ++at;
            continue;
        }
        if (is_control(value)) {
            if (code)
                *code = value;
            return at;
        }
        at += length;
    }
    return std::string::npos;
}

std::string printable_text(const std::string& utf8) {
    std::string shown;
    shown.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        unsigned value = 0;
        const size_t length = sequence_at(utf8, at, &value);
        if (length == 0) {
            char byte[8];
            // Example: a stray 0xFF shows as "\xFF", while valid characters are copied unchanged.
            std::snprintf(byte, sizeof byte, "\\x%02X", static_cast<unsigned char>(utf8[at]));
            shown += byte;
            ++at;
            continue;
        }
        if (is_control(value))
            shown += control_escape(value);
        else
            shown.append(utf8, at, length);
        at += length;
    }
    return shown;
}

} // namespace ko_win
