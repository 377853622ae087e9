// The host's display library: colours, symbols and the display that draws
// shapes with a symbol.
#pragma once

#include "esri_com/esrigeometry_tlb.h"

namespace Esridisplay_tlb {

using Esrigeometry_tlb::IGeometry;

// Raster operations of a symbol's pen (the platform's binary raster codes).
enum esriRasterOpCode {
    // Each value equals the platform's binary raster code of the same meaning and travels by value
    // through put_ROP2, so no value may change; the gaps are codes left undeclared.
    esriROPBlack = 1,
    esriROPNot = 6,
    // Drawing the same shape twice with this code restores the pixels that were under it, so a
    // shape can be drawn and then erased.
    esriROPXOrPen = 7,
    // The usual pen: it paints the symbol's colour over what is already there.
    esriROPCopyPen = 13,
    esriROPWhite = 16,
};

// Line, marker and fill styles travel by value through put_Style, so each number must stay the one
// the host gives that style.
enum esriSimpleLineStyle {
    esriSLSSolid = 0,
    esriSLSDash = 1,
    esriSLSDot = 2,
    esriSLSDashDot = 3,
    esriSLSDashDotDot = 4,
    // Draws no line at all.
    esriSLSNull = 5,
};

enum esriSimpleMarkerStyle {
    esriSMSCircle = 0,
    esriSMSSquare = 1,
    esriSMSCross = 2,
    esriSMSX = 3,
    esriSMSDiamond = 4,
};

enum esriSimpleFillStyle {
    esriSFSSolid = 0,
    esriSFSNull = 1,
};

// Cache identifier of a display that draws without a screen cache.
const SHORT esriNoScreenCache = -1;

// A colour; RGB is laid out 0x00BBGGRR. A null colour draws nothing.
struct IColor : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_RGB(LONG* rgb) = 0;
    // Example: red 255, green 128 and blue 0 give 0x000080FF, with red in the lowest byte.
    virtual HRESULT STDMETHODCALLTYPE put_RGB(LONG rgb) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NullColor(VARIANT_BOOL* null_color) = 0;
    // A null colour draws nothing, whatever value RGB holds.
    virtual HRESULT STDMETHODCALLTYPE put_NullColor(VARIANT_BOOL null_color) = 0;
};
KO_ESRI_IID(IColor)

struct IRgbColor : public IColor {
    // IRgbColor derives from IColor, so these six slots follow IColor's four; each component fills
    // one byte of the RGB layout, 0 to 255.
    virtual HRESULT STDMETHODCALLTYPE get_Red(LONG* red) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Red(LONG red) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Green(LONG* green) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Green(LONG green) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Blue(LONG* blue) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Blue(LONG blue) = 0;
};
KO_ESRI_IID(IRgbColor)

struct ISymbol : public IUnknown {
    // The raster operation sets how the pen combines with the pixels already on the display; see
    // esriRasterOpCode.
    virtual HRESULT STDMETHODCALLTYPE get_ROP2(esriRasterOpCode* code) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ROP2(esriRasterOpCode code) = 0;
};
KO_ESRI_IID(ISymbol)

// Symbols keep a copy of a colour they are given.
struct ILineSymbol : public IUnknown {
    // ILineSymbol does not derive from ISymbol, so IDisplay::SetSymbol needs the same object
    // queried for ISymbol.
    virtual HRESULT STDMETHODCALLTYPE get_Color(IColor** color) = 0;
    // Since the symbol keeps a copy, later changes to `color` do not reach it; put the colour
    // again after changing it.
    virtual HRESULT STDMETHODCALLTYPE put_Color(IColor* color) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Width(double* width) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Width(double width) = 0;
};
KO_ESRI_IID(ILineSymbol)

struct ISimpleLineSymbol : public ILineSymbol {
    virtual HRESULT STDMETHODCALLTYPE get_Style(esriSimpleLineStyle* style) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Style(esriSimpleLineStyle style) = 0;
};
KO_ESRI_IID(ISimpleLineSymbol)

struct IMarkerSymbol : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Color(IColor** color) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Color(IColor* color) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(double* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Size(double size) = 0;
};
KO_ESRI_IID(IMarkerSymbol)

struct ISimpleMarkerSymbol : public IMarkerSymbol {
    // ISimpleMarkerSymbol derives from IMarkerSymbol, so these slots follow that interface's four.
    virtual HRESULT STDMETHODCALLTYPE get_Style(esriSimpleMarkerStyle* style) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Style(esriSimpleMarkerStyle style) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Outline(VARIANT_BOOL* outline) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Outline(VARIANT_BOOL outline) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_OutlineColor(IColor** color) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_OutlineColor(IColor* color) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_OutlineSize(double* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_OutlineSize(double size) = 0;
};
KO_ESRI_IID(ISimpleMarkerSymbol)

struct IFillSymbol : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Color(IColor** color) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Color(IColor* color) = 0;
    // The outline is a line symbol of its own; for example, an ISimpleLineSymbol with style
    // esriSLSNull leaves the fill without a border.
    virtual HRESULT STDMETHODCALLTYPE get_Outline(ILineSymbol** outline) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Outline(ILineSymbol* outline) = 0;
};
KO_ESRI_IID(IFillSymbol)

struct ISimpleFillSymbol : public IFillSymbol {
    virtual HRESULT STDMETHODCALLTYPE get_Style(esriSimpleFillStyle* style) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Style(esriSimpleFillStyle style) = 0;
};
KO_ESRI_IID(ISimpleFillSymbol)

// A surface to draw shapes on with the symbol last set.
struct IDisplay : public IUnknown {
    // Every SetSymbol and Draw call goes between StartDrawing and FinishDrawing; esriNoScreenCache
    // as cache_id skips the cache.
    virtual HRESULT STDMETHODCALLTYPE StartDrawing(OLE_HANDLE device_context, SHORT cache_id) = 0;
    virtual HRESULT STDMETHODCALLTYPE FinishDrawing() = 0;
    // Takes ISymbol, so a line, marker or fill symbol is queried for ISymbol first.
    virtual HRESULT STDMETHODCALLTYPE SetSymbol(ISymbol* symbol) = 0;
    // Pick the Draw method that matches the geometry type of the shape.
    virtual HRESULT STDMETHODCALLTYPE DrawPoint(IGeometry* shape) = 0;
    virtual HRESULT STDMETHODCALLTYPE DrawMultipoint(IGeometry* shape) = 0;
    virtual HRESULT STDMETHODCALLTYPE DrawPolyline(IGeometry* shape) = 0;
    virtual HRESULT STDMETHODCALLTYPE DrawPolygon(IGeometry* shape) = 0;
};
KO_ESRI_IID(IDisplay)

// A display on the screen.
struct IScreenDisplay : public IDisplay {};
// Declares no methods, so its slots are those of IDisplay; its own identifier lets QueryInterface
// tell a screen display apart.
KO_ESRI_IID(IScreenDisplay)

// The application's display: the screen display of its view.
struct IAppDisplay : public IScreenDisplay {};
// Derives from IScreenDisplay and so from IDisplay, so the display from
// IMxApplication::get_Display can be drawn on without a QueryInterface.
KO_ESRI_IID(IAppDisplay)

KO_ESRI_CLSID(RgbColor);
KO_ESRI_CLSID(SimpleLineSymbol);
KO_ESRI_CLSID(SimpleMarkerSymbol);
KO_ESRI_CLSID(SimpleFillSymbol);

} // namespace Esridisplay_tlb
