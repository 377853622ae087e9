// Bitmaps of the stand-in's graphics device interface: device-independent
// bitmaps held in a handle table. A handle is a small number, so it passes
// through a 32-bit OLE_HANDLE and back in a 64-bit process; it stays valid
// until DeleteObject. Nothing is drawn.
#pragma once

#include "windef.h"

typedef HANDLE HGDIOBJ;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: rows from the top
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;

#define BI_RGB 0L
#define DIB_RGB_COLORS 0

extern "C" {
// A 32-bit uncompressed bitmap (BI_RGB, one plane) whose pixels, blue,
// green, red and one unused byte each, lie at *bits in the row order that the
// sign of biHeight gives. The device context and the section are not used.
// Null with ERROR_INVALID_PARAMETER for any other format or size.
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                HANDLE section, DWORD offset);
BOOL WINAPI DeleteObject(HGDIOBJ object);
// A bitmap's BITMAP (size, row length, bits); the bytes written, 0 for a
// handle that names no bitmap or a buffer smaller than BITMAP.
int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer);
// Copies up to size bytes of the pixels, rows from the top, 4 bytes a pixel
// (blue, green, red, unused); the bytes copied, 0 for a wrong handle.
LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
}

inline int GetObject(HANDLE object, int size, LPVOID buffer) {
    return GetObjectA(object, size, buffer);
}
