// Colours, fonts and bitmaps. Nothing is drawn; a bitmap holds its pixels.
#pragma once

#include <vector>

#include "classes.hpp"

typedef int TColor;
// System colours carry the high byte 0xFF and the system colour index.
const TColor clScrollBar = static_cast<TColor>(0xFF000000);
const TColor clWindowText = static_cast<TColor>(0xFF000008);
const TColor clBtnFace = static_cast<TColor>(0xFF00000F);
const TColor clWindow = static_cast<TColor>(0xFF000005);
const TColor clDefault = 0x20000000;
const TColor clNone = 0x1FFFFFFF;
const TColor clBlack = 0x000000;
const TColor clWhite = 0xFFFFFF;
const TColor clRed = 0x0000FF;
const TColor clLime = 0x00FF00;
const TColor clBlue = 0xFF0000;
const TColor clYellow = 0x00FFFF;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
typedef Set<TFontStyle, fsBold, fsStrikeOut> TFontStyles;
typedef BYTE TFontCharset;
const TFontCharset ANSI_CHARSET = 0;
const TFontCharset DEFAULT_CHARSET = 1;
const TFontCharset RUSSIAN_CHARSET = 204;

class TFont : public TPersistent {
public:
    void Assign(TPersistent* source) override;
    String Name = "Tahoma";
    int Height = -11; // negative: character height in pixels (8 points at 96 pixels per inch)
    TColor Color = clWindowText;
    TFontCharset Charset = DEFAULT_CHARSET;
    TFontStyles Style;
};

enum TPixelFormat {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};

class TBitmap;
// A bitmap's drawing surface: only its pixels, as colours (0x00BBGGRR).
class TCanvas : public TPersistent {
public:
    explicit TCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
    TColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);
    // Canvas->Pixels[x][y]
    class pixel_column {
    public:
        pixel_column(TCanvas* c, int x) : c_(c), x_(x) {}
        TColor operator[](int y) const { return c_->GetPixel(x_, y); }

    private:
        TCanvas* c_;
        int x_;
    };
    class pixels {
    public:
        explicit pixels(TCanvas* c) : c_(c) {}
        pixel_column operator[](int x) const { return pixel_column(c_, x); }

    private:
        TCanvas* c_;
    };
    pixels Pixels{this};

private:
    TBitmap* bitmap_;
};

// A device-independent bitmap: a 32-bit bitmap of the platform's handle
// table holds its pixels. Its handle stays the same while the bitmap lives
// and holds the same image; an empty bitmap has a null handle.
class TBitmap : public TPersistent {
public:
    TBitmap();
    ~TBitmap() override;

    // A BITMAP resource (with or without the file header) of a module;
    // EResNotFound when the module has no such resource, EInvalidOperation
    // ("Bitmap image is not valid") when it is not an uncompressed bitmap.
    void LoadFromResourceID(HINSTANCE instance, int resource_id);
    void LoadFromResourceName(HINSTANCE instance, const String& resource_name);
    // A .bmp file's bytes.
    void LoadFromBytes(const void* data, size_t size);

    HBITMAP GetHandle() const;
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    TPixelFormat GetPixelFormat() const { return format_; }
    TCanvas* GetCanvas() const { return canvas_.get(); }
    bool GetEmpty() const { return width_ == 0 || height_ == 0; }

    TProperty<&TBitmap::GetHandle> Handle{this};
    TProperty<&TBitmap::GetWidth> Width{this};
    TProperty<&TBitmap::GetHeight> Height{this};
    TProperty<&TBitmap::GetPixelFormat> PixelFormat{this};
    TProperty<&TBitmap::GetCanvas> Canvas{this};
    TProperty<&TBitmap::GetEmpty> Empty{this};

private:
    friend class TCanvas;
    void load_resource(HINSTANCE instance, LPCSTR name);
    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = pfDevice;
    void release_image();
    HBITMAP handle_ = nullptr;
    DWORD* bits_ = nullptr; // 0x00RRGGBB, row by row from the top
    std::unique_ptr<TCanvas> canvas_;
};
