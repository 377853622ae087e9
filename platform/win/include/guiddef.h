// Globally unique identifiers: interface and class identifiers.
#pragma once

#include "windef.h"

// The layout is 4 + 2 + 2 + 8 bytes, 16 in all.
typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;

typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

// A constant identifier usable in any header: DEFINE_GUID(IID_IFoo, 0x..., ...).
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                               \
    inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

// Compares field by field rather than as raw memory, so struct padding plays no part. Being
// constexpr, it works on DEFINE_GUID constants at compile time.
inline constexpr bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline constexpr bool IsEqualIID(REFIID a, REFIID b) {
    return IsEqualGUID(a, b);
}
inline constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) {
    return IsEqualGUID(a, b);
}
// Lets IIDs and CLSIDs be compared with == as well, since all three are the same GUID type.
inline constexpr bool operator==(REFGUID a, REFGUID b) {
    return IsEqualGUID(a, b);
}
inline constexpr bool operator!=(REFGUID a, REFGUID b) {
    return !IsEqualGUID(a, b);
}

DEFINE_GUID(GUID_NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL
