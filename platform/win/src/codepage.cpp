// Code pages: single-byte tables built once from the C library's iconv, and
// UTF-8 done here.
#include "codepage.h"

#include <iconv.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ko_win_standin.h"

namespace ko_win {
namespace {

// The ANSI code page that CP_ACP and CP_THREAD_ACP resolve to. It starts at 1251, and only
// set_ansi_code_page changes it. Access is atomic, so readers on other threads need no lock.
std::atomic<UINT> g_ansi_code_page{1251};
const char16_t replacement = 0xFFFD;

// Holds one single-byte code page in both directions. to_wide and defined are indexed by the byte,
// and from_wide maps each defined character back to a single byte.
struct byte_table {
    char16_t to_wide[256];
    // False for a byte that iconv refused. Its to_wide entry then holds U+FFFD, which decode emits
    // when not strict.
    bool defined[256];
    std::unordered_map<char16_t, unsigned char> from_wide;
};

// Each byte on its own through iconv; a byte iconv refuses stays undefined.
std::unique_ptr<byte_table> build_table(const char* name) {
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == (iconv_t)-1)
        return nullptr;
    auto table = std::make_unique<byte_table>();
    // Counting down means that when two bytes give the same character, from_wide keeps the lower
    // byte. For example, if 0x90 and 0x10 both gave one character, the entry for 0x10 is written
    // last and wins.
    for (int b = 255; b >= 0; --b) {
        char in = static_cast<char>(b);
        char out[8];
        char* pin = &in;
        char* pout = out;
        size_t in_left = 1, out_left = sizeof out;
        // Resetting the conversion state before each byte makes every byte convert on its own,
        // with no shift state left from the byte before.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        size_t r = iconv(cd, &pin, &in_left, &pout, &out_left);
        // A byte counts only when it yields exactly one UTF-16 unit (2 bytes of output). A byte
        // that yields nothing, or a surrogate pair, stays undefined.
        bool ok = r != (size_t)-1 && sizeof out - out_left == 2;
        char16_t c =
            ok ? static_cast<char16_t>((unsigned char)out[0] | ((unsigned char)out[1] << 8))
               : replacement;
        table->to_wide[b] = c;
        table->defined[b] = ok;
        if (ok)
            table->from_wide[c] = static_cast<unsigned char>(b);
    }
    iconv_close(cd);
    return table;
}

// The names iconv may know a code page's number by: the KOI8 and ISO 8859
// pages go by their own names (20866 is KOI8-R, 28595 ISO-8859-5), the
// others by CP<n> or IBM<n>.
std::vector<std::string> iconv_names(UINT code_page) {
    if (code_page == 20866)
        return {"KOI8-R"};
    if (code_page == 21866)
        return {"KOI8-U"};
    // 28591 to 28599, 28603 and 28605 become ISO-8859-1 to -9, -13 and -15 by subtracting 28590.
    if ((code_page >= 28591 && code_page <= 28599) || code_page == 28603 || code_page == 28605)
        return {"ISO-8859-" + std::to_string(code_page - 28590)};
    return {"CP" + std::to_string(code_page), "IBM" + std::to_string(code_page)};
}

const byte_table* table_for(UINT code_page) {
    static std::mutex mutex;
    // Tables live for the whole process. A code page that iconv knows by none of its names is
    // stored as a null entry, so later calls return null without asking iconv again.
    static std::map<UINT, std::unique_ptr<byte_table>> tables;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = tables.find(code_page);
    if (it != tables.end())
        return it->second.get();
    std::unique_ptr<byte_table> table;
    for (const std::string& name : iconv_names(code_page))
        if (!table)
            table = build_table(name.c_str());
    return (tables[code_page] = std::move(table)).get();
}

// Example: U+1F600 minus 0x10000 is 0xF600. Its high ten bits, 0x3D, give 0xD83D, and its low ten
// bits, 0x200, give 0xDE00.
void append_utf16(char32_t c, std::u16string& out) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// Skips one invalid stretch: the lead byte and the continuation bytes that
// follow it, at most as many as the lead byte announces.
size_t invalid_stretch(const unsigned char* s, size_t n) {
    // Example: E2 82 41 is not a sequence. want is 3; 82 is a continuation byte and 41 is not, so
    // 2 bytes are skipped as one U+FFFD, and 41 then decodes as 'A'.
    size_t want = s[0] >= 0xF0 ? 4 : s[0] >= 0xE0 ? 3 : s[0] >= 0xC0 ? 2 : 1;
    size_t i = 1;
    while (i < want && i < n && (s[i] & 0xC0) == 0x80)
        ++i;
    return i;
}

// Appends to out. In strict mode a bad sequence returns false, and out keeps whatever was appended
// before it.
bool decode_utf8(const char* src, size_t len, bool strict, std::u16string& out) {
    auto s = reinterpret_cast<const unsigned char*>(src);
    size_t i = 0;
    while (i < len) {
        char32_t c;
        size_t n = utf8_sequence(s + i, len - i, c);
        if (n == 0) {
            if (strict)
                return false;
            out.push_back(replacement);
            i += invalid_stretch(s + i, len - i);
            continue;
        }
        append_utf16(c, out);
        i += n;
    }
    return true;
}

// Example: U+20AC takes the three-byte branch. 0xE0|2, 0x80|0x02 and 0x80|0x2C give E2 82 AC.
void append_utf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// replaced is only ever set here, never cleared, so callers reset it before the call.
bool encode_utf8(const char16_t* src, size_t len, bool strict, bool& replaced, std::string& out) {
    for (size_t i = 0; i < len; ++i) {
        char32_t c = src[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < len && src[i + 1] >= 0xDC00 &&
            src[i + 1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the low unit
            // is consumed together with the high one.
            c = 0x10000 + ((c - 0xD800) << 10) + (src[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (strict)
                return false;
            c = replacement;
            replaced = true;
        }
        append_utf8(c, out);
    }
    return true;
}

} // namespace

// Length of a valid UTF-8 sequence at s (at most n bytes) with its code
// point, or 0 when the bytes there are not one.
size_t utf8_sequence(const unsigned char* s, size_t n, char32_t& c) {
    // Reads s[0] without a check, so n must be at least 1.
    unsigned char b = s[0];
    size_t len;
    char32_t min;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        len = 2, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, c = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (s[i] & 0x3F);
    }
    // Example: E0 80 80 decodes to 0, below min (an overlong form); ED A0 80 decodes to 0xD800 (a
    // surrogate); F4 90 80 80 decodes to 0x110000. All three return 0.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return len;
}

UINT resolve_code_page(UINT code_page) {
    if (code_page == CP_ACP || code_page == CP_THREAD_ACP)
        return g_ansi_code_page.load();
    if (code_page == CP_OEMCP)
        return 866;
    return code_page;
}

bool decode(UINT code_page, const char* src, size_t len, bool strict, std::u16string& out) {
    code_page = resolve_code_page(code_page);
    if (code_page == CP_UTF8)
        return decode_utf8(src, len, strict, out);
    const byte_table* table = table_for(code_page);
    if (!table)
        return false;
    for (size_t i = 0; i < len; ++i) {
        auto b = static_cast<unsigned char>(src[i]);
        // For a single-byte page each input byte yields exactly one unit. When not strict, an
        // undefined byte goes out as the U+FFFD stored in to_wide.
        if (!table->defined[b] && strict)
            return false;
        out.push_back(table->to_wide[b]);
    }
    return true;
}

bool encode(UINT code_page, const char16_t* src, size_t len, bool strict, char default_char,
            bool& used_default, std::string& out) {
    code_page = resolve_code_page(code_page);
    if (code_page == CP_UTF8)
        return encode_utf8(src, len, strict, used_default, out);
    const byte_table* table = table_for(code_page);
    if (!table)
        return false;
    for (size_t i = 0; i < len; ++i) {
        // Each unit missing from the table becomes default_char. This includes lone surrogates and
        // U+FFFD, unless the page maps them.
        auto it = table->from_wide.find(src[i]);
        if (it != table->from_wide.end()) {
            out.push_back(static_cast<char>(it->second));
            continue;
        }
        // A surrogate pair is one character: one default character for it.
        if (src[i] >= 0xD800 && src[i] <= 0xDBFF && i + 1 < len && src[i + 1] >= 0xDC00 &&
            src[i + 1] <= 0xDFFF)
            ++i;
        out.push_back(default_char);
        used_default = true;
    }
    return true;
}

// Looking up the table first builds and caches it. A page iconv does not know leaves the ANSI code
// page unchanged.
bool set_ansi_code_page(UINT code_page) {
    if (code_page != CP_UTF8 && !table_for(code_page))
        return false;
    g_ansi_code_page.store(code_page);
    return true;
}

// decode's result is not checked. For a page with no table, the text comes back empty.
std::u16string to_utf16(UINT code_page, const std::string& text) {
    std::u16string out;
    decode(code_page, text.data(), text.size(), false, out);
    return out;
}

std::string from_utf16(UINT code_page, const std::u16string& text) {
    bool replaced = false;
    return from_utf16(code_page, text, replaced);
}

std::string from_utf16(UINT code_page, const std::u16string& text, bool& replaced) {
    std::string out;
    replaced = false;
    encode(code_page, text.data(), text.size(), false, '?', replaced, out);
    return out;
}

std::u16string ansi_to_utf16(const std::string& text) {
    return to_utf16(CP_ACP, text);
}
std::string utf16_to_ansi(const std::u16string& text) {
    return from_utf16(CP_ACP, text);
}
std::string ansi_to_utf8(const std::string& text) {
    return utf16_to_utf8(ansi_to_utf16(text));
}
std::string utf8_to_ansi(const std::string& text) {
    return utf16_to_ansi(utf8_to_utf16(text));
}
std::u16string utf8_to_utf16(const std::string& text) {
    return to_utf16(CP_UTF8, text);
}
std::string utf16_to_utf8(const std::u16string& text) {
    return from_utf16(CP_UTF8, text);
}

} // namespace ko_win

using namespace ko_win;

namespace {

// The output rule shared by both directions: dst_len 0 asks for the size.
template <class Ch> int deliver(const std::basic_string<Ch>& out, Ch* dst, int dst_len) {
    if (out.empty()) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // dst_len 0 returns the number of units needed without touching dst, so a caller can size its
    // buffer and call again.
    if (dst_len == 0)
        return static_cast<int>(out.size());
    // Example: a 5-unit result with dst_len 4 copies nothing, returns 0 and sets
    // ERROR_INSUFFICIENT_BUFFER.
    if (out.size() > static_cast<size_t>(dst_len)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size() * sizeof(Ch));
    return static_cast<int>(out.size());
}

bool valid_code_page(UINT code_page) {
    UINT cp = resolve_code_page(code_page);
    return cp == CP_UTF8 || table_for(cp) != nullptr;
}

} // namespace

extern "C" {

UINT WINAPI GetACP() {
    return resolve_code_page(CP_ACP);
}
UINT WINAPI GetOEMCP() {
    return 866;
}
// CP_ACP, CP_OEMCP and CP_THREAD_ACP themselves are reported invalid here, though the converters
// accept them.
BOOL WINAPI IsValidCodePage(UINT code_page) {
    return code_page != CP_ACP && code_page != CP_OEMCP && code_page != CP_THREAD_ACP &&
           valid_code_page(code_page);
}

int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR src, int src_len, LPWSTR dst,
                               int dst_len) {
    if (!src || src_len == 0 || src_len < -1 || dst_len < 0 || (dst_len > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Flags are judged against the resolved page. CP_UTF8 allows only MB_ERR_INVALID_CHARS; other
    // pages also accept MB_PRECOMPOSED, which is not passed on to decode. Flags are checked before
    // the page, so a bad flag on an unknown page gives ERROR_INVALID_FLAGS.
    UINT allowed = resolve_code_page(code_page) == CP_UTF8
                       ? MB_ERR_INVALID_CHARS
                       : (MB_ERR_INVALID_CHARS | MB_PRECOMPOSED);
    if (flags & ~allowed) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (!valid_code_page(code_page)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminating NUL is counted, so the output ends in a 0 unit and the returned
    // count includes it.
    size_t len = src_len == -1 ? std::strlen(src) + 1 : static_cast<size_t>(src_len);
    std::u16string out;
    if (!decode(code_page, src, len, (flags & MB_ERR_INVALID_CHARS) != 0, out)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return deliver(out, dst, dst_len);
}

int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR src, int src_len, LPSTR dst,
                               int dst_len, LPCSTR default_char, LPBOOL used_default_char) {
    if (!src || src_len == 0 || src_len < -1 || dst_len < 0 || (dst_len > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool utf8 = resolve_code_page(code_page) == CP_UTF8;
    // For UTF-8, passing a default character or the flag pointer is ERROR_INVALID_PARAMETER, even
    // when no character would need replacing.
    if (utf8 && (default_char || used_default_char)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT allowed = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    if ((flags & ~allowed) || !valid_code_page(code_page)) {
        SetLastError((flags & ~allowed) ? ERROR_INVALID_FLAGS : ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t len = 0;
    // The loop counts the terminator too: for "ab" followed by 0, it stops with len 3.
    if (src_len == -1)
        while (src[len++] != 0) {
        }
    else
        len = static_cast<size_t>(src_len);
    std::string out;
    bool used = false;
    if (!encode(code_page, src, len, (flags & WC_ERR_INVALID_CHARS) != 0,
                default_char ? *default_char : '?', used, out)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // Written only when the conversion succeeds.
    if (used_default_char)
        *used_default_char = used ? TRUE : FALSE;
    return deliver(out, dst, dst_len);
}

} // extern "C"
