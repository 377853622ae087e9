// BSTR: a 32-bit byte length, the UTF-16 text, and a null terminator; the
// pointer handed out points at the text.
#include <cstdlib>
#include <cstring>

#include "windows.h"

namespace {

// Size of the length field stored directly in front of the text that a BSTR points at.
const size_t prefix = sizeof(uint32_t);

BSTR allocate_bytes(const void* data, size_t bytes) {
    // Lengths above this bound are refused with null instead of being allocated.
    if (bytes > 0xFFFFFFF0u)
        return nullptr;
    // The block holds the prefix, the text and a two-byte terminator: for "ab", bytes is 4 and 4 +
    // 4 + 2 = 10 bytes are allocated.
    auto base = static_cast<char*>(std::malloc(prefix + bytes + sizeof(OLECHAR)));
    if (!base)
        return nullptr;
    uint32_t len = static_cast<uint32_t>(bytes);
    std::memcpy(base, &len, prefix);
    // A null source gives a zero-filled text of the requested length instead of failing.
    if (data)
        std::memcpy(base + prefix, data, bytes);
    else
        std::memset(base + prefix, 0, bytes);
    // The terminator lets a BSTR be read as a null-terminated UTF-16 string; an odd byte length
    // from SysAllocStringByteLen still gets two zero bytes after it.
    std::memset(base + prefix + bytes, 0, sizeof(OLECHAR));
    // The caller gets the address just past the prefix; SysFreeString and SysStringByteLen step
    // back by prefix to reach the block.
    return reinterpret_cast<BSTR>(base + prefix);
}

size_t length_of(const OLECHAR* text) {
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

extern "C" {

BSTR WINAPI SysAllocString(const OLECHAR* text) {
    if (!text)
        return nullptr;
    // A null source gives a null BSTR, which reads as an empty string.
    return allocate_bytes(text, length_of(text) * sizeof(OLECHAR));
}

BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT length) {
    return allocate_bytes(text, static_cast<size_t>(length) * sizeof(OLECHAR));
}

BSTR WINAPI SysAllocStringByteLen(LPCSTR bytes, UINT length) {
    return allocate_bytes(bytes, length);
}

INT WINAPI SysReAllocString(BSTR* target, const OLECHAR* text) {
    if (!target)
        return FALSE;
    BSTR fresh = SysAllocString(text);
    // A null text is not a failure: the old string is freed and *target becomes null; on a real
    // allocation failure *target is left untouched.
    if (text && !fresh)
        return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

INT WINAPI SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
    if (!target)
        return FALSE;
    BSTR fresh = SysAllocStringLen(text, length);
    // Here any null result counts as failure, and *target keeps its old string.
    if (!fresh)
        return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

void WINAPI SysFreeString(BSTR text) {
    if (text)
        std::free(reinterpret_cast<char*>(text) - prefix);
}

UINT WINAPI SysStringByteLen(BSTR text) {
    if (!text)
        return 0;
    uint32_t len;
    // memcpy reads the length without assuming the prefix is aligned for uint32_t.
    std::memcpy(&len, reinterpret_cast<char*>(text) - prefix, prefix);
    return len;
}

UINT WINAPI SysStringLen(BSTR text) {
    // The length in code units rounds down: a 5-byte string from SysAllocStringByteLen gives 2.
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

} // extern "C"
