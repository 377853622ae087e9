// OLE Automation functions: BSTR, VARIANT, dates, error information and type
// libraries.
#pragma once

#include "oaidl.h"

#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_LOCALBOOL 0x10

extern "C" {
// A BSTR is length-prefixed and null-terminated; a null BSTR reads as empty.
BSTR WINAPI SysAllocString(const OLECHAR* text);
BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT length);
BSTR WINAPI SysAllocStringByteLen(LPCSTR bytes, UINT length);
INT WINAPI SysReAllocString(BSTR* target, const OLECHAR* text);
INT WINAPI SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
void WINAPI SysFreeString(BSTR text);
UINT WINAPI SysStringLen(BSTR text);
UINT WINAPI SysStringByteLen(BSTR text);

void WINAPI VariantInit(VARIANTARG* v);
HRESULT WINAPI VariantClear(VARIANTARG* v);
HRESULT WINAPI VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
HRESULT WINAPI VariantCopyInd(VARIANT* dest, const VARIANTARG* src);
HRESULT WINAPI VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt);
HRESULT WINAPI VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID lcid, USHORT flags,
                                   VARTYPE vt);

// Dates are days since 1899-12-30, the fraction the time of day.
INT WINAPI SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date);
INT WINAPI VariantTimeToSystemTime(DATE date, SYSTEMTIME* time);

// Error information of the calling thread.
HRESULT WINAPI CreateErrorInfo(ICreateErrorInfo** info);
HRESULT WINAPI SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands over the thread's error information (S_FALSE and null when none)
// and clears it.
HRESULT WINAPI GetErrorInfo(ULONG reserved, IErrorInfo** info);

// Type libraries: a module with a TYPELIB 1 resource, or a type-library file.
HRESULT WINAPI LoadTypeLib(LPCOLESTR path, ITypeLib** lib);
HRESULT WINAPI RegisterTypeLib(ITypeLib* lib, LPCOLESTR full_path, LPCOLESTR help_dir);
HRESULT WINAPI UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, SYSKIND syskind);
HRESULT WINAPI LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** lib);
}
