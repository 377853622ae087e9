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

std::string take_host_error() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return "";
    BSTR description = nullptr;
    info->GetDescription(&description);
    info->Release();
    return take_utf8(description);
}

void explain_failed_build(const std::string& command, const std::string& host_error,
                          const std::vector<std::string>& not_written) {
    const std::string prefix = "ko_host " + command + ": ";
    if (!host_error.empty())
        std::cerr << prefix << "the host reports: " << host_error << "\n";
    for (const std::string& output : not_written)
        std::cerr << prefix << "not written: " << output << "\n";
}

void refuse_control_characters(const std::string& utf8) {
    unsigned code = 0;
    const size_t at = ko_win::find_control_character(utf8, &code);
    if (at != std::string::npos)
        throw path_error("the path \"" + ko_win::printable_text(utf8) +
                         "\" has the control character " + ko_win::control_escape(code) +
                         " at byte " + std::to_string(at + 1));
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

namespace {

// Where a name's last component begins: after the last '\', '/' or ':' (a
// drive's colon), as the class library's file-name functions split names.
size_t last_component(const std::string& name) {
    const size_t separator = name.find_last_of("\\/:");
    return separator == std::string::npos ? 0 : separator + 1;
}

} // namespace

// A name has no file name when its last component, the name trimmed of the
// spaces at its ends as the dialog's file panel trims it, is
//   - empty: the name ends with a separator ("out/", "out\") or a drive
//     ("c:"), and so names a folder;
//   - "." or "..": a folder again;
//   - nothing but an extension, empty before its last '.' (".shp", ".x"):
//     the output would be a hidden ".shp" in the folder.
// "out/..shp" (the file "..shp") and "out/x." (the file "x.shp", the dot
// taken for an empty extension) name files.
void refuse_nameless_file(const std::string& utf8) {
    const size_t first = utf8.find_first_not_of(' ');
    const size_t last = utf8.find_last_not_of(' ');
    const std::string trimmed =
        first == std::string::npos ? std::string() : utf8.substr(first, last - first + 1);
    const std::string name = trimmed.substr(last_component(trimmed));
    const bool folder = name.empty() || name == "." || name == "..";
    if (folder || name.rfind('.') == 0)
        throw path_error("the path \"" + ko_win::printable_text(utf8) + "\" has no file name" +
                         (folder ? ": it names a folder" : ", only an extension"));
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
