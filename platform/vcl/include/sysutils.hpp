// The class library's run-time unit: the string type, exceptions, and the
// file and text functions with the class library's semantics on 8-bit
// strings of the ANSI code page.
//
// String and AnsiString are std::string: 8-bit texts in the system's ANSI
// code page (Windows-1251 bytes by default). Paths are Windows-style: '\'
// and '/' are both separators and "c:" is a drive prefix; every file-system
// access goes through the Windows stand-in's path layer (ko_win::native_path).
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "ko_exception.h"
#include "windows.h"

typedef std::string AnsiString;
typedef std::string String;

// --- Exceptions. Exception (ko_exception.h) is the base of them all.
class EAbort : public Exception {
public:
    using Exception::Exception;
};
class EInOutError : public Exception {
public:
    explicit EInOutError(const String& message, int error_code = 0)
        : Exception(message), ErrorCode(error_code) {}
    int ErrorCode;
};
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
class EListError : public Exception {
public:
    using Exception::Exception;
};
class EStringListError : public EListError {
public:
    using EListError::EListError;
};
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};
class EComponentError : public Exception {
public:
    using Exception::Exception;
};
class EReadError : public Exception {
public:
    using Exception::Exception;
};
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};
class EVariantError : public Exception {
public:
    using Exception::Exception;
};

// --- Text. Trim drops characters with codes up to 32 (controls and blanks)
// at both ends; bytes of the upper half (Cyrillic letters) are kept.
String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);
// Only the ASCII letters a to z are folded; every other byte compares as it
// is. The result is < 0, 0 or > 0.
int CompareText(const String& a, const String& b);
bool SameText(const String& a, const String& b);
int CompareStr(const String& a, const String& b);
String UpperCase(const String& s);
String LowerCase(const String& s);
// Letter case ignored in the ANSI code page (Cyrillic letters folded too).
int AnsiCompareText(const String& a, const String& b);
bool AnsiSameText(const String& a, const String& b);
String AnsiUpperCase(const String& s);

// --- Numbers. The stand-in's format settings: '.' decimal separator, ','
// thousands separator.
String IntToStr(int value);
String IntToStr(int64_t value);
String IntToHex(int64_t value, int digits);
int StrToInt(const String& s); // EConvertError when not an integer
int StrToIntDef(const String& s, int default_value);
String FloatToStr(double value);    // general format, 15 significant digits
double StrToFloat(const String& s); // EConvertError when not a number
bool TryStrToFloat(const String& s, double& value);

// --- Identifiers: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
typedef GUID TGUID;
String GUIDToString(const GUID& guid);
GUID StringToGUID(const String& s); // EConvertError when malformed

// --- File names. The extension is the tail from the last '.' after the last
// '\', '/' or ':'.
String ChangeFileExt(const String& file_name, const String& extension);
String ExtractFilePath(const String& file_name); // up to the last separator, inclusive
String ExtractFileDir(const String& file_name);  // the same without a closing separator
String ExtractFileName(const String& file_name);
String ExtractFileExt(const String& file_name);
String IncludeTrailingPathDelimiter(const String& s);
String ExcludeTrailingPathDelimiter(const String& s);

// --- Files, through the Windows stand-in's path layer.
bool FileExists(const String& file_name);      // a file, not a folder
bool DirectoryExists(const String& directory); // a folder
bool CreateDir(const String& directory);
// Creates the folder with every missing parent; EInOutError for an empty name.
bool ForceDirectories(const String& directory);
String GetCurrentDir();

// --- Format: the class library's format strings, "%" [index ":"] ["-"]
// [width] ["." precision] type, with the types d, u, x, e, f, g, n, p and s,
// and "*" for width or precision taken from the arguments. A mismatch of
// format and argument raises EConvertError.
struct TVarRec {
    enum kind { vtInteger, vtFloat, vtString, vtPointer } VType = vtInteger;
    int64_t VInteger = 0;
    double VFloat = 0.0;
    String VString;
    const void* VPointer = nullptr;
};
String FormatV(const String& format, const std::vector<TVarRec>& args);

namespace ko_vcl::detail {
inline TVarRec var_rec(const String& s) {
    TVarRec r;
    r.VType = TVarRec::vtString;
    r.VString = s;
    return r;
}
inline TVarRec var_rec(const char* s) {
    return var_rec(String(s ? s : ""));
}
inline TVarRec var_rec(char* s) {
    return var_rec(String(s ? s : ""));
}
template <class T> TVarRec var_rec(const T& v) {
    TVarRec r;
    if constexpr (std::is_floating_point_v<T>) {
        r.VType = TVarRec::vtFloat;
        r.VFloat = static_cast<double>(v);
    } else if constexpr (std::is_same_v<T, char>) {
        r.VType = TVarRec::vtString;
        r.VString = String(1, v);
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        r.VType = TVarRec::vtInteger;
        r.VInteger = static_cast<int64_t>(v);
    } else if constexpr (std::is_pointer_v<T>) {
        r.VType = TVarRec::vtPointer;
        r.VPointer = static_cast<const void*>(v);
    } else {
        static_assert(std::is_convertible_v<T, String>, "unsupported Format argument");
        r = var_rec(String(v));
    }
    return r;
}
} // namespace ko_vcl::detail

template <class... Args> String Format(const String& format, const Args&... args) {
    return FormatV(format, std::vector<TVarRec>{ko_vcl::detail::var_rec(args)...});
}
