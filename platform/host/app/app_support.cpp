#include "app_support.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "ko_host_standin.h"

namespace ko_host_app {

const command& command_named(const char* name) {
    for (const command& c : commands())
        if (std::string(c.name) == name)
            return c;
    return commands().front();
}

std::string hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

std::string take_utf8(BSTR text) {
    std::string result =
        text ? ko_win::utf16_to_utf8(std::u16string(text, SysStringLen(text))) : "";
    SysFreeString(text);
    return result;
}

void explain_failed_build(const std::string& command, const std::string& host_error,
                          const std::vector<std::string>& not_written) {
    const std::string prefix = "ko_host " + command + ": ";
    if (!host_error.empty())
        std::cerr << prefix << "the host reports: " << ko_win::printable_text(host_error) << "\n";
    for (const std::string& output : not_written)
        std::cerr << prefix << "not written: " << output << "\n";
}

namespace {

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

std::string escaped(unsigned char c) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04X", c);
    return text;
}

} // namespace

std::string printable_path(const std::string& utf8) {
    std::string shown;
    for (const char c : utf8)
        shown += is_control(static_cast<unsigned char>(c)) ? escaped(c) : std::string(1, c);
    return shown;
}

void refuse_control_characters(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (is_control(c))
            throw path_error("the path \"" + printable_path(utf8) +
                             "\" has the control character " + escaped(c) + " at byte " +
                             std::to_string(i + 1));
    }
}

void refuse_control_characters(const std::string& utf8, const std::string& option) {
    try {
        refuse_control_characters(utf8);
    } catch (const path_error& e) {
        throw path_error(option + ": " + e.what());
    }
}

std::string system_path(const std::string& utf8) {
    refuse_control_characters(utf8);
    std::error_code error;
    const std::string native = std::filesystem::absolute(utf8, error).lexically_normal().string();
    std::string ansi;
    if (error || !ko_win::exact_ansi_path(native, ansi))
        throw path_error("the ANSI code page " + std::to_string(GetACP()) + " cannot hold " +
                         (error ? utf8 : native));
    return ansi;
}

void check_save_path(const std::string& utf8) {
    refuse_control_characters(utf8, "--save");
    try {
        ko_host::check_save_target(utf8);
    } catch (const ko_host::document_error& e) {
        throw path_error(e.what());
    }
}

} // namespace ko_host_app
