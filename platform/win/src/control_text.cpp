// Control characters in UTF-8 texts, found and shown on one line.
#include <cstdio>

#include "ko_win_standin.h"

namespace ko_win {
namespace {

bool is_control(unsigned code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// The length of the well-formed UTF-8 sequence at text[at], its code in
// *code; 0 when the bytes there are no UTF-8.
size_t sequence_at(const std::string& text, size_t at, unsigned* code) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    unsigned value = 0, least = 0;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *code = value;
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
