// The document and map holders: new maps in frames on the page layout, the
// active view, map names and group layers.
#include "arcgis/arcgis_ptr_map.h"
#include "arcgis/arcgis_ptr_mx_doc.h"
#include "arcgis/arcgis_text.h"
#include "arcgis_test_support.h"
#include "esri_com/esriarcmapui_tlb.h"

using namespace Esriarcmapui_tlb;
using namespace Esricarto_tlb;
using namespace Esriframework_tlb;
using namespace Esrigeometry_tlb;
using namespace arcgis_test;

namespace {

// A document of one empty map, shown in the layout view.
TComInterface<IApplication> layout_view_document() {
    return ko_host::load_document(R"({"format": "ko-host-document", "version": 1,
        "maps": [{"name": "Layers"}], "active_view": "page_layout"})",
                                  "/");
}

TComInterface<IMxDocument> document_of(IApplication* app) {
    TComInterface<IDocument> document;
    app->get_Document(&document);
    return TComInterface<IMxDocument>(document.get());
}

// Returns the IUnknown pointer of the object behind p. COM gives every interface of one object the
// same IUnknown, so comparing these pointers tells whether two interfaces reach the same object.
// The reference is released at once, which leaves the count unchanged. The pointer therefore stays
// valid only while other references keep the object alive, and p must be bound.
IUnknown* identity(IUnknown* p) {
    IUnknown* unknown = nullptr;
    p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    unknown->Release();
    return unknown;
}

// One element of the page layout: the identity of its map, and the envelope of its geometry as
// XMin, YMin, XMax, YMax.
struct frame {
    IUnknown* map;
    double box[4];
};

// Lists the layout's elements in the graphics container's order and treats each one as a map
// frame.
std::vector<frame> page_frames(IMxDocument* document) {
    TComInterface<IPageLayout> layout;
    document->get_PageLayout(&layout);
    TComInterface<IGraphicsContainer> graphics(layout.get());
    std::vector<frame> result;
    TComInterface<IElement> element;
    // Reset puts the enumeration at the first element, so Next walks the whole container.
    graphics->Reset();
    while (graphics->Next(&element) == S_OK) {
        frame f{};
        TComInterface<IMap> map;
        TComInterface<IMapFrame>(element.get())->get_Map(&map);
        f.map = identity(map);
        TComInterface<IGeometry> geometry;
        element->get_Geometry(&geometry);
        TComInterface<IEnvelope>(geometry.get())
            ->QueryCoords(&f.box[0], &f.box[1], &f.box[2], &f.box[3]);
        result.push_back(f);
    }
    return result;
}

} // namespace

TEST(ArcgisDocument, EachNewMapHasItsOwnFrameOnThePage) {
    auto app = layout_view_document();
    auto document = document_of(app);
    Tko_arcgis_ptr_mx_doc holder;
    holder.set_interface(document);
    TComInterface<IMap> first = holder.create_map();
    TComInterface<IMap> second = holder.create_map();
    ASSERT_TRUE(first.IsBound());
    ASSERT_TRUE(second.IsBound());
    EXPECT_NE(identity(first), identity(second));

    // The two frames come back in the order the maps were created, and each covers the same box
    // from (0, 0) to (5, 5).
    auto on_page = page_frames(document);
    ASSERT_EQ(2u, on_page.size());
    EXPECT_EQ(identity(first), on_page[0].map);
    EXPECT_EQ(identity(second), on_page[1].map);
    for (const frame& f : on_page)
        EXPECT_EQ((std::vector<double>{0, 0, 5, 5}), std::vector<double>(f.box, f.box + 4));
    // The loaded document already holds one map ("Layers"), so two created maps give 1 + 2 = 3.
    EXPECT_EQ(3, map_count(document)) << "both new maps belong to the document";

    // A new map has an empty name and no layers.
    BSTR name = nullptr;
    first->get_Name(&name);
    EXPECT_EQ("", host_string_text(name));
    LONG layers = -1;
    first->get_LayerCount(&layers);
    EXPECT_EQ(0, layers);
}

TEST(ArcgisDocument, TheActivatedMapIsTheActiveViewShowingItsFullExtent) {
    auto app = layout_view_document();
    auto document = document_of(app);
    Tko_arcgis_ptr_mx_doc holder;
    holder.set_interface(document);
    TComInterface<IMap> map = holder.create_map();
    TComInterface<IActiveView> view(map.get());
    TComInterface<IEnvelope> full = create_host_object<IEnvelope>(CLSID_Envelope);
    full->PutCoords(1, 2, 3, 4);
    view->put_FullExtent(full);
    // The contents-update count is taken here so that the checks below compare increments rather
    // than totals.
    int updates = ko_host::contents_updates(app);

    // Activating makes the map both the active view and the focus map. It also sets the map's
    // extent to the full extent (1, 2)-(3, 4) put above, and refreshes the contents once.
    holder.activate_map(map);
    TComInterface<IActiveView> active;
    document->get_ActiveView(&active);
    EXPECT_EQ(identity(map), identity(active)) << "the new map, not the page layout";
    TComInterface<IEnvelope> extent;
    view->get_Extent(&extent);
    double box[4] = {};
    extent->QueryCoords(&box[0], &box[1], &box[2], &box[3]);
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), std::vector<double>(box, box + 4));
    EXPECT_EQ(updates + 1, ko_host::contents_updates(app));
    TComInterface<IMap> focus;
    document->get_FocusMap(&focus);
    EXPECT_EQ(identity(map), identity(focus));

    // Without a map the view stays; the contents are refreshed all the same.
    holder.activate_map(nullptr);
    document->get_ActiveView(&active);
    EXPECT_EQ(identity(map), identity(active));
    EXPECT_EQ(updates + 2, ko_host::contents_updates(app));
}

TEST(ArcgisDocument, HoldersWithoutDocumentOrMapDoNothing) {
    Tko_arcgis_ptr_mx_doc no_document;
    EXPECT_FALSE(no_document.create_map().IsBound());
    no_document.activate_map(nullptr);
    auto app = layout_view_document();
    // The application is loaded after the holder was made and never reaches it. Its
    // contents-update count must therefore stay 0 after an activation made with no document.
    no_document.activate_map(create_host_object<IMap>(CLSID_Map));
    EXPECT_EQ(0, ko_host::contents_updates(app));

    // A map holder with no map still takes a name without failing.
    Tko_arcgis_ptr_map no_map;
    no_map.set_name("Профиль");
    TComInterface<IGroupLayer> group = no_map.add_group_layer();
    EXPECT_TRUE(group.IsBound()) << "made, but added nowhere";
}

TEST(ArcgisDocument, TheMapHolderNamesTheMapAndAddsEmptyGroups) {
    TComInterface<IMap> map = create_host_object<IMap>(CLSID_Map);
    TComInterface<ILayer> existing = create_host_object<ILayer>(CLSID_FeatureLayer);
    map->AddLayer(existing);
    Tko_arcgis_ptr_map holder;
    holder.set_interface(map);
    holder.set_name("Профиль");
    BSTR name = nullptr;
    map->get_Name(&name);
    // The name comes back as UTF-16, so the Cyrillic text is compared character for character.
    EXPECT_EQ(u"Профиль", std::u16string(name));
    // The BSTR from get_Name is the caller's to free; the variable is reused below for the group's
    // name.
    SysFreeString(name);

    TComInterface<IGroupLayer> group = holder.add_group_layer();
    LONG count = 0;
    map->get_LayerCount(&count);
    ASSERT_EQ(2, count);
    TComInterface<ILayer> last;
    // Index 1 is the position after the one feature layer that was added before the holder took
    // the map.
    map->get_Layer(1, &last);
    EXPECT_EQ(identity(group), identity(last)) << "added after the map's layers";
    TComInterface<ICompositeLayer>(group.get())->get_Count(&count);
    // The new group holds no layers and, as checked below, has an empty name.
    EXPECT_EQ(0, count);
    group->get_Name(&name);
    EXPECT_EQ("", host_string_text(name));
}
