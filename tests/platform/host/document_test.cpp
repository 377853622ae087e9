// Documents opened from their descriptions: maps, layers and groups, the
// enumeration of layers, the page layout, the active view and the errors of
// a description that cannot be read.
#include <filesystem>
#include <fstream>

#include "document_test_support.h"

using namespace Esriarcmapui_tlb;
using namespace Esricarto_tlb;
using namespace Esriframework_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using namespace Esrisystem_tlb;
using namespace host_test;

namespace {

// The expected layer tree of the sample. Names are separated by ", ", and a group is followed by
// "+[" with its own layers and "]", as in "b, outer+[inner+[a]]".
const char* const sample_tree =
    "Линии разрезов, Рельеф, Гравиметрия, Магнитометрия, "
    "Геология+[Полигоны+[Стратиграфия, Тектонические зоны, Интрузии], Разломы, Рудные жилы], "
    "Прочие разрывы";

// Makes a UID from braced text and expects the text to be accepted. The variant is cleared after
// put_Value so that its string is released here.
TComInterface<IUID> uid(const std::string& braced) {
    auto id = make<IUID>(CLSID_UID);
    VARIANT v = text_variant(braced);
    EXPECT_EQ(S_OK, id->put_Value(v));
    VariantClear(&v);
    return id;
}

// StringFromGUID2 writes the braced form, 38 characters and a terminator, which fits in the
// 40-character buffer. The result is converted from UTF-16 to UTF-8 for comparison.
std::string iid_text(const IID& iid) {
    OLECHAR text[40] = {};
    StringFromGUID2(iid, text, 40);
    return ko_win::utf16_to_utf8(text);
}

} // namespace

TEST(HostDocument, TheSampleOpensWithItsMapLayersAndGroups) {
    auto app = ko_host::open_document(sample_document());
    auto document = mx_document(app);
    TComInterface<IMap> focus;
    document->get_FocusMap(&focus);
    ASSERT_TRUE(focus.IsBound());
    EXPECT_EQ("Слои", map_name(focus));
    EXPECT_EQ(sample_tree, layer_tree(focus));
    // The sample holds one map. Maps are added to a document only through frames on the page, as
    // another test shows.
    EXPECT_EQ(1, map_count(document));

    TComInterface<ISpatialReference> reference;
    focus->get_SpatialReference(&reference);
    BSTR name = nullptr;
    reference->get_Name(&name);
    // The spatial reference comes from the sample and is checked only by a part of its name.
    EXPECT_NE(std::string::npos, utf8(name).find("UTM zone 37N"));

    TComInterface<IFeatureLayer> section(layer_at(focus, 0).get());
    section->get_DisplayField(&name);
    EXPECT_EQ("NAME", utf8(name));
    TComInterface<IFeatureClass> sections;
    section->get_FeatureClass(&sections);
    TComInterface<IDataset> dataset(sections.get());
    dataset->get_Name(&name);
    EXPECT_EQ("sectl", utf8(name));
    TComInterface<IWorkspace> workspace;
    dataset->get_Workspace(&workspace);
    workspace->get_PathName(&name);
    // The workspace is the folder of the shapefile, an absolute path under KO_SAMPLE_DIR, although
    // the description names it relatively.
    EXPECT_EQ(std::string(KO_SAMPLE_DIR) + "/area1/shape", utf8(name));

    TComInterface<IActiveView> active;
    document->get_ActiveView(&active);
    EXPECT_TRUE(same(active, focus)) << "the focus map is the active view by default";
}

TEST(HostDocument, LayersAreEnumeratedIntoGroupsAndByInterface) {
    auto app = ko_host::open_document(sample_document());
    TComInterface<IMap> map = focus_map(app);
    // Each case gives an interface filter, or none for every layer, whether to go into groups, and
    // the expected names. With recursion a group comes before its own layers, as "Геология,
    // Полигоны, Стратиграфия" shows. A group filter matches groups only, and IMap matches no
    // layer, giving "".
    struct {
        const IID* filter;
        bool recursive;
        const char* names;
    } cases[] = {
        {nullptr, false,
         "Линии разрезов, Рельеф, Гравиметрия, Магнитометрия, Геология, "
         "Прочие разрывы"},
        {nullptr, true,
         "Линии разрезов, Рельеф, Гравиметрия, Магнитометрия, Геология, "
         "Полигоны, Стратиграфия, Тектонические зоны, Интрузии, Разломы, "
         "Рудные жилы, Прочие разрывы"},
        {&IID_IFeatureLayer, true,
         "Линии разрезов, Рельеф, Гравиметрия, Магнитометрия, "
         "Стратиграфия, Тектонические зоны, Интрузии, Разломы, "
         "Рудные жилы, Прочие разрывы"},
        {&IID_IFeatureLayer, false,
         "Линии разрезов, Рельеф, Гравиметрия, Магнитометрия, "
         "Прочие разрывы"},
        {&IID_IGroupLayer, true, "Геология, Полигоны"},
        {&IID_IMap, true, ""},
    };
    for (const auto& c : cases) {
        TComInterface<IUID> id;
        // Without a filter the UID stays unbound and a null identifier is passed, which lists
        // layers of every kind.
        if (c.filter)
            id = uid(iid_text(*c.filter));
        TComInterface<IEnumLayer> layers;
        ASSERT_EQ(S_OK, map->get_Layers(id, c.recursive ? VARIANT_TRUE : VARIANT_FALSE, &layers));
        EXPECT_EQ(c.names, enum_names(layers)) << (c.filter ? iid_text(*c.filter) : "all");
        // At the end Next keeps answering S_FALSE; Reset starts again.
        TComInterface<ILayer> none;
        // After enum_names has read every layer, Next must answer S_FALSE and leave the out
        // pointer unbound.
        EXPECT_EQ(S_FALSE, layers->Next(&none));
        EXPECT_FALSE(none.IsBound());
        layers->Reset();
        EXPECT_EQ(c.names, enum_names(layers));
    }
}

TEST(HostDocument, AnIdentifierHoldsOnlyABracedInterfaceIdentifier) {
    auto id = make<IUID>(CLSID_UID);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // Unbraced identifier text: put_Value must refuse it, leaving the UID with no value.
    v.bstrVal = SysAllocString(u"40A9E885-5533-11D0-98BE-00805F7CED21");
    EXPECT_FAILED(id->put_Value(v));
    VariantClear(&v);
    TComInterface<IEnumLayer> layers;
    auto map = make<IMap>(CLSID_Map);
    // A UID that took no value cannot filter layers, so get_Layers fails.
    EXPECT_FAILED(map->get_Layers(id, VARIANT_TRUE, &layers)) << "an empty identifier";
    // Lower-case hex in braces is accepted and read back in upper case.
    id = uid("{40a9e885-5533-11d0-98be-00805f7ced21}");
    id->get_Value(&v);
    ASSERT_EQ(VT_BSTR, v.vt);
    EXPECT_EQ("{40A9E885-5533-11D0-98BE-00805F7CED21}", ko_win::utf16_to_utf8(v.bstrVal));
    VariantClear(&v);
}

TEST(HostDocument, MapsAndGroupsKeepTheirLayersInOrderAndRefuseLoops) {
    auto map = make<IMap>(CLSID_Map);
    auto outer = make<IGroupLayer>(CLSID_GroupLayer);
    auto inner = make<IGroupLayer>(CLSID_GroupLayer);
    auto a = make<IFeatureLayer>(CLSID_FeatureLayer);
    auto b = make<IFeatureLayer>(CLSID_FeatureLayer);
    outer->put_Name(bstr("outer"));
    inner->put_Name(bstr("inner"));
    a->put_Name(bstr("a"));
    b->put_Name(bstr("b"));
    EXPECT_EQ(S_OK, map->AddLayer(b));
    EXPECT_EQ(S_OK, map->AddLayer(TComInterface<ILayer>(outer.get())));
    EXPECT_EQ(S_OK, outer->Add(TComInterface<ILayer>(inner.get())));
    EXPECT_EQ(S_OK, inner->Add(a));
    EXPECT_EQ("b, outer+[inner+[a]]", layer_tree(map));

    // Each failing add below must leave the tree as it was, as the final check shows: no duplicate
    // in a map or a group, and no group inside itself or inside its own descendants.
    EXPECT_FAILED(map->AddLayer(b)) << "once in a map";
    EXPECT_FAILED(inner->Add(a)) << "once in a group";
    EXPECT_FAILED(inner->Add(TComInterface<ILayer>(outer.get()))) << "a group in itself";
    EXPECT_FAILED(outer->Add(TComInterface<ILayer>(outer.get())));
    EXPECT_EQ("b, outer+[inner+[a]]", layer_tree(map));
}

TEST(HostDocument, FramesOnThePageBringTheirMapsIntoTheDocument) {
    auto app = ko_host::open_document(sample_document());
    auto document = mx_document(app);
    TComInterface<IPageLayout> layout;
    document->get_PageLayout(&layout);
    // The sample's page starts with no frames.
    EXPECT_EQ(0u, frames(layout).size());

    auto map = make<IMap>(CLSID_Map);
    auto frame = make<IMapFrame>(CLSID_MapFrame);
    frame->putref_Map(map);
    auto envelope = make<IEnvelope>(CLSID_Envelope);
    envelope->PutCoords(1, 2, 6, 8);
    TComInterface<IElement> element(frame.get());
    element->put_Geometry(TComInterface<IGeometry>(envelope.get()));
    // Changing the envelope after put_Geometry must not move the frame. The frame keeps 1, 2, 6,
    // 8, as checked below.
    envelope->PutCoords(0, 0, 1, 1);
    TComInterface<IGraphicsContainer>(layout.get())->AddElement(element, 0);

    // Adding the frame brought its map in as map 1, after the sample's own map 0.
    ASSERT_EQ(2, map_count(document));
    EXPECT_TRUE(same(map_at(document, 1), map));
    auto on_page = frames(layout);
    ASSERT_EQ(1u, on_page.size());
    EXPECT_TRUE(same(on_page[0].map, map));
    EXPECT_EQ((std::vector<double>{1, 2, 6, 8}), on_page[0].box) << "the frame keeps a copy";

    // The active view is a map of the document or the page layout.
    EXPECT_EQ(S_OK, document->putref_ActiveView(TComInterface<IActiveView>(layout.get())));
    // A map that is in no frame of this document is refused as the active view, and the layout
    // stays active.
    auto stranger = make<IActiveView>(CLSID_Map);
    EXPECT_FAILED(document->putref_ActiveView(stranger));
    TComInterface<IActiveView> active;
    document->get_ActiveView(&active);
    EXPECT_TRUE(same(active, layout));
}

// A description read from a text with no base folder takes its paths from
// the current folder, a bare file name's included: its folder is the
// current one, not no folder at all.
TEST(HostDocument, ABareShapefileNameWithoutABaseFolderIsInTheCurrentFolder) {
    temp_folder dir;
    // Copies the five files of the "physl" shapefile into the temporary folder, which then becomes
    // the current folder.
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg", ".prj"})
        std::filesystem::copy_file(std::string(KO_SAMPLE_DIR) + "/area1/shape/physl" + ext,
                                   dir.file(std::string("physl") + ext));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    try {
        // An empty base folder with the bare name "physl.shp" must find the file in the current
        // folder. "doc.json" is only the name used in messages.
        auto app = ko_host::load_document(
            R"({"format": "ko-host-document", "version": 1, "maps": [{"layers": [
                {"type": "feature", "shapefile": "physl.shp"}]}]})",
            "", "doc.json");
        EXPECT_EQ("physl", layer_tree(focus_map(app)));
    } catch (const ko_host::document_error& e) {
        ADD_FAILURE() << e.what();
    }
    // The current folder is restored after the try, whether loading succeeded or reported an
    // error.
    std::filesystem::current_path(before);
}

TEST(HostDocument, TheDescriptionGivesFramesExtentsAndTheActiveView) {
    // Two maps. "focus_map": 1 picks "B", B has an extent and a hidden layer, the page has two
    // frames, and "active_view": "page_layout" names the layout instead of a map index.
    std::string description = R"({"format": "ko-host-document", "version": 1, "focus_map": 1,
        "maps": [{"name": "A", "layers": []},
                 {"name": "B", "extent": [1, 2, 3, 4],
                  "layers": [{"type": "feature", "shapefile": "area1/shape/physl.shp",
                              "visible": false}]}],
        "page_layout": {"frames": [{"map": 1, "envelope": [0, 0, 5, 5]},
                                   {"map": 0, "envelope": [5, 5, 10, 12]}]},
        "active_view": "page_layout"})";
    auto app = ko_host::load_document(description, KO_SAMPLE_DIR);
    auto document = mx_document(app);
    EXPECT_EQ("B", map_name(focus_map(app)));
    EXPECT_EQ("physl", layer_tree(focus_map(app))) << "named after the file";
    VARIANT_BOOL visible = VARIANT_TRUE;
    layer_at(focus_map(app), 0)->get_Visible(&visible);
    EXPECT_EQ(VARIANT_FALSE, visible);
    TComInterface<IEnvelope> extent;
    TComInterface<IActiveView>(focus_map(app).get())->get_Extent(&extent);
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), coords(extent));

    TComInterface<IPageLayout> layout;
    document->get_PageLayout(&layout);
    auto on_page = frames(layout);
    ASSERT_EQ(2u, on_page.size());
    EXPECT_TRUE(same(on_page[0].map, map_at(document, 1)));
    // Frames keep their order in the description: frame 1 is map 0's, with the envelope 5, 5, 10,
    // 12.
    EXPECT_EQ((std::vector<double>{5, 5, 10, 12}), on_page[1].box);
    TComInterface<IActiveView> active;
    document->get_ActiveView(&active);
    EXPECT_TRUE(same(active, layout));
    // Both frames show maps already in the document, so the document still holds two maps.
    EXPECT_EQ(2, map_count(document)) << "frames of the document's maps add none";
}

TEST(HostDocument, AMapsFullExtentCoversItsDataAndItsExtentIsACopy) {
    auto app = ko_host::open_document(sample_document());
    TComInterface<IActiveView> view(focus_map(app).get());
    TComInterface<IEnvelope> full;
    view->get_FullExtent(&full);
    auto box = coords(full);
    ASSERT_EQ(4u, box.size());
    // The sample's data lies roughly between 420000, 6150000 and 430000, 6158000. A tolerance of
    // 1000 on each side keeps the check independent of the exact bounds.
    EXPECT_NEAR(420000, box[0], 1000);
    EXPECT_NEAR(6150000, box[1], 1000);
    EXPECT_NEAR(430000, box[2], 1000);
    EXPECT_NEAR(6158000, box[3], 1000);
    TComInterface<IEnvelope> extent;
    view->get_Extent(&extent);
    EXPECT_EQ(box, coords(extent)) << "the full extent until one is set";

    // put_Extent stores a copy: the later PutCoords on the same envelope must not reach the view,
    // which keeps 0, 0, 1, 1.
    extent->PutCoords(0, 0, 1, 1);
    view->put_Extent(extent);
    extent->PutCoords(5, 5, 6, 6);
    TComInterface<IEnvelope> again;
    view->get_Extent(&again);
    EXPECT_EQ((std::vector<double>{0, 0, 1, 1}), coords(again));
    // A map with no layers has an empty full extent.
    TComInterface<IMap> empty = make<IMap>(CLSID_Map);
    TComInterface<IActiveView>(empty.get())->get_FullExtent(&again);
    VARIANT_BOOL is_empty = VARIANT_FALSE;
    again->get_IsEmpty(&is_empty);
    EXPECT_EQ(VARIANT_TRUE, is_empty);
}

TEST(HostDocument, TheApplicationIsTheHookOfACommand) {
    auto app = ko_host::open_document(sample_document());
    // The application passed to a command as a plain IDispatch must give back the same object
    // through IApplication and IMxApplication.
    IDispatch* hook = app;
    TComInterface<IApplication> again(hook);
    EXPECT_EQ(app.get(), again.get());
    TComInterface<IMxApplication> mx(hook);
    EXPECT_TRUE(same(mx, app));
    UINT count = 1;
    // The count starts at 1 so that the call must really write 0: no type information is offered.
    EXPECT_EQ(S_OK, hook->GetTypeInfoCount(&count));
    EXPECT_EQ(0u, count);
    TComInterface<IDocument> document;
    app->get_Document(&document);
    TComInterface<IMxDocument> mx_doc(document.get());
    EXPECT_TRUE(mx_doc.IsBound());
}

TEST(HostDocument, ADescriptionThatCannotBeReadIsNamedWithItsProblem) {
    // Each case must fail with a message that starts with the name given to load_document,
    // "doc.json: ", and holds the text of its problem. Most texts also name the place in the
    // description, such as "maps[0].layers[0]".
    const std::string head = R"({"format": "ko-host-document", "version": 1, )";
    const std::string one_layer = R"("maps": [{"name": "M", "layers": [)";
    struct {
        std::string description;
        const char* message;
    } cases[] = {
        {"{\"format\": ", "not a JSON text"},
        {"[1, 2]", "the description: an object is needed"},
        {R"({"format": "other", "version": 1, "maps": []})", "format must be"},
        {R"({"format": "ko-host-document", "version": 2, "maps": []})", "version 1 is read"},
        {head + R"("maps": []})", "maps: a list of at least one map"},
        {head + R"("focus_map": 2, "maps": [{"name": "M"}]})", "focus_map: no map 2"},
        {head + R"("maps": [{"name": 7}]})", "maps[0]: \"name\" must be a text"},
        {head + one_layer + R"({"type": "raster"}]}]})",
         "maps[0].layers[0]: \"type\" must be \"feature\" or \"group\""},
        {head + one_layer + R"({"type": "feature"}]}]})", "\"shapefile\" must name a .shp file"},
        {head + one_layer + R"({"type": "feature", "shapefile": "area1/shape/none.shp"}]}]})",
         "maps[0].layers[0]: the shapefile "},
        {head + one_layer + R"({"type": "feature", "shapefile": "area1/shape/physl.dbf"}]}]})",
         "is not a .shp file"},
        {head + one_layer +
             R"({"type": "group", "layers": [{"type": "feature",
                 "shapefile": "area1/shape/physl.shp", "visible": "yes"}]}]}]})",
         "maps[0].layers[0].layers[0]: \"visible\" must be true or false"},
        {head + R"("maps": [{"spatial_reference": "area1/none.prj"}]})",
         "maps[0].spatial_reference: the file "},
        {head + R"("maps": [{"spatial_reference": {"wkt": "nonsense"}}]})",
         "holds no readable coordinate system"},
        {head + R"("maps": [{"extent": [1, 2, 3]}]})", "maps[0].extent: an envelope is a list"},
        {head + R"("maps": [{}], "page_layout": {"frames": [{"map": 1, "envelope": [0,0,1,1]}]}})",
         "page_layout.frames[0]: no map 1"},
        {head + R"("maps": [{}], "page_layout": {"frames": [{"map": 0}]}})",
         "page_layout.frames[0]: \"envelope\" is missing"},
        {head + R"("maps": [{}], "active_view": "layout"})", "active_view: a map index"},
        {head + one_layer + R"({"type": "feature", "shapefile": "area1/shape/physl.shp",
             "renderer": {"type": "simple", "symbol": {"type": "line", "rop2": 100}}}]}]})",
         "a raster operation lies in 1 to 16"},
        {head + one_layer + R"({"type": "feature", "shapefile": "area1/shape/physl.shp",
             "renderer": {"type": "simple", "symbol": {"type": "fill", "style": 9}}}]}]})",
         "a fill style lies in 0 to 1"},
        {head + one_layer + R"({"type": "feature", "shapefile": "area1/shape/physl.shp",
             "renderer": {"type": "simple", "symbol": {"type": "line", "rop2": 4294967303}}}]}]})",
         "\"rop2\" is out of range"},
    };
    for (const auto& c : cases) {
        try {
            ko_host::load_document(c.description, KO_SAMPLE_DIR, "doc.json");
            ADD_FAILURE() << "no error for " << c.description;
        } catch (const ko_host::document_error& e) {
            std::string message = e.what();
            EXPECT_EQ(0u, message.find("doc.json: ")) << message;
            EXPECT_NE(std::string::npos, message.find(c.message)) << message;
        }
    }
    // A description file that does not exist also raises document_error.
    EXPECT_THROW(ko_host::open_document(std::string(KO_SAMPLE_DIR) + "/none.json"),
                 ko_host::document_error);
}

// A key that no place takes would be read without a word and dropped by the
// next save over the description; a misspelt one with it. Each place
// refuses it, naming the place and the keys it takes, a key of another
// place among them.
TEST(HostDocument, AKeyThePlaceDoesNotTakeIsRefusedNamingThePlaceAndItsKeys) {
    const std::string head = R"({"format": "ko-host-document", "version": 1, )";
    const std::string maps = head + R"("maps": [{"layers": [)";
    // Wraps a renderer's text into a description with one feature layer on physl.shp, so each case
    // below shows only the renderer.
    const auto with_renderer = [&](const std::string& renderer) {
        return maps + R"({"type": "feature", "shapefile": "area1/shape/physl.shp", "renderer": )" +
               renderer + "}]}]}";
    };
    const std::string line = R"({"type": "line", "color": 255})";
    const struct {
        std::string description;
        std::string message;
    } cases[] = {
        {head + R"("comment": "mine", "maps": [{}]})",
         R"(the description: the key "comment" is not taken; the description takes "format", )"
         R"("version", "focus_map", "maps", "page_layout", "active_view")"},
        {head + R"("maps": [{"Name": "M"}]})",
         R"(maps[0]: the key "Name" is not taken; a map takes "name", "spatial_reference", )"
         R"("extent", "layers")"},
        {head + R"("maps": [{"spatial_reference": {"wkt": "", "epsg": 4326}}]})",
         R"(maps[0].spatial_reference: the key "epsg" is not taken; a spatial reference takes )"
         R"("wkt")"},
        {maps + R"({"type": "feature", "shapefile": "area1/shape/physl.shp", "comment": ""}]}]})",
         R"(maps[0].layers[0]: the key "comment" is not taken; a feature layer takes "type", )"
         R"("name", "shapefile", "display_field", "visible", "renderer", "labels", )"
         R"("display_annotation")"},
        {maps + R"({"type": "group", "layers": [{"type": "group", "shapefile": null}]}]}]})",
         R"(maps[0].layers[0].layers[0]: the key "shapefile" is not taken; a group layer takes )"
         R"("type", "name", "visible", "expanded", "layers")"},
        {with_renderer(R"({"type": "simple", "symbol": null, "values": []})"),
         R"(maps[0].layers[0].renderer: the key "values" is not taken; a simple renderer takes )"
         R"("type", "label", "symbol")"},
        {with_renderer(R"({"type": "unique_value", "symbol": null})"),
         R"(maps[0].layers[0].renderer: the key "symbol" is not taken; a unique value renderer )"
         R"(takes "type", "fields", "use_default_symbol", "default_symbol", "default_label", )"
         R"("field_delimiter", "values")"},
        {with_renderer(R"({"type": "unique_value", "values": [{"value": "1", "symbol": )" + line +
                       R"(, "color": 255}]})"),
         R"(maps[0].layers[0].renderer.values[0]: the key "color" is not taken; a unique value )"
         R"(takes "value", "label", "heading", "symbol")"},
        {with_renderer(R"({"type": "simple", "symbol": {"type": "line", "size": 3}})"),
         R"(maps[0].layers[0].renderer.symbol: the key "size" is not taken; a line symbol )"
         R"(takes "type", "color", "null_color", "width", "style", "rop2")"},
        {with_renderer(R"({"type": "simple", "symbol": {"type": "marker", "width": 3}})"),
         R"(maps[0].layers[0].renderer.symbol: the key "width" is not taken; a marker symbol )"
         R"(takes "type", "color", "null_color", "size", "outline", "outline_color", )"
         R"("outline_null_color", "outline_size", "style", "rop2")"},
        {with_renderer(R"({"type": "unique_value", "default_symbol": {"type": "fill", )"
                       R"("outline_color": 0}})"),
         R"(maps[0].layers[0].renderer.default_symbol: the key "outline_color" is not taken; )"
         R"(a fill symbol takes "type", "color", "null_color", "style", "outline", "rop2")"},
        {with_renderer(R"({"type": "simple", "symbol": {"type": "fill", "outline": )"
                       R"({"type": "line", "rop2": 13}}})"),
         R"(maps[0].layers[0].renderer.symbol.outline: the key "rop2" is not taken; an outline )"
         R"(takes "type", "color", "null_color", "width", "style")"},
        {maps + R"({"type": "feature", "shapefile": "area1/shape/physl.shp", )"
                R"("labels": [{"class": "Default", "expresion": "[Z]"}]}]}]})",
         R"(maps[0].layers[0].labels[0]: the key "expresion" is not taken; a label class takes )"
         R"("class", "expression", "point_placement_on_top", "generate_unplaced_labels")"},
        {head + R"("maps": [{}], "page_layout": {"frame": []}})",
         R"(page_layout: the key "frame" is not taken; the page layout takes "frames")"},
        {head + R"("maps": [{}], "page_layout": {"frames": [{"envelope": [0, 0, 1, 1], )"
                R"("extent": [0, 0, 1, 1]}]}})",
         R"(page_layout.frames[0]: the key "extent" is not taken; a map frame takes "map", )"
         R"("envelope")"},
        // The key is shown on one line, its control characters escaped.
        {head + R"("maps": [{"na\u009bme\n": "M"}]})",
         R"(maps[0]: the key "na\u009Bme\u000A" is not taken; a map takes "name", )"
         R"("spatial_reference", "extent", "layers")"},
    };
    for (const auto& c : cases) {
        try {
            ko_host::load_document(c.description, KO_SAMPLE_DIR, "doc.json");
            ADD_FAILURE() << "no error for " << c.description;
        } catch (const ko_host::document_error& e) {
            EXPECT_EQ("doc.json: " + c.message, e.what());
        }
    }
}

// JSON carries "\u0000" and the other control characters into a path; the
// file system would cut the name at a NUL and open another file than the one
// named (here one that exists), so each is refused with the file, the place
// and the character.
TEST(HostDocument, APathWithAControlCharacterIsRefusedNamingFilePlaceAndCharacter) {
    const std::string head = R"({"format": "ko-host-document", "version": 1, "maps": [)";
    const std::string layer = R"({"type": "feature", "shapefile": )";
    const struct {
        std::string description;
        std::string message;
    } cases[] = {
        {head + R"({"layers": [)" + layer + R"("area1/shape/physl.shp\u0000.shp"}]}]})",
         R"(doc.json: maps[0].layers[0].shapefile: the path "area1/shape/physl.shp\u0000.shp" )"
         R"(has the control character \u0000 at byte 22)"},
        {head + R"({}, {"layers": [{"type": "group", "layers": [)" + layer +
             R"("area1/shape/\nphysl.shp"}]}]}]})",
         R"(doc.json: maps[1].layers[0].layers[0].shapefile: )"
         R"(the path "area1/shape/\u000Aphysl.shp" has the control character \u000A at byte 13)"},
        {head + R"({"layers": [)" + layer + R"("area1\u007f/shape/physl.shp"}]}]})",
         R"(doc.json: maps[0].layers[0].shapefile: the path "area1\u007F/shape/physl.shp" )"
         R"(has the control character \u007F at byte 6)"},
        {head + R"({"spatial_reference": "area1/shape/sectl.prj\u0000.txt"}]})",
         R"(doc.json: maps[0].spatial_reference: the path "area1/shape/sectl.prj\u0000.txt" )"
         R"(has the control character \u0000 at byte 22)"},
        {head + R"({"spatial_reference": "\u001b[31marea1/shape/sectl.prj"}]})",
         R"(doc.json: maps[0].spatial_reference: the path "\u001B[31marea1/shape/sectl.prj" )"
         R"(has the control character \u001B at byte 1)"},
        // C1, the terminal's CSI among them, two bytes in UTF-8: refused
        // as C0 is, and shown escaped, not as the byte a terminal obeys.
        {head + R"({"spatial_reference": "\u009b31marea1/shape/sectl.prj"}]})",
         R"(doc.json: maps[0].spatial_reference: the path "\u009B31marea1/shape/sectl.prj" )"
         R"(has the control character \u009B at byte 1)"},
        {head + R"({"layers": [)" + layer + R"("área1/shape/physl\u0085.shp"}]}]})",
         R"(doc.json: maps[0].layers[0].shapefile: the path "área1/shape/physl\u0085.shp" )"
         R"(has the control character \u0085 at byte 19)"},
    };
    for (const auto& c : cases) {
        try {
            ko_host::load_document(c.description, KO_SAMPLE_DIR, "doc.json");
            ADD_FAILURE() << "no error for " << c.description;
        } catch (const ko_host::document_error& e) {
            EXPECT_EQ(c.message, e.what());
        }
    }
}

// Groups are read by recursion and JSON nesting costs memory: both are
// bounded, so that a description cannot exhaust the stack.
TEST(HostDocument, NestingBeyondItsBoundIsRefused) {
    // Builds depth groups, each nested in the previous one's "layers". Each group adds an object
    // and an array to the JSON depth, so 200 groups stay under 1000 levels, while 30000 groups
    // give 60000.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += R"({"type": "group", "layers": [)";
        for (int i = 0; i < depth; ++i)
            text += "]}";
        return text;
    };
    const std::string head =
        R"({"format": "ko-host-document", "version": 1, "maps": [{"layers": [)";
    // Exactly 200 nested groups still load; the first case shows that one more is refused.
    EXPECT_NO_THROW(ko_host::load_document(head + nested(200) + "]}]}", KO_SAMPLE_DIR, "doc.json"));
    const struct {
        std::string description;
        const char* message;
    } cases[] = {
        {head + nested(201) + "]}]}", "].layers[0]: groups nested deeper than 200 levels"},
        {head + nested(30000) + "]}]}", "doc.json: not a JSON text: nested deeper than 1000"},
        {std::string(100000, '[') + std::string(100000, ']'),
         "doc.json: not a JSON text: nested deeper than 1000 levels"},
    };
    for (const auto& c : cases) {
        try {
            ko_host::load_document(c.description, KO_SAMPLE_DIR, "doc.json");
            ADD_FAILURE() << "no error for " << c.description.substr(0, 80);
        } catch (const ko_host::document_error& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.message))
                << std::string(e.what()).substr(0, 200);
        }
    }
}

TEST(HostDocument, AShapefileThatDoesNotOpenIsNamedWithTheHostsReason) {
    temp_folder dir;
    std::filesystem::copy_file(sample_document(), dir.file("document.json"));
    // The folder copies the sample's layout, but "sectl.shp" holds text that is not a shapefile
    // and no "sectl.shx" is there.
    std::filesystem::create_directories(dir.file("area1/shape"));
    std::filesystem::copy_file(std::string(KO_SAMPLE_DIR) + "/area1/shape/sectl.prj",
                               dir.file("area1/shape/sectl.prj"));
    {
        std::ofstream junk(dir.file("area1/shape/sectl.shp"));
        junk << "not a shapefile";
    }
    try {
        ko_host::open_document(dir.file("document.json"));
        ADD_FAILURE() << "a broken shapefile opened";
    } catch (const ko_host::document_error& e) {
        std::string message = e.what();
        // The host's reason names the file; the message says it once.
        const std::string shapefile = dir.file("area1/shape/sectl.shp");
        // The expected message names the document, the place, and the shapefile once, then ends
        // with the host's reason, which names the missing .shx file.
        EXPECT_EQ(dir.file("document.json") + ": maps[0].layers[0]: cannot open the shapefile " +
                      shapefile + ": the file " + dir.file("area1/shape/sectl.shx") +
                      " does not exist",
                  message);
    }
}
