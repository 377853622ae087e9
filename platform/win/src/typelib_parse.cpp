// Reading the stand-in's type-library text.
#include <cstdlib>
#include <sstream>

#include "ko_win_standin.h"
#include "typelib_data.h"

namespace ko_win::typelib {
namespace {

// One word of a line. quoted marks text that came from "..." so that read_extras takes it as the
// help string even when it reads like a flag word.
struct token {
    std::string text;
    bool quoted = false;
};

// Splits a line on whitespace into words and quoted strings. '\r' counts as whitespace, so CRLF
// text reads like LF text. It fails only when a quote is left open.
bool tokenize(const std::string& line, std::vector<token>& out) {
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        } else if (line[i] == '"') {
            token t{"", true};
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // A backslash takes the next character literally, so "say \"hi\"" becomes say
                // "hi".
                if (line[i] == '\\' && i + 1 < line.size())
                    ++i;
                t.text.push_back(line[i]);
            }
            if (i >= line.size())
                return false;
            // Step past the closing quote.
            ++i;
            out.push_back(t);
        } else {
            size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
                ++end;
            out.push_back({line.substr(i, end - i), false});
            i = end;
        }
    }
    return true;
}

// IIDFromString checks the GUID syntax. The empty check keeps an empty word from passing.
bool read_guid(const std::string& text, GUID& g) {
    std::u16string wide = utf8_to_utf16(text);
    return SUCCEEDED(IIDFromString(wide.c_str(), &g)) && !wide.empty();
}

// Accepts exactly <digits>.<digits>, each at most 65535. "2.1" gives 2 and 1, while "2", "2.1b"
// and "70000.0" fail.
bool read_version(const std::string& text, WORD& major, WORD& minor) {
    char* end = nullptr;
    unsigned long a = std::strtoul(text.c_str(), &end, 10);
    if (*end != '.')
        return false;
    unsigned long b = std::strtoul(end + 1, &end, 10);
    if (*end || a > 0xFFFF || b > 0xFFFF)
        return false;
    major = static_cast<WORD>(a);
    minor = static_cast<WORD>(b);
    return true;
}

// Maps one flag word to its TYPEFLAG bit. 0 means the word is not a flag, which read_extras treats
// as an error.
WORD named_flag(const std::string& word) {
    static const struct {
        const char* name;
        WORD flag;
    } names[] = {{"appobject", TYPEFLAG_FAPPOBJECT},
                 {"creatable", TYPEFLAG_FCANCREATE},
                 {"licensed", TYPEFLAG_FLICENSED},
                 {"hidden", TYPEFLAG_FHIDDEN},
                 {"control", TYPEFLAG_FCONTROL},
                 {"dual", TYPEFLAG_FDUAL},
                 {"nonextensible", TYPEFLAG_FNONEXTENSIBLE},
                 {"oleautomation", TYPEFLAG_FOLEAUTOMATION},
                 {"restricted", TYPEFLAG_FRESTRICTED},
                 {"aggregatable", TYPEFLAG_FAGGREGATABLE}};
    for (auto& n : names)
        if (word == n.name)
            return n.flag;
    return 0;
}

// The words after the version: flags, lcid and the help string.
bool read_extras(const std::vector<token>& t, size_t from, WORD& flags, LCID* lcid,
                 std::string& help) {
    // Order matters here. A flags=<n> word replaces the bits gathered so far, and later words OR
    // theirs in, so "hidden flags=0x10" keeps only 0x10. Base 0 lets n be decimal, 0x hex or
    // 0-prefixed octal. A later quoted string replaces an earlier one. lcid= is only accepted when
    // lcid is given, so on a type line it is an error.
    for (size_t i = from; i < t.size(); ++i) {
        const std::string& w = t[i].text;
        if (t[i].quoted)
            help = w;
        else if (w.rfind("flags=", 0) == 0)
            flags = static_cast<WORD>(std::strtoul(w.c_str() + 6, nullptr, 0));
        else if (lcid && w.rfind("lcid=", 0) == 0)
            *lcid = static_cast<LCID>(std::strtoul(w.c_str() + 5, nullptr, 0));
        else if (WORD f = named_flag(w))
            flags |= f;
        else
            return false;
    }
    return true;
}

// Handles one non-empty line, so t has at least one token. have_library is shared across lines: it
// allows only one library line, and that line must come before any import or type line.
bool read_line(const std::vector<token>& t, library_description& lib, bool& have_library) {
    const std::string& kind = t[0].text;
    if (kind == "implements") {
        // An implements line attaches to the most recent type, which must be a coclass.
        if (t.size() < 3 || lib.types.empty() || lib.types.back().kind != TKIND_COCLASS)
            return false;
        implemented impl;
        impl.name = t[1].text;
        for (size_t i = 3; i < t.size(); ++i) {
            if (t[i].text == "default")
                impl.is_default = true;
            else if (t[i].text == "source")
                impl.is_source = true;
            else
                return false;
        }
        // The entry is stored before its GUID is read. A bad GUID still fails the whole parse.
        lib.types.back().implements.push_back(impl);
        return read_guid(t[2].text, lib.types.back().implements.back().iid);
    }
    if (t.size() < 4)
        return false;
    if (kind == "library") {
        if (have_library)
            return false;
        have_library = true;
        lib.name = t[1].text;
        return read_guid(t[2].text, lib.guid) && read_version(t[3].text, lib.major, lib.minor) &&
               read_extras(t, 4, lib.flags, &lib.lcid, lib.help);
    }
    // Import lines are checked for form and then dropped; nothing of them is kept.
    if (kind == "import") {
        GUID g;
        WORD a, b;
        return have_library && read_guid(t[2].text, g) && read_version(t[3].text, a, b);
    }
    // Unknown keywords fail below. A coclass line keeps the default TKIND_COCLASS.
    type_description type;
    if (kind == "interface")
        type.kind = TKIND_INTERFACE;
    else if (kind == "dispinterface")
        type.kind = TKIND_DISPATCH;
    else if (kind != "coclass")
        return false;
    type.name = t[1].text;
    if (!have_library || !read_guid(t[2].text, type.guid) ||
        !read_version(t[3].text, type.major, type.minor) ||
        !read_extras(t, 4, type.flags, nullptr, type.help))
        return false;
    lib.types.push_back(type);
    return true;
}

} // namespace

bool parse(const std::string& text, library_description& lib, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool have_library = false;
    while (std::getline(in, line)) {
        ++number;
        std::vector<token> t;
        bool ok = tokenize(line, t);
        // A comment is any line whose first word begins with '#'. A line with an open quote is an
        // error even then.
        if (ok && (t.empty() || t[0].text[0] == '#'))
            continue;
        if (!ok || !read_line(t, lib, have_library)) {
            error = "line " + std::to_string(number);
            return false;
        }
    }
    if (!have_library)
        error = "no library line";
    return have_library;
}

} // namespace ko_win::typelib
