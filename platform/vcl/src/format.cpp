// Format with the class library's format strings, and the general number
// format that FloatToStr shares.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sysutils.hpp"

namespace {

[[noreturn]] void bad_format(const String& format) {
    // The message quotes the whole format string, not the item that failed.
    throw EConvertError("Format '" + format + "' invalid or incompatible with argument");
}

// General format: fixed notation when the decimal exponent lies in the
// range the class library uses (about 1e-4 up to 10^precision), otherwise
// scientific with a minimal exponent ("1E-5", "1.5E20").
String general(double v, int precision) {
    // NaN and infinities are handled first because snprintf's text for them has no 'e' to locate.
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v < 0 ? "-INF" : "INF";
    if (v == 0.0)
        return "0";
    // A precision outside 1..18 is replaced by 15.
    if (precision < 1 || precision > 18)
        precision = 15;
    char buf[64];
    // "%.*e" yields exactly `precision` significant digits. The sign, the digits without the
    // point, and the exponent are then pulled apart. For example, 1234.5 at precision 15 gives
    // "1.23450000000000e+03", which becomes digits "123450000000000" and e = 3.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    String s = buf, sign, digits;
    size_t i = 0;
    if (s[0] == '-') {
        sign = "-";
        i = 1;
    }
    size_t epos = s.find('e');
    for (; i < epos; ++i)
        if (s[i] != '.')
            digits += s[i];
    int e = std::atoi(s.c_str() + epos + 1);
    // Trailing zeros are trimmed, so "123450000000000" becomes "12345". At least one digit is
    // kept.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // Scientific is used when the integer part needs more digits than the precision, or when e <=
    // -5. So 0.0001 (e = -4) prints "0.0001", 0.00001 prints "1E-5", and 1e15 at precision 15 (e +
    // 1 = 16) prints "1E15".
    if (e + 1 > precision || e + 1 < -3) {
        String m = digits.substr(0, 1);
        if (digits.size() > 1)
            m += "." + digits.substr(1);
        return sign + m + "E" + std::to_string(e);
    }
    // For small values, leading zeros are added after the point. With e = -3 and digits "15", the
    // result is "0.0015".
    if (e < 0)
        return sign + "0." + String(static_cast<size_t>(-e - 1), '0') + digits;
    // int_len digits go before the point, padded with zeros when the digits run out. With e = 3,
    // "12345" gives "1234.5" and "12" gives "1200".
    size_t int_len = static_cast<size_t>(e) + 1;
    if (digits.size() <= int_len)
        return sign + digits + String(int_len - digits.size(), '0');
    return sign + digits.substr(0, int_len) + "." + digits.substr(int_len);
}

// The exponent is padded to at least three digits after its sign. At precision 3, 1.5e20 prints
// "1.50E+020".
String scientific(double v, int precision) {
    if (precision < 1 || precision > 18)
        precision = 15;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", precision - 1, v);
    String s = buf;
    size_t epos = s.find('E');
    if (epos == String::npos)
        return s;
    String exp = s.substr(epos + 2);
    while (exp.size() < 3)
        exp = "0" + exp;
    return s.substr(0, epos + 2) + exp;
}

String fixed(double v, int precision, bool thousands) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", precision, v);
    String s = buf;
    if (!thousands)
        return s;
    size_t start = s[0] == '-' ? 1 : 0;
    size_t point = s.find('.');
    if (point == String::npos)
        point = s.size();
    // Commas go every three digits, walking left from the point and stopping before the sign.
    // "-1234567.00" has point 8 and start 1: inserting at 5 and then at 2 gives "-1,234,567.00".
    for (size_t i = point; i > start + 3; i -= 3)
        s.insert(i - 3, ",");
    return s;
}

// Zeros are added after any minus sign until there are `precision` digits. "-5" at precision 3
// gives "-005"; longer numbers are kept whole.
String with_min_digits(String digits, int precision) {
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative)
        digits.erase(0, 1);
    if (precision > 0 && digits.size() < static_cast<size_t>(precision))
        digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
    return (negative ? "-" : "") + digits;
}

uint64_t as_unsigned(int64_t v) {
    // Negatives in 32-bit range are read as 32-bit unsigned, so -1 prints 4294967295 for 'u' and
    // FFFFFFFF for 'x'. Lower negatives wrap at 64 bits.
    if (v < 0 && v >= INT32_MIN)
        return static_cast<uint32_t>(v);
    return static_cast<uint64_t>(v);
}

// -1 in width or precision means the value was not given. type holds the lowercased conversion
// letter.
struct spec {
    bool left = false;
    int width = -1;
    int precision = -1;
    char type = 0;
};

class formatter {
public:
    formatter(const String& format, const std::vector<TVarRec>& args)
        : format_(format), args_(args) {}

    String run() {
        String out;
        for (pos_ = 0; pos_ < format_.size();) {
            char c = format_[pos_++];
            // "%%" emits one '%'; every other '%' starts an item that consumes at least one
            // argument.
            if (c != '%') {
                out += c;
            } else if (pos_ < format_.size() && format_[pos_] == '%') {
                out += '%';
                ++pos_;
            } else {
                out += item();
            }
        }
        return out;
    }

private:
    const TVarRec& next() {
        // Running out of arguments throws EConvertError.
        if (arg_ >= args_.size())
            bad_format(format_);
        return args_[arg_++];
    }

    // A number, "*" (taken from the arguments) or nothing (-1).
    int number() {
        // A '*' takes the next argument, which must be an integer. Otherwise decimal digits are
        // read, and -1 stays when no digit follows.
        if (pos_ < format_.size() && format_[pos_] == '*') {
            ++pos_;
            const TVarRec& a = next();
            if (a.VType != TVarRec::vtInteger)
                bad_format(format_);
            return static_cast<int>(a.VInteger);
        }
        int n = -1;
        while (pos_ < format_.size() && format_[pos_] >= '0' && format_[pos_] <= '9')
            n = (n < 0 ? 0 : n * 10) + (format_[pos_++] - '0');
        return n;
    }

    // The item grammar is [index ':'] ['-'] [width] ['.' precision] type. An index before ':'
    // moves the argument cursor, and later items continue from there, so "%1:s %s" uses arguments
    // 1 and then 2. A bare "%:s" means index 0. A leading number without ':' is taken as the
    // width.
    spec parse() {
        spec s;
        int first = number();
        if (pos_ < format_.size() && format_[pos_] == ':') {
            ++pos_;
            arg_ = first < 0 ? 0 : static_cast<size_t>(first);
            first = -1;
        }
        // '-' is only recognised when no number came before it, so "%5-d" does not left-align.
        if (first < 0 && pos_ < format_.size() && format_[pos_] == '-') {
            s.left = true;
            ++pos_;
        }
        s.width = first >= 0 ? first : number();
        if (pos_ < format_.size() && format_[pos_] == '.') {
            ++pos_;
            s.precision = number();
        }
        // A format that ends inside an item throws.
        if (pos_ >= format_.size())
            bad_format(format_);
        s.type = static_cast<char>(std::tolower(static_cast<unsigned char>(format_[pos_++])));
        return s;
    }

    String item() {
        spec s = parse();
        String text = convert(s, next());
        // Width only pads with spaces, on the right for '-', and never truncates.
        if (s.width > 0 && text.size() < static_cast<size_t>(s.width)) {
            String pad(static_cast<size_t>(s.width) - text.size(), ' ');
            text = s.left ? text + pad : pad + text;
        }
        return text;
    }

    // Precision defaults are 15 significant digits for 'e' and 'g' and 2 decimals for 'f' and 'n'.
    // For 'd', 'u' and 'x' it is a minimum digit count, and for 's' a maximum length. Each
    // conversion also checks the argument's VType.
    String convert(const spec& s, const TVarRec& a) {
        switch (s.type) {
        case 'd':
            return with_min_digits(std::to_string(integer(a)), s.precision);
        case 'u':
            return with_min_digits(std::to_string(as_unsigned(integer(a))), s.precision);
        case 'x': {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%llX",
                          static_cast<unsigned long long>(as_unsigned(integer(a))));
            return with_min_digits(buf, s.precision);
        }
        case 'e':
            return scientific(floating(a), s.precision < 0 ? 15 : s.precision);
        case 'f':
            return fixed(floating(a), s.precision < 0 ? 2 : s.precision, false);
        case 'n':
            return fixed(floating(a), s.precision < 0 ? 2 : s.precision, true);
        case 'g':
            return general(floating(a), s.precision < 0 ? 15 : s.precision);
        case 'p': {
            if (a.VType != TVarRec::vtPointer)
                bad_format(format_);
            char buf[32];
            // Pointers print in uppercase hex, at least eight digits.
            std::snprintf(buf, sizeof buf, "%08llX",
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a.VPointer)));
            return buf;
        }
        case 's':
            if (a.VType != TVarRec::vtString)
                bad_format(format_);
            return s.precision >= 0 ? a.VString.substr(0, static_cast<size_t>(s.precision))
                                    : a.VString;
        default:
            // Any unknown type letter throws.
            bad_format(format_);
        }
    }

    int64_t integer(const TVarRec& a) const {
        if (a.VType != TVarRec::vtInteger)
            bad_format(format_);
        return a.VInteger;
    }
    double floating(const TVarRec& a) const {
        if (a.VType != TVarRec::vtFloat)
            bad_format(format_);
        return a.VFloat;
    }

    const String& format_;
    const std::vector<TVarRec>& args_;
    size_t pos_ = 0;
    size_t arg_ = 0;
};

} // namespace

String FormatV(const String& format, const std::vector<TVarRec>& args) {
    return formatter(format, args).run();
}
