// Symbols, renderers, label classes, the recording display and feature
// bookmarks of the host.
#include "document_test_support.h"

using namespace Esriarcmapui_tlb;
using namespace Esricarto_tlb;
using namespace Esridisplay_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using namespace host_test;

namespace {

// Makes a new RgbColor holding the packed value; tests read it back unchanged with rgb_of.
TComInterface<IColor> rgb(LONG value) {
    auto color = make<IColor>(CLSID_RgbColor);
    color->put_RGB(value);
    return color;
}

LONG rgb_of(IColor* color) {
    // Starts at -1 so that a failed get_RGB gives a value none of the tests expects.
    LONG value = -1;
    color->get_RGB(&value);
    return value;
}

TComInterface<ISymbol> line_symbol(LONG color, double width) {
    auto line = make<ILineSymbol>(CLSID_SimpleLineSymbol);
    line->put_Color(rgb(color));
    line->put_Width(width);
    // Hands the line symbol out through ISymbol, the interface that renderers and the display
    // take.
    return TComInterface<ISymbol>(line.get());
}

// A layer over a new shapefile of one shape type in the folder.
TComInterface<IGeoFeatureLayer> layer_of(const temp_folder& dir, const char* name,
                                         esriGeometryType type) {
    TComInterface<IFeatureClass> c;
    // Creates the shapefile name in the folder, with SHAPE as its geometry field and an empty list
    // of extra fields; the result is not checked.
    open_workspace(dir.path())
        ->CreateFeatureClass(bstr(name), make_fields(type, {}), nullptr, nullptr, esriFTSimple,
                             bstr("SHAPE"), bstr(""), &c);
    auto layer = make<IGeoFeatureLayer>(CLSID_FeatureLayer);
    // The layer's default renderer, read in the tests below, is expected to follow the shape type
    // of this class.
    layer->putref_FeatureClass(c);
    return layer;
}

// Names the kind of a simple renderer's symbol by probing interfaces: fill is tried before marker,
// anything else counts as line, and no symbol gives an empty string.
std::string symbol_kind(IFeatureRenderer* renderer) {
    TComInterface<ISymbol> symbol;
    TComInterface<ISimpleRenderer>(renderer)->get_Symbol(&symbol);
    // Tells whether the renderer had a symbol at all before probing it.
    if (TComInterface<IUnknown>(symbol.get()).IsBound()) {
        IUnknown* p = nullptr;
        if (SUCCEEDED(symbol->QueryInterface(IID_IFillSymbol, reinterpret_cast<void**>(&p)))) {
            p->Release();
            return "fill";
        }
        if (SUCCEEDED(symbol->QueryInterface(IID_IMarkerSymbol, reinterpret_cast<void**>(&p)))) {
            p->Release();
            return "marker";
        }
        return "line";
    }
    return "";
}

} // namespace

TEST(HostDrawing, SymbolsKeepCopiesOfTheirColoursAndRefuseWhatCannotBeDrawn) {
    auto line = make<ISimpleLineSymbol>(CLSID_SimpleLineSymbol);
    TComInterface<IColor> color;
    double width = 0;
    esriSimpleLineStyle style = esriSLSDash;
    line->get_Color(&color);
    line->get_Width(&width);
    line->get_Style(&style);
    // A new simple line symbol is black (RGB 0), one unit wide and solid.
    EXPECT_EQ(0, rgb_of(color));
    EXPECT_EQ(1.0, width);
    EXPECT_EQ(esriSLSSolid, style);

    auto red = rgb(0x0000FF);
    line->put_Color(red);
    // Changing the original after put_Color must not reach the symbol, and neither may changing
    // the colour that get_Color hands out.
    red->put_RGB(0xFF0000);
    line->get_Color(&color);
    EXPECT_EQ(0x0000FF, rgb_of(color)) << "the symbol keeps a copy";
    color->put_RGB(0x00FF00);
    line->get_Color(&color);
    EXPECT_EQ(0x0000FF, rgb_of(color)) << "and hands out copies";

    // A negative width and the style code 9 are both refused with a failing HRESULT.
    EXPECT_FAILED(line->put_Width(-1));
    EXPECT_FAILED(line->put_Style(static_cast<esriSimpleLineStyle>(9)));
    TComInterface<ISymbol> symbol(line.get());
    esriRasterOpCode rop = esriROPBlack;
    symbol->get_ROP2(&rop);
    // The default raster operation is copy-pen; the code 0 is refused, while XOR pen is accepted,
    // and the display test uses XOR pen to erase.
    EXPECT_EQ(esriROPCopyPen, rop);
    EXPECT_FAILED(symbol->put_ROP2(static_cast<esriRasterOpCode>(0)));
    EXPECT_EQ(S_OK, symbol->put_ROP2(esriROPXOrPen));

    auto marker = make<ISimpleMarkerSymbol>(CLSID_SimpleMarkerSymbol);
    double size = 0;
    VARIANT_BOOL outline = VARIANT_TRUE;
    marker->get_Size(&size);
    marker->get_Outline(&outline);
    // A simple marker starts at size 8 with no outline.
    EXPECT_EQ(8.0, size);
    EXPECT_EQ(VARIANT_FALSE, outline);

    auto fill = make<ISimpleFillSymbol>(CLSID_SimpleFillSymbol);
    auto border = make<ILineSymbol>(CLSID_SimpleLineSymbol);
    border->put_Width(3);
    fill->put_Outline(border);
    border->put_Width(7);
    TComInterface<ILineSymbol> held;
    fill->get_Outline(&held);
    held->get_Width(&width);
    // The border was 3 wide when given to the fill and 7 afterwards; the fill reports 3, so it
    // keeps its own copy of the outline.
    EXPECT_EQ(3.0, width);
    // Passing null clears the outline rather than failing.
    fill->put_Outline(nullptr);
    fill->get_Outline(&held);
    EXPECT_FALSE(held.IsBound()) << "an area without outline";
}

TEST(HostDrawing, RenderersKeepTheirSymbolsAndValues) {
    auto simple = make<ISimpleRenderer>(CLSID_SimpleRenderer);
    auto symbol = line_symbol(0x0000FF, 2);
    simple->putref_Symbol(symbol);
    TComInterface<ISymbol> held;
    simple->get_Symbol(&held);
    // Unlike colours and outlines, the simple renderer keeps the very symbol object it was given,
    // so the pointers are equal.
    EXPECT_EQ(symbol.get(), held.get()) << "by reference";

    auto unique = make<IUniqueValueRenderer>(CLSID_UniqueValueRenderer);
    VARIANT_BOOL use_default = VARIANT_FALSE;
    unique->get_UseDefaultSymbol(&use_default);
    EXPECT_EQ(VARIANT_TRUE, use_default);
    // Four fields are refused, and field 0 cannot be named until the field count has been set to
    // 1.
    EXPECT_FAILED(unique->put_FieldCount(4));
    EXPECT_FAILED(unique->put_Field(0, bstr("T"))) << "no field yet";
    unique->put_FieldCount(1);
    unique->put_Field(0, bstr("T"));
    EXPECT_EQ(S_OK, unique->AddValue(bstr("1"), bstr("T"), symbol));
    // A value may be added once: a second add of "1" fails, and so does a value with a null
    // symbol.
    EXPECT_FAILED(unique->AddValue(bstr("1"), bstr("T"), symbol)) << "each value once";
    EXPECT_FAILED(unique->AddValue(bstr("2"), bstr("T"), nullptr));
    BSTR s = nullptr;
    unique->get_Label(bstr("1"), &s);
    // Until put_Label, the label of a value is the value's own text; a value never added has no
    // label and get_Label fails.
    EXPECT_EQ("1", utf8(s)) << "the value is its own label at first";
    unique->put_Label(bstr("1"), bstr("Линия рельефа"));
    unique->get_Label(bstr("1"), &s);
    EXPECT_EQ("Линия рельефа", utf8(s));
    EXPECT_FAILED(unique->get_Label(bstr("3"), &s));

    temp_folder dir;
    auto layer = layer_of(dir, "t.shp", esriGeometryPolyline);
    TComInterface<IFeatureClass> c;
    layer->get_FeatureClass(&c);
    VARIANT_BOOL can = VARIANT_TRUE;
    // CanRender looks at the class: the unique value renderer needs its field T, which the new
    // shapefile does not have, while the simple renderer needs no field.
    TComInterface<IFeatureRenderer>(unique.get())->CanRender(c, nullptr, &can);
    EXPECT_EQ(VARIANT_FALSE, can) << "the class has no field T";
    TComInterface<IFeatureRenderer>(simple.get())->CanRender(c, nullptr, &can);
    EXPECT_EQ(VARIANT_TRUE, can);
}

TEST(HostDrawing, AFeatureLayerDrawsItsShapeTypeUntilGivenARendererAndShowsNoLabels) {
    temp_folder dir;
    const struct {
        const char* file;
        esriGeometryType type;
        const char* kind;
    } cases[] = {{"p.shp", esriGeometryPoint, "marker"},
                 {"l.shp", esriGeometryPolyline, "line"},
                 {"a.shp", esriGeometryPolygon, "fill"}};
    // Each shape type gets its own shapefile in the shared folder; the default symbol must be a
    // marker for points, a line for polylines and a fill for polygons.
    for (const auto& c : cases) {
        auto layer = layer_of(dir, c.file, c.type);
        TComInterface<IFeatureRenderer> renderer;
        layer->get_Renderer(&renderer);
        ASSERT_TRUE(renderer.IsBound());
        EXPECT_EQ(c.kind, symbol_kind(renderer)) << c.file;
    }
    auto layer = layer_of(dir, "x.shp", esriGeometryPolyline);
    VARIANT_BOOL display = VARIANT_TRUE;
    // Labels are off by default.
    layer->get_DisplayAnnotation(&display);
    EXPECT_EQ(VARIANT_FALSE, display);

    // What is set on the label class read from the layer is the layer's.
    TComInterface<IAnnotateLayerPropertiesCollection> classes;
    layer->get_AnnotationProperties(&classes);
    LONG count = 0;
    classes->get_Count(&count);
    // A new layer has exactly one label class.
    ASSERT_EQ(1, count);
    TComInterface<IAnnotateLayerProperties> first;
    TComInterface<IAnnotateLayerPropertiesCollection2>(classes.get())->get_Properties(0, &first);
    TComInterface<ILabelEngineLayerProperties>(first.get())->put_Expression(bstr("[NAME]"));
    // A second read of the label classes must reach the same class object, so the expression set
    // through the first read shows through the second.
    TComInterface<IAnnotateLayerPropertiesCollection> again;
    layer->get_AnnotationProperties(&again);
    TComInterface<IAnnotateLayerProperties> same_class;
    TComInterface<IAnnotateLayerPropertiesCollection2>(again.get())->get_Properties(0, &same_class);
    BSTR expression = nullptr;
    TComInterface<ILabelEngineLayerProperties>(same_class.get())->get_Expression(&expression);
    EXPECT_EQ("[NAME]", utf8(expression));
}

TEST(HostDrawing, TheDisplayRecordsWhatIsDrawnAndXorDrawingTakesItAwayAgain) {
    auto app = ko_host::open_document(sample_document());
    TComInterface<IAppDisplay> app_display;
    TComInterface<IMxApplication>(app.get())->get_Display(&app_display);
    TComInterface<IDisplay> display(app_display.get());
    auto line = shape(esriGeometryPolyline, {{0, 0, 10, 5}});

    // Drawing is refused outside a StartDrawing and FinishDrawing pair, and inside it until a
    // symbol is set.
    EXPECT_FAILED(display->DrawPolyline(line)) << "drawing has not started";
    EXPECT_EQ(S_OK, display->StartDrawing(0, esriNoScreenCache));
    EXPECT_FAILED(display->DrawPolyline(line)) << "no symbol";
    auto symbol = line_symbol(0xFFFFFF, 3);
    symbol->put_ROP2(esriROPXOrPen);
    display->SetSymbol(symbol);
    EXPECT_FAILED(display->DrawPoint(line)) << "a polyline is no point";
    for (int i = 0; i < 6; ++i) {
        display->DrawPolyline(line);
        // With XOR drawing each pass inverts the same pixels, so the line is on screen after odd
        // draws and gone after even ones: the counts go 1, 0, 1, 0, 1, 0.
        EXPECT_EQ((i + 1) % 2, ko_host::xor_shapes_on_screen(app)) << "after draw " << i + 1;
    }
    display->FinishDrawing();
    // A second FinishDrawing with no new start fails.
    EXPECT_FAILED(display->FinishDrawing());

    auto calls = ko_host::recorded_drawing(app);
    // Nine calls are recorded: StartDrawing, SetSymbol, six DrawPolyline and FinishDrawing; the
    // refused draws and the second FinishDrawing leave no entries.
    ASSERT_EQ(9u, calls.size());
    EXPECT_EQ("StartDrawing", calls[0].call);
    EXPECT_EQ(esriNoScreenCache, calls[0].cache_id);
    EXPECT_EQ("SetSymbol", calls[1].call);
    EXPECT_EQ("line", calls[1].symbol.kind);
    EXPECT_EQ(0xFFFFFF, calls[1].symbol.color);
    EXPECT_EQ(3.0, calls[1].symbol.width);
    EXPECT_EQ(esriROPXOrPen, calls[1].symbol.rop2);
    EXPECT_EQ("DrawPolyline", calls[2].call);
    EXPECT_EQ(esriGeometryPolyline, calls[2].geometry_type);
    // Each part is a flat coordinate list x0, y0, x1, y1, the same form shape() was given.
    EXPECT_EQ((std::vector<std::vector<double>>{{0, 0, 10, 5}}), calls[2].parts);
    EXPECT_EQ("FinishDrawing", calls[8].call);

    // The recording can be read through the application or through the display; clearing it
    // through the display leaves it empty.
    ko_host::clear_recorded_drawing(display);
    EXPECT_TRUE(ko_host::recorded_drawing(display).empty());
}

TEST(HostDrawing, ABookmarkZoomsTheMapToItsFeatureInTheMapsCoordinates) {
    auto app = ko_host::open_document(sample_document());
    TComInterface<IMap> map = focus_map(app);
    TComInterface<IFeatureClass> sections;
    TComInterface<IFeatureLayer>(layer_at(map, 0).get())->get_FeatureClass(&sections);
    TComInterface<IFeature> feature;
    // Feature 1 of the focus map's first layer; its envelope is the extent the bookmark must set.
    sections->GetFeature(1, &feature);
    TComInterface<IGeometry> shape_of_feature;
    feature->get_Shape(&shape_of_feature);
    TComInterface<IEnvelope> box;
    shape_of_feature->get_Envelope(&box);

    auto bookmark = make<IFeatureBookmark>(CLSID_FeatureBookmark);
    // Without a feature class the bookmark cannot zoom.
    EXPECT_FAILED(bookmark->ZoomTo(map)) << "no class";
    bookmark->putref_FeatureClass(sections);
    bookmark->put_FeatureId(1);
    EXPECT_EQ(S_OK, bookmark->ZoomTo(map));
    TComInterface<IEnvelope> extent;
    TComInterface<IActiveView>(map.get())->get_Extent(&extent);
    // In the map's own coordinates the extent equals the feature's envelope corner for corner.
    EXPECT_EQ(coords(box), coords(extent));

    // A map in geographic coordinates gets the box in degrees.
    auto geographic = make<IMap>(CLSID_Map);
    // The host builds this reference from the well-known text, so the bookmark has to bring the
    // feature's box into degrees.
    TComInterface<ISpatialReference> wgs84 = reference_from_wkt(
        R"(GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563]],)"
        R"(PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433]])");
    geographic->putref_SpatialReference(wgs84);
    EXPECT_EQ(S_OK, bookmark->ZoomTo(geographic));
    TComInterface<IActiveView>(geographic.get())->get_Extent(&extent);
    auto degrees = coords(extent);
    ASSERT_EQ(4u, degrees.size());
    // Only the lower corner is checked, to within 0.2 degree of 37.7 and 55.5.
    EXPECT_NEAR(37.7, degrees[0], 0.2);
    EXPECT_NEAR(55.5, degrees[1], 0.2);

    // With an id that has no feature, ZoomTo fails.
    bookmark->put_FeatureId(999);
    EXPECT_FAILED(bookmark->ZoomTo(map));
}
