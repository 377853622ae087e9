// Text, number and identifier functions of the run-time unit.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ko_win_standin.h"
#include "sysutils.hpp"

namespace {

bool is_blank(char c) {
    // Space and every byte below it count as blank. The cast keeps bytes from 128 upward from
    // counting.
    return static_cast<unsigned char>(c) <= ' ';
}

char ascii_upper(char c) {
    // ASCII letters only. ANSI letters above 127 stay as they are here and in UpperCase and
    // CompareText.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Upper case of one UTF-16 unit for the letters of the ANSI code pages in use
// (Latin, Latin-1, Cyrillic).
char16_t wide_upper(char16_t c) {
    // a to z move down by 32.
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    // U+00E0 to U+00FE map to U+00C0 to U+00DE, skipping U+00F7, and Cyrillic U+0430 to U+044F map
    // to U+0410 to U+042F.
    if ((c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) || (c >= 0x0430 && c <= 0x044F))
        return static_cast<char16_t>(c - 32);
    // U+0450 to U+045F map to U+0400 to U+040F.
    if (c >= 0x0450 && c <= 0x045F)
        return static_cast<char16_t>(c - 80);
    return c;
}

std::u16string ansi_upper_wide(const String& s) {
    // Converting to UTF-16 first lets letters from the code page be folded as characters instead
    // of bytes.
    std::u16string w = ko_win::ansi_to_utf16(s);
    for (char16_t& c : w)
        c = wide_upper(c);
    return w;
}

} // namespace

String Trim(const String& s) {
    return TrimLeft(TrimRight(s));
}

String TrimLeft(const String& s) {
    size_t i = 0;
    while (i < s.size() && is_blank(s[i]))
        ++i;
    return s.substr(i);
}

String TrimRight(const String& s) {
    size_t n = s.size();
    while (n > 0 && is_blank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

int CompareText(const String& a, const String& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(ascii_upper(a[i]));
        int cb = static_cast<unsigned char>(ascii_upper(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    // When one string is a prefix of the other, the shorter sorts first, e.g. "abc" against "ABCD"
    // gives -1.
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(const String& a, const String& b) {
    return CompareText(a, b) == 0;
}

int CompareStr(const String& a, const String& b) {
    int r = a.compare(b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

String UpperCase(const String& s) {
    String r = s;
    for (char& c : r)
        c = ascii_upper(c);
    return r;
}

String LowerCase(const String& s) {
    String r = s;
    for (char& c : r)
        c = ascii_lower(c);
    return r;
}

int AnsiCompareText(const String& a, const String& b) {
    std::u16string wa = ansi_upper_wide(a), wb = ansi_upper_wide(b);
    // Compares the upper-cased UTF-16 units and returns -1, 0 or 1.
    return wa < wb ? -1 : wa > wb ? 1 : 0;
}

bool AnsiSameText(const String& a, const String& b) {
    return AnsiCompareText(a, b) == 0;
}

String AnsiUpperCase(const String& s) {
    return ko_win::utf16_to_ansi(ansi_upper_wide(s));
}

String IntToStr(int value) {
    return std::to_string(value);
}

String IntToStr(int64_t value) {
    return std::to_string(value);
}

String IntToHex(int64_t value, int digits) {
    char buf[32];
    // digits is a minimum width padded with zeros. Negative values print as 64-bit two's
    // complement, e.g. IntToHex(255, 4) gives "00FF".
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(value));
    return buf;
}

int StrToInt(const String& s) {
    String t = Trim(s);
    // strtoll sets errno only on overflow, so errno is cleared first.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    // Accepts only a whole decimal number in 32-bit range after trimming. " 42 " gives 42, while
    // "42x", "" and "3000000000" throw.
    if (t.empty() || *end != 0 || errno != 0 || v < INT32_MIN || v > INT32_MAX)
        throw EConvertError("'" + s + "' is not a valid integer value");
    return static_cast<int>(v);
}

int StrToIntDef(const String& s, int default_value) {
    // Only conversion errors give the default. Other exceptions pass through.
    try {
        return StrToInt(s);
    } catch (const EConvertError&) {
        return default_value;
    }
}

String FloatToStr(double value) {
    return Format("%g", value);
}

bool TryStrToFloat(const String& s, double& value) {
    String t = Trim(s);
    if (t.empty())
        return false;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // Trailing text, infinity and NaN are rejected. On false, value is left unchanged.
    if (*end != 0 || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double StrToFloat(const String& s) {
    double v = 0.0;
    if (!TryStrToFloat(s, v))
        throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

String GUIDToString(const GUID& g) {
    char buf[40];
    // Always 38 characters: braces around 8-4-4-4-12 upper-case hex digits.
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

GUID StringToGUID(const String& s) {
    GUID g{};
    unsigned d1, d2, d3, b[8];
    char close = 0;
    int n = std::sscanf(s.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%c", &d1, &d2, &d3, &b[0],
                        &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &close);
    // All eleven numbers and the closing brace must be read and the length must be exactly 38, so
    // text after the brace is rejected. %x also accepts lower-case digits.
    if (n != 12 || close != '}' || s.size() != 38)
        throw EConvertError("'" + s + "' is not a valid GUID value");
    g.Data1 = d1;
    g.Data2 = static_cast<WORD>(d2);
    g.Data3 = static_cast<WORD>(d3);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = static_cast<BYTE>(b[i]);
    return g;
}
