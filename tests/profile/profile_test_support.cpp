/*
 * Supplies what the profile tests share: tiny shapefiles written with shapelib, a scene that puts
 * them in a temporary folder and opens them as a host document described in JSON, readers for
 * outputs, and lookups over the host's COM objects. A shapefile is written by adding the .dbf
 * fields first, then flattening each feature's parts into one vertex list with part starts and
 * writing its values at the returned record number. read_shapefile and ogrinfo first ask the host
 * to flush the shapefiles it keeps open, so outputs of a still-open map are complete on disk. The
 * scene must have every layer added before open(), and open() must run before layer or feature
 * lookups.
 */
#include "profile_test_support.h"

#include <shapefil.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ko_host_standin.h"
#include "support/command.h"
#include "support/host_environment.h"

namespace profile_test {
namespace {

// Registered during static initialisation, so gtest takes ownership of the environment and sets it
// up before any test of this binary runs; the variable exists only to force the call.
const auto* environment = ::testing::AddGlobalTestEnvironment(new ko_test::host_environment);

// Values go in by column index, and only as many columns as both lists hold are written, so a
// short values list leaves later columns unwritten. "<null>" wins over any type. 'I' goes through
// atoi; every other non-text type goes through atof, so "7" in an 'N' field becomes 7.0.
void write_values(DBFHandle dbf, int record, const std::vector<field>& fields,
                  const std::vector<std::string>& values) {
    for (size_t i = 0; i < fields.size() && i < values.size(); ++i) {
        const int column = static_cast<int>(i);
        if (values[i] == "<null>")
            DBFWriteNULLAttribute(dbf, record, column);
        else if (fields[i].type == 'C')
            DBFWriteStringAttribute(dbf, record, column, values[i].c_str());
        else if (fields[i].type == 'I')
            DBFWriteIntegerAttribute(dbf, record, column, std::atoi(values[i].c_str()));
        else
            DBFWriteDoubleAttribute(dbf, record, column, std::atof(values[i].c_str()));
    }
}

// The order of fields sets the column indexes that write_values later uses. 'C' is 40 characters,
// 'I' 10 digits, 'W' 24 with 15 decimals, and any other type, 'N' included, 19 with 6 decimals.
void add_fields(DBFHandle dbf, const std::vector<field>& fields) {
    for (const field& f : fields) {
        if (f.type == 'C')
            DBFAddField(dbf, f.name.c_str(), FTString, 40, 0);
        else if (f.type == 'I')
            DBFAddField(dbf, f.name.c_str(), FTInteger, 10, 0);
        else if (f.type == 'W')
            DBFAddField(dbf, f.name.c_str(), FTDouble, 24, 15);
        else
            DBFAddField(dbf, f.name.c_str(), FTDouble, 19, 6);
    }
}

} // namespace

const std::vector<field> name_field = {{"NAME", 'C'}};
const std::vector<field> value_field = {{"ABS", 'N'}};

// The single coordinate list becomes the feature's only part, and the text becomes its only value.
feature line(const coords& xy, const std::string& value) {
    return feature{{xy}, {value}};
}

// Each pair is an x and a value. For example, {30, "980"} becomes the line (30, -5)-(30, 5) valued
// 980, which a section along y 0 crosses at x 30.
std::vector<feature> vertical_isolines(const std::vector<std::pair<double, std::string>>& at) {
    std::vector<feature> result;
    for (const auto& a : at)
        result.push_back(line({a.first, -5, a.first, 5}, a.second));
    return result;
}

// Fields must exist before any record is written. Each feature is appended, and its values go to
// the record number shapelib returns, which keeps geometry and attribute rows aligned.
void write_shapefile(const std::string& base, int shape_type, const std::vector<field>& fields,
                     const std::vector<feature>& features) {
    SHPHandle shp = SHPCreate(base.c_str(), shape_type);
    DBFHandle dbf = DBFCreate(base.c_str());
    // ASSERT_TRUE returns from this void function on failure, so no field or record follows a
    // failed create.
    ASSERT_TRUE(shp != nullptr && dbf != nullptr) << base;
    add_fields(dbf, fields);
    for (const feature& f : features) {
        // starts holds the index of each part's first vertex in the flat x and y lists. Parts
        // {0,0,10,0} and {10,5,20,5} give starts {0,2} and four vertices.
        std::vector<int> starts;
        std::vector<double> x, y;
        for (const coords& part : f.parts) {
            starts.push_back(static_cast<int>(x.size()));
            // Coordinates come in x, y pairs; the i + 1 bound drops an odd trailing number.
            for (size_t i = 0; i + 1 < part.size(); i += 2) {
                x.push_back(part[i]);
                y.push_back(part[i + 1]);
            }
        }
        // -1 as the shape id, with no part types and no z or m values.
        SHPObject* object =
            SHPCreateObject(shape_type, -1, static_cast<int>(starts.size()), starts.data(), nullptr,
                            static_cast<int>(x.size()), x.data(), y.data(), nullptr, nullptr);
        // -1 appends the object as a new record.
        const int record = SHPWriteObject(shp, -1, object);
        SHPDestroyObject(object);
        write_values(dbf, record, fields, f.values);
    }
    // The headers and the .shx index are written on closing, so the files are complete only after
    // these calls.
    DBFClose(dbf);
    SHPClose(shp);
}

// Returns shape_type -1 and no shapes when the .shp cannot be opened, and shapes without fields or
// values when the .dbf cannot be opened.
shapefile_content read_shapefile(const std::string& shp_path) {
    shapefile_content content;
    // The host writes headers and indexes of the shapefiles it keeps open
    // (layers of the new map) when asked, or when the last layer goes.
    ko_host::flush_shapefiles();
    // shapelib takes off the extension of the name it gets: that of the
    // file itself, so that "a.shp.shp" is read, not "a.shp".
    const std::string base = shp_path.substr(0, shp_path.size() - 4);
    SHPHandle shp = SHPOpen(shp_path.c_str(), "rb");
    if (shp == nullptr)
        return content;
    int count = 0;
    // Only the record count and the shape type are needed; the bounds are not read.
    SHPGetInfo(shp, &count, &content.shape_type, nullptr, nullptr);
    for (int r = 0; r < count; ++r) {
        SHPObject* object = SHPReadObject(shp, r);
        shape_record record;
        // A record that reads as null still adds an empty shape_record, so shapes stay in record
        // order and line up with the .dbf rows.
        for (int p = 0; object != nullptr && p < object->nParts; ++p) {
            // A part ends where the next one starts, and the last part ends at the vertex count.
            // With starts {0,2} and four vertices, part 0 covers vertices 0-1 and part 1 covers
            // vertices 2-3.
            const int end =
                p + 1 < object->nParts ? object->panPartStart[p + 1] : object->nVertices;
            coords xy;
            for (int v = object->panPartStart[p]; v < end; ++v) {
                xy.push_back(object->padfX[v]);
                xy.push_back(object->padfY[v]);
            }
            record.parts.push_back(xy);
        }
        if (object != nullptr)
            SHPDestroyObject(object);
        content.shapes.push_back(record);
    }
    SHPClose(shp);
    DBFHandle dbf = DBFOpen((base + ".dbf").c_str(), "rb");
    if (dbf == nullptr)
        return content;
    // Texts come back in UTF-8: a table whose code page file names another
    // code page (the host writes the ANSI code page) is converted.
    const std::string cpg = read_file(base + ".cpg");
    const bool convert = !cpg.empty() && cpg.find("UTF-8") == std::string::npos;
    for (int f = 0; f < DBFGetFieldCount(dbf); ++f) {
        // A dBASE field name holds at most 11 characters; the zeroed 12-byte buffer keeps it
        // terminated.
        char name[12] = {0};
        DBFGetFieldInfo(dbf, f, name, nullptr, nullptr);
        content.field_names.push_back(name);
    }
    // Every value is read as text, whatever its field type. Nulls come back as "<null>", the same
    // marker write_values takes, so a written null reads back unchanged.
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        std::vector<std::string> row;
        for (int f = 0; f < DBFGetFieldCount(dbf); ++f)
            row.push_back(DBFIsAttributeNULL(dbf, r, f) ? "<null>"
                          : convert ? ko_win::ansi_to_utf8(DBFReadStringAttribute(dbf, r, f))
                                    : DBFReadStringAttribute(dbf, r, f));
        content.values.push_back(row);
    }
    DBFClose(dbf);
    return content;
}

// The error_code overload turns errors such as a missing path into false instead of throwing. A
// folder is not a regular file.
bool file_exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// Appending 2>&1 puts standard error into the returned text, so a failing command's messages show
// up in assertion output.
std::string run(const std::string& command, int* status) {
    return ko_test::run(command + " 2>&1", status);
}

std::string ogrinfo(const std::string& shp_path) {
    ko_host::flush_shapefiles();
    // Run in the file's folder on the file's name alone: ogrinfo names the
    // file it opens, and the random letters of a test's temporary folder
    // ("/tmp/ko_test_rnanQ4") must never meet a word a test looks for in the
    // summary ("nan").
    const std::filesystem::path path(shp_path);
    // A bare file name has no parent path, so the command then runs in the current folder.
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    // Both the folder and the name are single-quoted for the shell. -ro opens the file read-only,
    // -so prints only the summary, and -al covers every layer.
    return run("cd '" + folder + "' && ogrinfo -ro -so -al '" + path.filename().string() + "'");
}

// Empty content counts as finite. The first NaN or infinity found returns false.
bool all_finite(const shapefile_content& content) {
    for (const shape_record& shape : content.shapes)
        for (const coords& part : shape.parts)
            for (double v : part)
                if (!std::isfinite(v))
                    return false;
    return true;
}

} // namespace profile_test

#include <nlohmann/json.hpp>

using namespace Esriarcmapui_tlb;
using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esriframework_tlb;

namespace profile_test {

// The in and out folders exist before any layer is written or any output is built.
scene::scene() {
    std::filesystem::create_directories(f_folder.path("/in"));
    std::filesystem::create_directories(f_folder.path("/out"));
}

void scene::add_layer(const std::string& name, int shape_type, const std::vector<field>& fields,
                      const std::vector<feature>& features) {
    // The shapefile is written right away, but the layer enters the document only when open()
    // describes f_layers. Every add_layer call must therefore come before open().
    write_shapefile(in(name), shape_type, fields, features);
    f_layers.push_back(name);
}

// Each added layer becomes a feature layer, in the order it was added, with a shapefile path
// relative to the document's folder.
void scene::open() {
    nlohmann::json layers = nlohmann::json::array();
    for (const std::string& name : f_layers)
        layers.push_back(
            {{"type", "feature"}, {"name", name}, {"shapefile", "in/" + name + ".shp"}});
    nlohmann::json map = {{"name", u8"Слои"}, {"spatial_reference", nullptr}, {"layers", layers}};
    nlohmann::json document = {{"format", "ko-host-document"},
                               {"version", 1},
                               {"focus_map", 0},
                               {"maps", nlohmann::json::array({map})}};
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the host opens it.
    std::ofstream(f_folder.path("/document.json")) << document.dump(2);
    f_application = ko_host::open_document(f_folder.path("/document.json"));
    TComInterface<IDocument> host_document;
    f_application->get_Document(&host_document);
    f_document = TComInterface<IMxDocument>(host_document.get());
    // The focus map is taken once, at opening. layer() keeps searching this map even after a build
    // makes another map the focus.
    f_document->get_FocusMap(&f_layers_map);
}

// Searches into groups and returns the first layer with that name, or an empty interface when no
// layer matches.
TComInterface<IFeatureLayer> scene::layer(const std::string& name) const {
    for (const layer_entry& entry : map_layers(f_layers_map, true))
        if (entry.name == name)
            return TComInterface<IFeatureLayer>(entry.layer.get());
    return TComInterface<IFeatureLayer>();
}

// The layer must exist: the result of layer() is used directly. oid is narrowed to the COM LONG
// that GetFeature takes.
TComInterface<IFeature> scene::find_feature(const std::string& layer_name, long oid) const {
    TComInterface<IFeatureClass> feature_class;
    layer(layer_name)->get_FeatureClass(&feature_class);
    TComInterface<IFeature> result;
    feature_class->GetFeature(static_cast<LONG>(oid), &result);
    return result;
}

// The length comes from SysStringLen rather than a terminator, and a null name gives "". The
// host-allocated string is freed here.
std::string layer_name(ILayer* layer) {
    BSTR name = nullptr;
    layer->get_Name(&name);
    std::string text = name ? ko_win::utf16_to_ansi(std::u16string(name, SysStringLen(name))) : "";
    SysFreeString(name);
    return text;
}

// Asking any interface of one COM object for IUnknown yields the same pointer, so two results are
// equal only for the same object. The added reference is released at once, so the caller does not
// own the returned pointer, and it stays valid only while the caller holds its own reference.
IUnknown* identity(IUnknown* object) {
    if (object == nullptr)
        return nullptr;
    IUnknown* unknown = nullptr;
    object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (unknown != nullptr)
        unknown->Release();
    return unknown;
}

std::vector<layer_entry> map_layers(IMap* map, bool recursive) {
    std::vector<layer_entry> result;
    TComInterface<IEnumLayer> layers;
    // A null UID asks for layers of every kind, and recursive also lists the layers inside group
    // layers.
    map->get_Layers(nullptr, recursive ? VARIANT_TRUE : VARIANT_FALSE, &layers);
    TComInterface<ILayer> layer;
    // Stops when get_Layers gave no enumerator, when Next returns anything but S_OK, or when it
    // returns an empty layer.
    while (layers && layers->Next(&layer) == S_OK && layer)
        result.push_back({layer_name(layer), layer});
    return result;
}

// The layer must support ICompositeLayer. Only its direct children are listed, in the group's own
// order.
std::vector<layer_entry> group_members(ILayer* group) {
    std::vector<layer_entry> result;
    TComInterface<ICompositeLayer> composite(group);
    LONG count = 0;
    composite->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        TComInterface<ILayer> layer;
        composite->get_Layer(i, &layer);
        result.push_back({layer_name(layer), layer});
    }
    return result;
}

TComInterface<IMap> document_map(IMxDocument* document, const std::string& name) {
    TComInterface<IPageLayout> layout;
    document->get_PageLayout(&layout);
    TComInterface<IGraphicsContainer> graphics(layout.get());
    // Reset starts the walk at the first element of the page layout, whatever state earlier calls
    // left behind.
    graphics->Reset();
    TComInterface<IElement> element;
    while (graphics->Next(&element) == S_OK && element) {
        IMapFrame* frame = nullptr;
        // Elements that are not map frames, such as text or graphics, are skipped.
        if (FAILED(element->QueryInterface(IID_IMapFrame, reinterpret_cast<void**>(&frame))))
            continue;
        TComInterface<IMap> map;
        frame->get_Map(&map);
        // The frame reference that QueryInterface added is released once the map is taken; the map
        // stays held by its TComInterface.
        frame->Release();
        BSTR text = nullptr;
        if (map)
            map->get_Name(&text);
        std::string map_name =
            text ? ko_win::utf16_to_ansi(std::u16string(text, SysStringLen(text))) : "";
        SysFreeString(text);
        // Names are compared in the ANSI code page, as layer_name does. The first frame whose map
        // has that name wins.
        if (map && map_name == name)
            return map;
    }
    return TComInterface<IMap>();
}

} // namespace profile_test

#include "profile/selvor_params.h"

namespace profile_test {

// Cuts the last four characters, taken to be ".shp": "out/ramrl.shp" gives "out/ramrl_axis.shp".
std::string axis_name(const std::string& shp) {
    return shp.substr(0, shp.size() - 4) + "_axis.shp";
}

std::string text_name(const std::string& shp) {
    return shp.substr(0, shp.size() - 4) + "_text.shp";
}

// The scene must already be open, because the section feature is looked up by object id in
// section_layer and the relief layer by name. The axis and text file names are derived from
// relief_file.
void set_basics(Tko_selvor_params& params, const scene& s, const std::string& section_layer,
                long section_oid, const std::string& relief_layer, const std::string& field,
                double x_scale, double y_scale, const std::string& relief_file) {
    params.set_document(s.document());
    params.new_map()->set_name("Профиль");
    params.line()->set_feature(s.find_feature(section_layer, section_oid));
    Tko_selvor_relief_params* relief = params.relief();
    relief->set_layer(s.layer(relief_layer));
    relief->set_field_name(field);
    relief->set_x_scale(x_scale);
    relief->set_y_scale(y_scale);
    relief->set_relief_file(relief_file);
    relief->set_axis_file(axis_name(relief_file));
    relief->set_text_file(text_name(relief_file));
}

void add_line_cross(Tko_selvor_params& params, const scene& s, const std::string& layer,
                    const std::string& file) {
    // Each call appends a new line-cross entry, so calling twice adds two entries.
    Tko_selvor_cross_params* item = params.line_crosses()->add_new();
    item->set_layer(s.layer(layer));
    item->set_file_name(file);
}

void add_polygon_cross(Tko_selvor_params& params, const scene& s, const std::string& layer,
                       const std::string& file) {
    // Each call appends a new polygon-cross entry.
    Tko_selvor_cross_params* item = params.polygon_crosses()->add_new();
    item->set_layer(s.layer(layer));
    item->set_file_name(file);
}

// Enabling the entry is what puts it into the build. Its axis and text files are derived from the
// graph file the same way as the relief's.
void set_graph(Tko_selvor_izolin_params* entry, const scene& s, const std::string& layer,
               const std::string& field, const std::string& file) {
    entry->set_enabled(true);
    entry->set_layer(s.layer(layer));
    entry->set_field_name(field);
    entry->set_graph_file(file);
    entry->set_axis_file(axis_name(file));
    entry->set_text_file(text_name(file));
}

// Counts are hard assertions, returning at the first mismatch so the loops below never index past
// the shorter list; coordinates are then compared one by one within tolerance.
void expect_parts(const std::vector<coords>& expected, const std::vector<coords>& actual,
                  double tolerance) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t p = 0; p < expected.size(); ++p) {
        ASSERT_EQ(expected[p].size(), actual[p].size()) << "part " << p;
        for (size_t i = 0; i < expected[p].size(); ++i)
            EXPECT_NEAR(expected[p][i], actual[p][i], tolerance) << "part " << p << " at " << i;
    }
}

} // namespace profile_test

namespace profile_test {

// Only layers that answer IFeatureLayer and have a feature class are compared. The name checked is
// the class's IDataset name, not the layer's own, so a layer is found by its data even under
// another name. The first match wins.
TComInterface<IFeatureLayer> layer_by_dataset(IMap* map, const std::string& dataset) {
    for (const layer_entry& entry : map_layers(map, true)) {
        IFeatureLayer* layer = nullptr;
        if (FAILED(
                entry.layer->QueryInterface(IID_IFeatureLayer, reinterpret_cast<void**>(&layer))))
            continue;
        TComInterface<IFeatureLayer> held;
        // Attach takes over the reference that QueryInterface added, so it is released together
        // with held.
        held.Attach(layer);
        TComInterface<IFeatureClass> feature_class;
        held->get_FeatureClass(&feature_class);
        if (!feature_class)
            continue;
        BSTR name = nullptr;
        TComInterface<IDataset>(feature_class.get())->get_Name(&name);
        const std::string text =
            name ? ko_win::utf16_to_ansi(std::u16string(name, SysStringLen(name))) : "";
        SysFreeString(name);
        if (text == dataset)
            return held;
    }
    return TComInterface<IFeatureLayer>();
}

} // namespace profile_test
