// Identifiers: the interface identifiers of the stand-in, text forms and
// task memory.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ko_win_standin.h"
#include "windows.h"

// Defines an IID with the given fields: l is Data1, w1 is Data2, w2 is Data3, and b1 to b8 are
// Data4. The extern gives the const definition external linkage; without it a namespace-scope
// const is internal in C++.
#define KO_IID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                                    \
    extern const IID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

KO_IID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
KO_IID(IID_IClassFactory, 0x00000001, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
KO_IID(IID_IRunnableObject, 0x00000126, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
KO_IID(IID_IDispatch, 0x00020400, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
KO_IID(IID_ITypeInfo, 0x00020401, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
KO_IID(IID_ITypeLib, 0x00020402, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
KO_IID(IID_IErrorInfo, 0x1CF2B120, 0x547D, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19);
KO_IID(IID_ICreateErrorInfo, 0x22F03340, 0x547D, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1,
       0x19);
KO_IID(IID_ISupportErrorInfo, 0xDF0B3D60, 0x548F, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1,
       0x19);
KO_IID(IID_IConnectionPointContainer, 0xB196B284, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00,
       0x34, 0x1D, 0x07);
KO_IID(IID_IEnumConnectionPoints, 0xB196B285, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34,
       0x1D, 0x07);
KO_IID(IID_IConnectionPoint, 0xB196B286, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D,
       0x07);
KO_IID(IID_IEnumConnections, 0xB196B287, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D,
       0x07);

namespace {

// 32 hex digits in groups of 8-4-4-4-12, plus 4 dashes and 2 braces, make 38.
const int guid_text_len = 38; // {8-4-4-4-12}

std::string guid_text(REFGUID g) {
    char buf[guid_text_len + 1];
    // Every field has a fixed width (%08X, %04X, %02X), so the output is always exactly 38
    // characters.
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

int hex_digit(char16_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads `digits` hex digits at text[pos].
bool read_hex(LPCOLESTR text, int pos, int digits, unsigned long& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        // At most 8 digits are read, so the value fits in 32 bits.
        int d = hex_digit(text[pos + i]);
        if (d < 0)
            return false;
        value = value * 16 + static_cast<unsigned long>(d);
    }
    return true;
}

// The braced form, exactly 38 characters, either letter case.
bool parse_braced(LPCOLESTR text, GUID& g) {
    if (!text)
        return false;
    int len = 0;
    // Counting stops just past 38, so a longer string ends the loop at 39 without being scanned to
    // its end.
    while (text[len] && len <= guid_text_len)
        ++len;
    // Fixed layout {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: the dashes sit at 9, 14, 19 and 24, and
    // the closing brace at 37.
    if (len != guid_text_len || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return false;
    unsigned long v;
    if (!read_hex(text, 1, 8, v))
        return false;
    g.Data1 = static_cast<DWORD>(v);
    if (!read_hex(text, 10, 4, v))
        return false;
    g.Data2 = static_cast<WORD>(v);
    if (!read_hex(text, 15, 4, v))
        return false;
    g.Data3 = static_cast<WORD>(v);
    // Two Data4 bytes come before the last dash and six after it.
    static const int pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!read_hex(text, pos[i], 2, v))
            return false;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    // On failure g may be partly written; the callers copy it only on success.
    return true;
}

LPOLESTR task_copy(const std::u16string& text) {
    auto p = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (p) {
        std::memcpy(p, text.data(), text.size() * sizeof(OLECHAR));
        p[text.size()] = 0;
    }
    return p;
}

} // namespace

extern "C" {

LPVOID WINAPI CoTaskMemAlloc(size_t size) {
    // A zero size becomes 1, since malloc(0) may return null and a success must be a non-null
    // pointer.
    return std::malloc(size ? size : 1);
}
LPVOID WINAPI CoTaskMemRealloc(LPVOID p, size_t size) {
    // realloc with size 0 may free p and return null, so the size is raised to 1 to keep a block.
    return std::realloc(p, size ? size : 1);
}
void WINAPI CoTaskMemFree(LPVOID p) {
    std::free(p);
}

int WINAPI StringFromGUID2(REFGUID guid, LPOLESTR text, int size) {
    // The buffer needs 39 characters. The result counts the terminator, and is 0 when the buffer
    // is too small.
    if (!text || size < guid_text_len + 1)
        return 0;
    std::string s = guid_text(guid);
    for (int i = 0; i < guid_text_len; ++i)
        text[i] = static_cast<OLECHAR>(s[i]);
    text[guid_text_len] = 0;
    return guid_text_len + 1;
}

// The caller frees the text with CoTaskMemFree.
HRESULT WINAPI StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
    if (!text)
        return E_INVALIDARG;
    *text = task_copy(ko_win::utf8_to_utf16(guid_text(clsid)));
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT WINAPI StringFromIID(REFIID iid, LPOLESTR* text) {
    return StringFromCLSID(iid, text);
}

HRESULT WINAPI IIDFromString(LPCOLESTR text, LPIID iid) {
    if (!iid)
        return E_INVALIDARG;
    // A null text gives GUID_NULL and succeeds.
    if (!text) {
        *iid = GUID_NULL;
        return S_OK;
    }
    GUID g;
    // Only the braced form is accepted here. A malformed text gives E_INVALIDARG, while
    // CLSIDFromString gives CO_E_CLASSSTRING for the same text.
    if (!parse_braced(text, g))
        return E_INVALIDARG;
    *iid = g;
    return S_OK;
}

HRESULT WINAPI CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
    if (!clsid)
        return E_INVALIDARG;
    if (!text) {
        *clsid = GUID_NULL;
        return S_OK;
    }
    if (text[0] == '{') {
        GUID g;
        if (!parse_braced(text, g))
            return CO_E_CLASSSTRING;
        *clsid = g;
        return S_OK;
    }
    // A text that does not start with a brace is taken as a ProgID.
    return CLSIDFromProgID(text, clsid);
}

} // extern "C"
