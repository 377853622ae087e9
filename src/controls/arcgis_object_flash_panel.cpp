/*
 * Shows one feature, named by its class and object identifier, on the map. The flash button
 * redraws the feature's shape six times with a white XOR symbol, and the zoom button has a feature
 * bookmark zoom the map to it. The panel stores only the class, the identifier, the display and
 * the map. Every setter re-enables both buttons exactly when the class, an identifier of 0 or
 * more, and the display are all present. The feature is fetched again on each flash, so an
 * identifier the class no longer gives just ends the flash without drawing.
 */
#include "controls/arcgis_object_flash_panel.h"

#include "arcgis/arcgis_text.h"

using namespace Esricarto_tlb;
using namespace Esridisplay_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace {

// The same white is used for every flash symbol, so the XOR drawing inverts whatever lies under
// the shape.
const int white = 0xFFFFFF;
// The count must be even: with the XOR pen every second draw erases the one before. Six draws give
// three blinks and leave the screen as it was.
const int flash_draws = 6;
// The pause comes before each draw, so a flash blocks the caller for about 6 × 500 ms = 3 seconds.
const DWORD flash_pause_ms = 500;

TComInterface<ISimpleLineSymbol> white_line() {
    TComInterface<ISimpleLineSymbol> line =
        create_host_object<ISimpleLineSymbol>(CLSID_SimpleLineSymbol);
    line->put_Color(make_rgb_color(white));
    line->put_Style(esriSLSSolid);
    line->put_Width(3.0);
    return line;
}

// A white circle of size 5 with no outline, used for points and multipoints.
TComInterface<ISymbol> white_marker() {
    TComInterface<ISimpleMarkerSymbol> marker =
        create_host_object<ISimpleMarkerSymbol>(CLSID_SimpleMarkerSymbol);
    marker->put_Color(make_rgb_color(white));
    marker->put_Style(esriSMSCircle);
    marker->put_Outline(VARIANT_FALSE);
    marker->put_Size(5.0);
    return TComInterface<ISymbol>(marker.get());
}

TComInterface<ISymbol> white_fill() {
    TComInterface<ISimpleFillSymbol> fill =
        create_host_object<ISimpleFillSymbol>(CLSID_SimpleFillSymbol);
    fill->put_Color(make_rgb_color(white));
    fill->put_Style(esriSFSSolid);
    TComInterface<ILineSymbol> outline(white_line().get());
    fill->put_Outline(outline);
    return TComInterface<ISymbol>(fill.get());
}

// The white flash symbol of a geometry type; empty for a type that is not
// drawn, or when the host made no symbol (the flash is then not done).
TComInterface<ISymbol> flash_symbol(esriGeometryType type) {
    // If symbol creation throws, the result is an empty symbol, so the click handler skips the
    // flash instead of letting the exception through.
    try {
        switch (type) {
        case esriGeometryPoint:
        case esriGeometryMultipoint:
            return white_marker();
        case esriGeometryPolyline:
            return TComInterface<ISymbol>(white_line().get());
        case esriGeometryPolygon:
            return white_fill();
        default:
            return TComInterface<ISymbol>();
        }
    } catch (const Exception&) {
        return TComInterface<ISymbol>();
    }
}

void draw_shape(IDisplay* display, esriGeometryType type, IGeometry* shape) {
    switch (type) {
    case esriGeometryPoint:
        display->DrawPoint(shape);
        break;
    case esriGeometryMultipoint:
        display->DrawMultipoint(shape);
        break;
    case esriGeometryPolyline:
        display->DrawPolyline(shape);
        break;
    // Only polygons get here, because flash_symbol gives no symbol for any other type and the
    // click handler stops first.
    default:
        display->DrawPolygon(shape);
        break;
    }
}

} // namespace

Tko_arcgis_object_flash_panel::Tko_arcgis_object_flash_panel(TComponent* AOwner) : TPanel(AOwner) {
    Height = 30;
    AlignWithMargins = true;
    BevelOuter = bvNone;
    create_controls();
    // The buttons start disabled, because no class or display is held yet.
    set_captions();
    update_buttons();
}

Tko_arcgis_object_flash_panel::~Tko_arcgis_object_flash_panel() {
    f_map = nullptr;
    f_screen_display = nullptr;
    f_feature_class = nullptr;
}

void Tko_arcgis_object_flash_panel::create_controls() {
    f_flash_button = new TButton(this);
    f_flash_button->Parent = this;
    f_flash_button->AlignWithMargins = true;
    f_flash_button->Width = 140;
    f_flash_button->Align = alRight;
    f_flash_button->OnClick = TNotifyEvent(this, &Tko_arcgis_object_flash_panel::on_flash_click);
    f_zoom_button = new TButton(this);
    f_zoom_button->Parent = this;
    f_zoom_button->AlignWithMargins = true;
    f_zoom_button->Width = 140;
    f_zoom_button->Align = alRight;
    f_zoom_button->OnClick = TNotifyEvent(this, &Tko_arcgis_object_flash_panel::on_zoom_click);
}

void Tko_arcgis_object_flash_panel::set_captions() {
    f_flash_button->Caption = "Подсветить";
    f_zoom_button->Caption = "Сфокусировать";
}

void Tko_arcgis_object_flash_panel::set_feature_class(IFeatureClass* feature_class) {
    f_feature_class = feature_class;
    update_buttons();
}

void Tko_arcgis_object_flash_panel::set_screen_display(IDisplay* display) {
    f_screen_display = display;
    update_buttons();
}

void Tko_arcgis_object_flash_panel::set_map(IMap* map) {
    f_map = map;
    update_buttons();
}

void Tko_arcgis_object_flash_panel::set_object_id(LONG object_id) {
    f_object_id = object_id;
    update_buttons();
}

// The map is not needed here: a flash can run without it. Zooming checks the map separately.
bool Tko_arcgis_object_flash_panel::has_feature() const {
    return f_feature_class && f_object_id >= 0 && f_screen_display;
}

void Tko_arcgis_object_flash_panel::update_buttons() {
    bool enabled = has_feature();
    f_flash_button->Enabled = enabled;
    f_zoom_button->Enabled = enabled;
}

// The shape is the feature's own object, projected in place into the map's
// spatial reference; the feature is never stored.
void Tko_arcgis_object_flash_panel::on_flash_click(TObject* /*Sender*/) {
    if (!has_feature())
        return;
    TComInterface<IFeature> feature;
    f_feature_class->GetFeature(f_object_id, &feature);
    if (!feature)
        return;
    TComInterface<IGeometry> shape;
    feature->get_Shape(&shape);
    if (!shape)
        return;
    // Without a map, or without its spatial reference, the shape is drawn in its own coordinates.
    if (f_map) {
        TComInterface<ISpatialReference> reference;
        f_map->get_SpatialReference(&reference);
        if (reference)
            shape->Project(reference);
    }
    esriGeometryType type = esriGeometryNull;
    if (FAILED(shape->get_GeometryType(&type)))
        return;
    TComInterface<ISymbol> symbol = flash_symbol(type);
    if (!symbol)
        return;
    // With the XOR pen each draw inverts the pixels under the shape, and the next draw restores
    // them.
    symbol->put_ROP2(esriROPXOrPen);
    // The symbol is set once for all six draws, and every draw happens between StartDrawing and
    // FinishDrawing.
    f_screen_display->StartDrawing(0, esriNoScreenCache);
    f_screen_display->SetSymbol(symbol);
    for (int i = 0; i < flash_draws; ++i) {
        Sleep(flash_pause_ms);
        draw_shape(f_screen_display, type, shape);
    }
    f_screen_display->FinishDrawing();
}

// Without a map there is nothing to zoom: the bookmark is not asked.
void Tko_arcgis_object_flash_panel::on_zoom_click(TObject* /*Sender*/) {
    if (!has_feature() || !f_map)
        return;
    TComInterface<IFeatureBookmark> bookmark;
    try {
        bookmark = create_host_object<IFeatureBookmark>(CLSID_FeatureBookmark);
    } catch (const Exception&) {
        return; // the host made no bookmark: the zoom is not done
    }
    // The bookmark names the feature only by its class and identifier, and it does the zoom itself
    // on the map.
    bookmark->putref_FeatureClass(f_feature_class);
    bookmark->put_FeatureId(f_object_id);
    bookmark->ZoomTo(f_map);
}
