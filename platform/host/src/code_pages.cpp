#include "code_pages.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace ko_host {
namespace {

// Not 1255 nor 1258, whose letters combine with the marks after them: a
// byte is no letter of its own there.
const std::initializer_list<UINT> windows_pages = {1250, 1251, 1252, 1253, 1254, 1256, 1257};
const std::initializer_list<UINT> dos_pages = {437, 737, 775, 850, 852, 855, 857, 858,
                                               860, 861, 862, 863, 864, 865, 866, 869};
// The parts of ISO 8859 that have a Windows code page, 28590 + n.
const std::initializer_list<UINT> iso_parts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 15};

bool among(UINT n, std::initializer_list<UINT> list) {
    return std::find(list.begin(), list.end(), n) != list.end();
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Takes the prefix off the text when it starts with it.
bool take(std::string& text, const std::string& prefix) {
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    text.erase(0, prefix.size());
    return true;
}

// The number a text of one to five digits is; 0 for any other text.
UINT number(const std::string& text) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return static_cast<UINT>(std::stoul(text));
}

// The part of ISO 8859 a name after "ISO" and its separator names
// ("8859-5", "8859_5", "88595"), or 0.
UINT iso_part(std::string text) {
    if (!take(text, "8859"))
        return 0;
    if (!take(text, "-"))
        take(text, "_");
    const UINT part = number(text);
    return among(part, iso_parts) ? part : 0;
}

// The page a number with one of the prefixes of its family names, or 0.
UINT numbered_page(const std::string& name) {
    const struct {
        const char* prefix;
        std::initializer_list<UINT> pages;
        bool others; // the KOI8, ISO 8859 and UTF-8 numbers too
    } forms[] = {{"", windows_pages, true},
                 {"CP", windows_pages, true},
                 {"WINDOWS-", windows_pages, false},
                 {"WINDOWS", windows_pages, false},
                 {"WIN", windows_pages, false},
                 {"ANSI ", windows_pages, false},
                 {"", dos_pages, false},
                 {"CP", dos_pages, false},
                 {"IBM", dos_pages, false}};
    for (const auto& form : forms) {
        std::string rest = name;
        if (!take(rest, form.prefix))
            continue;
        const UINT n = number(rest);
        if (among(n, form.pages))
            return n;
        if (form.others &&
            (n == 20866 || n == 21866 || n == 65001 || (n > 28590 && among(n - 28590, iso_parts))))
            return n == 65001 ? CP_UTF8 : n;
    }
    return 0;
}

} // namespace

bool code_page_named(const std::string& text, UINT& code_page) {
    size_t first = 0, end = text.size();
    while (first < end && blank(text[first]))
        ++first;
    while (end > first && blank(text[end - 1]))
        --end;
    std::string name = text.substr(first, end - first);
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    UINT page = 0;
    if (name == "UTF-8" || name == "UTF8") {
        page = CP_UTF8;
    } else if (name == "KOI8-R" || name == "KOI8R" || name == "KOI8_R") {
        page = 20866;
    } else if (name == "KOI8-U" || name == "KOI8U" || name == "KOI8_U") {
        page = 21866;
    } else if (name.compare(0, 5, "LATIN") == 0) {
        const UINT latin = number(name.substr(5));
        const UINT parts[] = {0, 1, 2, 3, 4, 9, 0, 13, 0, 15};
        page = latin >= 1 && latin <= 9 && parts[latin] ? 28590 + parts[latin] : 0;
    } else if (std::string rest = name; take(rest, "ISO")) {
        if (!take(rest, "-"))
            take(rest, "_");
        const UINT part = iso_part(rest);
        page = part ? 28590 + part : 0;
    } else if (const UINT part = iso_part(name)) {
        page = 28590 + part;
    } else {
        page = numbered_page(name);
    }
    if (page == 0)
        return false;
    code_page = page;
    return true;
}

std::string code_page_file_text(UINT code_page) {
    if (code_page == CP_UTF8)
        return "UTF-8";
    if (code_page == 20866)
        return "KOI8-R";
    if (code_page == 21866)
        return "KOI8-U";
    if (code_page > 28590 && among(code_page - 28590, iso_parts))
        return "8859" + std::to_string(code_page - 28590);
    return std::to_string(code_page);
}

std::string quoted_code_page_text(const std::string& text) {
    const size_t most = 64;
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size() && i < most; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            quoted += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            quoted += escaped;
        }
    }
    return quoted + (text.size() > most ? "\"..." : "\"");
}

} // namespace ko_host
