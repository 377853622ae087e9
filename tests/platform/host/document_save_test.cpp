// Documents saved as descriptions and opened again, and the host application
// on the command line.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

#include "document_test_support.h"

using namespace Esriarcmapui_tlb;
using namespace Esricarto_tlb;
using namespace Esridisplay_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using namespace host_test;
using json = nlohmann::json;

namespace {

// Loads a one-map description whose single feature layer names the given shapefile relative to
// KO_SAMPLE_DIR. It returns the first layer of that map's focus map. Only the layer is handed
// back, so built_document can add it into groups of its own map.
TComInterface<IGeoFeatureLayer> sample_layer(const char* file) {
    auto app = ko_host::load_document(
        std::string(R"({"format": "ko-host-document", "version": 1, "maps": [{"layers": [)"
                    R"({"type": "feature", "shapefile": ")") +
            file + R"("}]}]})",
        KO_SAMPLE_DIR);
    return TComInterface<IGeoFeatureLayer>(layer_at(focus_map(app), 0).get());
}

// Builds a simple line symbol from an RGB value and a width, returned as ISymbol so it can be
// passed to AddValue. The description test later reads 0x0000FF and width 2 back from the value
// "10".
TComInterface<ISymbol> line_symbol(LONG color, double width) {
    auto line = make<ILineSymbol>(CLSID_SimpleLineSymbol);
    auto c = make<IColor>(CLSID_RgbColor);
    c->put_RGB(color);
    line->put_Color(c);
    line->put_Width(width);
    return TComInterface<ISymbol>(line.get());
}

// The sample with a second map "Профиль" in a frame on the page: a group
// with a collapsed, hidden group of two layers and a layer drawn by values,
// the map made the active view.
TComInterface<Esriframework_tlb::IApplication> built_document() {
    auto app = ko_host::open_document(sample_document());
    auto document = mx_document(app);
    auto map = make<IMap>(CLSID_Map);
    map->put_Name(bstr("Профиль"));
    // The map has no place in the document until a frame holding it is added to the page layout.
    // That makes it map 1, which is why the description test expects a frame {"map": 1,
    // "envelope": [0, 0, 5, 5]}.
    auto frame = make<IMapFrame>(CLSID_MapFrame);
    frame->putref_Map(map);
    auto box = make<IEnvelope>(CLSID_Envelope);
    box->PutCoords(0, 0, 5, 5);
    TComInterface<IElement> element(frame.get());
    element->put_Geometry(TComInterface<IGeometry>(box.get()));
    TComInterface<IPageLayout> layout;
    document->get_PageLayout(&layout);
    TComInterface<IGraphicsContainer>(layout.get())->AddElement(element, 0);

    auto outer = make<IGroupLayer>(CLSID_GroupLayer);
    outer->put_Name(bstr("Рельеф"));
    auto axes = make<IGroupLayer>(CLSID_GroupLayer);
    axes->put_Name(bstr("Оси координат"));
    // Collapsed and hidden, so the description shows "expanded": false and "visible": false for
    // this group, while the outer group stays expanded.
    axes->put_Expanded(VARIANT_FALSE);
    axes->put_Visible(VARIANT_FALSE);
    auto lines = sample_layer("area1/shape/gravl.shp");
    auto labels = sample_layer("area1/shape/magnl.shp");
    // A marker with a null colour as the simple renderer's symbol; the description must carry
    // "null_color": true and "type": "marker" for it.
    auto marker = make<ISimpleMarkerSymbol>(CLSID_SimpleMarkerSymbol);
    auto none = make<IColor>(CLSID_RgbColor);
    none->put_NullColor(VARIANT_TRUE);
    marker->put_Color(none);
    auto simple = make<ISimpleRenderer>(CLSID_SimpleRenderer);
    simple->putref_Symbol(TComInterface<ISymbol>(marker.get()));
    labels->putref_Renderer(TComInterface<IFeatureRenderer>(simple.get()));
    // The first annotation class of the layer gets the expression "[Z]" and point placement on
    // top. Both are read back as labels[0] in the description.
    TComInterface<IAnnotateLayerPropertiesCollection> classes;
    labels->get_AnnotationProperties(&classes);
    TComInterface<IAnnotateLayerProperties> first;
    TComInterface<IAnnotateLayerPropertiesCollection2>(classes.get())->get_Properties(0, &first);
    TComInterface<ILabelEngineLayerProperties> engine(first.get());
    engine->put_Expression(bstr("[Z]"));
    TComInterface<IBasicOverposterLayerProperties> placement;
    engine->get_BasicOverposterLayerProperties(&placement);
    placement->put_PointPlacementOnTop(VARIANT_TRUE);
    labels->put_DisplayAnnotation(VARIANT_TRUE);

    auto relief = sample_layer("area1/shape/physl.shp");
    // The name is set by hand. A layer loaded from a description is otherwise named after its file
    // without the extension ("physl").
    relief->put_Name(bstr("physl.shp"));
    relief->put_Visible(VARIANT_FALSE);
    auto unique = make<IUniqueValueRenderer>(CLSID_UniqueValueRenderer);
    unique->put_FieldCount(1);
    unique->put_Field(0, bstr("ABS"));
    // With no default symbol, only the two values added below have symbols. The description
    // records "use_default_symbol": false.
    unique->put_UseDefaultSymbol(VARIANT_FALSE);
    unique->AddValue(bstr("10"), bstr("ABS"), line_symbol(0x0000FF, 2));
    // Only "10" gets a label of its own. "20" is left without one, and the description test
    // expects its label to be the value itself.
    unique->put_Label(bstr("10"), bstr("Линия рельефа"));
    unique->AddValue(bstr("20"), bstr("ABS"), line_symbol(0xFF0000, 1));
    relief->putref_Renderer(TComInterface<IFeatureRenderer>(unique.get()));

    axes->Add(lines);
    axes->Add(labels);
    outer->Add(TComInterface<ILayer>(axes.get()));
    outer->Add(relief);
    map->AddLayer(TComInterface<ILayer>(outer.get()));
    // Making the new map the active view also makes it the focus map: the description test expects
    // both "focus_map" and "active_view" to be 1.
    document->putref_ActiveView(TComInterface<IActiveView>(map.get()));
    return app;
}

} // namespace

// Saves, then checks three things. The file equals document_json with the save's folder as base,
// so paths are relative to where the description lies. Reopening gives the same text and layer
// tree. No "<path>.saving" file stays behind.
TEST(HostDocumentSave, ASavedDocumentOpensAgainWithTheSameStructure) {
    temp_folder dir;
    auto app = built_document();
    std::string path = dir.file("saved.json");
    ko_host::save_document(app, path);
    std::string saved = read_file(path);
    EXPECT_EQ(ko_host::document_json(app, dir.path()), saved);

    auto again = ko_host::open_document(path);
    EXPECT_EQ(saved, ko_host::document_json(again, dir.path()));
    EXPECT_EQ(layer_tree(focus_map(app)), layer_tree(focus_map(again)));
    EXPECT_FALSE(std::filesystem::exists(path + ".saving"));
}

// The new file a save goes through is the save's own: a file or a link of
// its name that the user has there stays as it is.
TEST(HostDocumentSave, AFileNamedLikeTheNewFileIsLeftAsItIs) {
    temp_folder dir;
    auto app = built_document();
    // Prepares a user's file "mine", a regular file named like the save's new file for
    // "file.json", and a link named like it for "link.json" that points at "mine". None of the
    // three may be written through or removed by the saves.
    std::ofstream(dir.file("mine")) << "mine";
    std::ofstream(dir.file("file.json.saving")) << "mine too";
    std::filesystem::create_symlink(dir.file("mine"), dir.file("link.json.saving"));
    for (const char* name : {"file.json", "link.json"}) {
        const std::string path = dir.file(name);
        ko_host::save_document(app, path);
        // symlink_status does not follow a link, so the saved path must be a regular file itself,
        // not a link to one.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)))
            << name;
        EXPECT_EQ(ko_host::document_json(app, dir.path()), read_file(path)) << name;
    }
    EXPECT_EQ("mine", read_file(dir.file("mine")));
    EXPECT_EQ("mine too", read_file(dir.file("file.json.saving")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.json.saving")));
    // Five entries: "mine", the two ".saving" names left as they were, and the two saved files.
    // Any leftover new file would raise the count.
    EXPECT_EQ(5, std::distance(std::filesystem::directory_iterator(dir.path()),
                               std::filesystem::directory_iterator()));
}

// A group other than the process's own that it may give a file: any for the
// super-user, else one of the user's other groups; none when there is none.
bool other_group(gid_t& group) {
    // The super-user may give a file any group, so any id other than the effective group will do.
    if (::geteuid() == 0) {
        group = ::getegid() + 4242;
        return true;
    }
    // The first getgroups call with size 0 returns the number of groups. A negative result becomes
    // 0. The second call fills the vector, and its result trims it to the groups actually
    // returned.
    std::vector<gid_t> groups(static_cast<size_t>(std::max(0, ::getgroups(0, nullptr))));
    groups.resize(static_cast<size_t>(std::max(0, ::getgroups(groups.size(), groups.data()))));
    for (gid_t g : groups)
        if (g != ::getegid()) {
            group = g;
            return true;
        }
    return false;
}

// A save replaces the description by a new file, which takes the mode and
// group of the one it replaces: a private description stays private. A new
// description takes the mode the umask leaves.
TEST(HostDocumentSave, ASaveKeepsTheModeAndGroupOfTheDescriptionItReplaces) {
    temp_folder dir;
    auto app = built_document();
    // Umask 022 makes the mode of a new file predictable: 0666 with 022 cleared is 0644, checked
    // below for "fresh.json".
    const mode_t umask_before = ::umask(022);
    // Each mode is set after a first save and must survive a second save, which replaces the file.
    for (mode_t mode : {0600, 0640, 0604}) {
        const std::string path = dir.file("saved.json");
        ko_host::save_document(app, path);
        ASSERT_EQ(0, ::chmod(path.c_str(), mode));
        ko_host::save_document(app, path);
        struct stat st {};
        ASSERT_EQ(0, ::stat(path.c_str(), &st));
        // Masking with 0777 keeps only the permission bits of st_mode, leaving out the file type.
        EXPECT_EQ(mode, st.st_mode & 0777) << std::oct << mode;
        EXPECT_EQ(ko_host::document_json(app, dir.path()), read_file(path));
        // Removed so that the next pass starts with a fresh file, not one still holding the
        // previous mode.
        std::filesystem::remove(path);
    }
    const std::string fresh = dir.file("fresh.json");
    ko_host::save_document(app, fresh);
    struct stat st {};
    ASSERT_EQ(0, ::stat(fresh.c_str(), &st));
    EXPECT_EQ(0644u, st.st_mode & 0777);
    ::umask(umask_before);

    gid_t group = 0;
    if (!other_group(group))
        return; // the user has no other group to give the file
    // A uid of -1 leaves the owner as it is and changes only the group.
    ASSERT_EQ(0, ::chown(fresh.c_str(), static_cast<uid_t>(-1), group));
    ko_host::save_document(app, fresh);
    ASSERT_EQ(0, ::stat(fresh.c_str(), &st));
    EXPECT_EQ(group, st.st_gid);
}

TEST(HostDocumentSave, TheDescriptionHoldsWhatWasBuilt) {
    // Written with KO_SAMPLE_DIR as base, so the sample's shapefiles appear as paths relative to
    // it, such as "area1/shape/sectl.shp".
    json top = json::parse(ko_host::document_json(built_document(), KO_SAMPLE_DIR));
    EXPECT_EQ(1, top["focus_map"]) << "the active map is the focus map";
    EXPECT_EQ(1, top["active_view"]);
    EXPECT_EQ(json::parse(R"([{"map": 1, "envelope": [0.0, 0.0, 5.0, 5.0]}])"),
              top["page_layout"]["frames"]);
    EXPECT_EQ("area1/shape/sectl.shp", top["maps"][0]["layers"][0]["shapefile"])
        << "relative inside the description's folder";

    const json& profile = top["maps"][1];
    EXPECT_EQ("Профиль", profile["name"]);
    // The map was made without a spatial reference, so the description holds null for it.
    EXPECT_TRUE(profile["spatial_reference"].is_null()) << "unknown";
    const json& outer = profile["layers"][0];
    EXPECT_EQ("group", outer["type"]);
    EXPECT_TRUE(outer["expanded"]);
    const json& axes = outer["layers"][0];
    EXPECT_EQ("Оси координат", axes["name"]);
    EXPECT_FALSE(axes["expanded"]);
    EXPECT_FALSE(axes["visible"]);
    // Index 1 of the collapsed group is the labelled layer; index 0 is "gravl.shp", added first.
    const json& labels = axes["layers"][1];
    EXPECT_TRUE(labels["renderer"]["symbol"]["null_color"]);
    EXPECT_EQ("marker", labels["renderer"]["symbol"]["type"]);
    EXPECT_EQ("[Z]", labels["labels"][0]["expression"]);
    EXPECT_TRUE(labels["labels"][0]["point_placement_on_top"]);
    EXPECT_TRUE(labels["display_annotation"]);

    const json& relief = outer["layers"][1];
    EXPECT_EQ("physl.shp", relief["name"]);
    EXPECT_FALSE(relief["visible"]);
    const json& renderer = relief["renderer"];
    EXPECT_EQ("unique_value", renderer["type"]);
    EXPECT_EQ(json::array({"ABS"}), renderer["fields"]);
    EXPECT_FALSE(renderer["use_default_symbol"]);
    ASSERT_EQ(2u, renderer["values"].size());
    EXPECT_EQ("10", renderer["values"][0]["value"]);
    EXPECT_EQ("Линия рельефа", renderer["values"][0]["label"]);
    EXPECT_EQ("ABS", renderer["values"][0]["heading"]);
    EXPECT_EQ(0x0000FF, renderer["values"][0]["symbol"]["color"]);
    EXPECT_EQ(2.0, renderer["values"][0]["symbol"]["width"]);
    // The value "20" was given no label, so its label is its value.
    EXPECT_EQ("20", renderer["values"][1]["label"]) << "a value is its own label";
}

TEST(HostDocumentSave, AWriteThatFailsLeavesNoFile) {
    temp_folder dir;
    auto app = ko_host::open_document(sample_document());
    // The folder "missing" does not exist, so the write must fail. The error must begin with the
    // path, and the temporary folder must stay empty, with no new file left in it.
    std::string path = dir.file("missing/saved.json");
    try {
        ko_host::save_document(app, path);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const ko_host::document_error& e) {
        EXPECT_EQ(0u, std::string(e.what()).find(path + ": the description cannot be written"))
            << e.what();
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(HostApplication, OpensADocumentPrintsItsOutlineAndSavesIt) {
    temp_folder dir;
    std::string saved = dir.file("out.json");
    // Paths are single-quoted for the shell, and "echo rc=$?" appends the exit status to the
    // captured output.
    std::string out = run("'" KO_HOST_EXE "' open '" + sample_document() + "' --save '" + saved +
                          "'; echo rc=$?");
    // The outline begins with map 0, its name and both of its roles, followed by its first layer
    // indented by two spaces. Nested groups are indented by two more spaces per level.
    EXPECT_EQ(0u, out.find("map 0 \"Слои\" (focus map) (active view)\n"
                           "  layer \"Линии разрезов\"\n"))
        << out;
    EXPECT_NE(std::string::npos, out.find("    group \"Полигоны\"\n      layer \"Стратиграфия\""));
    EXPECT_NE(std::string::npos, out.find("rc=0"));
    // The saved file must open to the same layer tree as the sample it came from.
    auto again = ko_host::open_document(saved);
    EXPECT_EQ(layer_tree(focus_map(ko_host::open_document(sample_document()))),
              layer_tree(focus_map(again)));

    const struct {
        std::string arguments;
        const char* status;
        const char* message;
    } cases[] = {
        {"", "rc=2", "usage: ko_host <command>"},
        {"show", "rc=2", "no command show"},
        // An argument is quoted with its control characters escaped.
        {"\"$(printf 'sh\\302\\233ow')\"", "rc=2", R"(no command sh\u009Bow)"},
        {"open a.json \"$(printf '\\033[31m')\"", "rc=2", R"(unexpected argument \u001B[31m)"},
        {"open", "rc=2", "no document given"},
        {"open a.json --save", "rc=2", "--save needs a file name"},
        {"open '" + dir.file("none.json") + "'", "rc=1", "does not open"}};
    for (const auto& c : cases) {
        std::string result =
            run("'" KO_HOST_EXE "' " + c.arguments + " 2>&1; echo rc=$?");
        EXPECT_NE(std::string::npos, result.find(c.status)) << c.arguments << ": " << result;
        EXPECT_NE(std::string::npos, result.find(c.message)) << c.arguments << ": " << result;
    }
}
