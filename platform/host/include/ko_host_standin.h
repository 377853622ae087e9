// Controls of the host stand-in for the programs and tests that host the
// system: registration of the host's classes with COM, the flush of the
// shapefiles it holds open, and documents opened from and saved to
// description files. Not a platform header: nothing of the system includes
// it.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <windows.h>
#include <utilcls.h>

#include "esri_com/esriframework_tlb.h"
#include "esri_com/esrigeodatabase_tlb.h"
#include "esri_com/esrigeometry_tlb.h"
#include "esri_com/esrisystemui_tlb.h"

namespace ko_host {

// Registers a class object for every host class (CoRegisterClassObject), so
// that CoCreateInstance of a host class identifier makes a host object, and
// makes flush_shapefiles the Windows stand-in's output-opening handler: the
// shapefiles stored into are written whole before any file is opened to be
// written, so that an output the system is through with (it goes on to its
// projection file or its next output) is whole on disk. Call it on a thread
// that has initialised COM (CoInitialize). A second call while registered
// changes nothing. On a failure nothing stays registered.
HRESULT register_classes();

// Revokes what register_classes registered, and gives back the output-
// opening handler it replaced; objects made before stay alive.
void revoke_classes();

// Writes the headers and index files of every shapefile the host holds open
// and has stored into since it last wrote them, so that other readers see
// the features stored so far: once for all the features stored, not once a
// feature. A shapefile is also written completely when its last feature
// class object goes.
void flush_shapefiles();

// Ends the writing of every shapefile the host made and still holds open (a
// new map's layer holds the relief the build wrote): its index and headers
// are written if they are not yet (flush_shapefiles), the files it was
// written through are closed, and it is
// read from then on through files opened to be read. So a write or close of
// any of them that fails is in the record of output files when a host
// judges a build, not when the program ends. New features can no longer be
// stored in such a class.
void finish_shapefiles();

// --- The feature classes whose features' shapes were read (IFeature::
// get_Shape) since the record was cleared, each once, in the order first
// read: what a build read of the map's data. The pointers only identify the
// classes (compare them with a layer's class); they hold no reference.
std::vector<Esrigeodatabase_tlb::IFeatureClass*> read_feature_classes();
void clear_read_feature_classes();

// --- Texts the host changed as it wrote them into a shapefile's table: a
// text value with characters the table's code page lacks is written with
// each of them replaced ('?'), as a dBASE table holds only its code page.
// Per table column, in the order first met since the record was cleared:
// how many values were changed, and the first of them as given and as
// written (UTF-8). A column name is never changed: AddField refuses it.
struct changed_text {
    std::string shapefile; // the .shp of the table (a Linux path, UTF-8)
    std::string field;     // the column's name
    UINT code_page = 0;    // the table's
    long long count = 0;
    std::string first;   // the first value changed, as given
    std::string written; // the same as written
};
std::vector<changed_text> changed_texts();
void clear_changed_texts();

// --- Documents. A description file is JSON (see the project's description
// of the format); paths in it are relative to its folder. Paths given to
// these functions are Linux paths in UTF-8.

// A description that cannot be read, with a message that names the file,
// the place in it and the problem.
class document_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The host application holding the document that the description file
// describes: its maps with their spatial references and layers (shapefiles
// opened read-only), the focus map, the page layout's map frames and the
// active view. Throws document_error: a file that holds no JSON text (a
// shapefile, a dBASE table) is named as not a document description, and a
// path in the description with a control character is refused.
TComInterface<Esriframework_tlb::IApplication> open_document(const std::string& path);
// The same from the text of a description; relative paths are taken from
// base_folder, and messages name source as the file.
TComInterface<Esriframework_tlb::IApplication>
load_document(const std::string& json_text, const std::string& base_folder,
              const std::string& source = "document");

// Writes the description of the application's document: every map with its
// name, spatial reference, extent and layers, every group (visibility,
// expanded state), every feature layer (shapefile, display field,
// visibility, renderer with its symbols, label classes and whether labels
// are shown), the page layout's map frames, the focus map and the active
// view. Paths are written relative to the file's folder when they lie inside
// it. The file is replaced whole or not at all, and only when
// check_save_target allows it. Throws document_error.
void save_document(Esriframework_tlb::IApplication* application, const std::string& path);
// Throws document_error when save_document must not write the path: its
// folder does not exist, or a file is there that is no document description
// (a shapefile, a folder, a text of another kind) or that is read-only.
void check_save_target(const std::string& path);
// Whether the file is a readable JSON text of the description's format.
bool is_document_description(const std::string& path);
// The whole content of a regular file of at most max_size bytes. A FIFO, a
// device or a folder is refused without being read. Throws document_error
// naming the path.
std::string read_regular_file(const std::string& path, size_t max_size);
// The same description as text, paths relative to base_folder.
std::string document_json(Esriframework_tlb::IApplication* application,
                          const std::string& base_folder);
// A short outline of the document for people: one line per map, group and
// layer, indented by depth.
std::string document_outline(Esriframework_tlb::IApplication* application);

// The unit of the coordinates of a geographic system, whose coordinates are
// angles: "degree" for a unit of pi / 180 radians, however the text names
// it, else the unit's name. Of a known system read from its text, or of the
// horizontal part of a compound or bound one; empty for a projected, an
// unknown or a foreign system.
std::string angular_unit(Esrigeometry_tlb::ISpatialReference* reference);

// How many times IMxDocument::UpdateContents was called on the document of
// the application.
int contents_updates(IUnknown* application);

// --- Drawing. The state of a symbol as it draws.
struct symbol_state {
    std::string kind;        // "line", "marker" or "fill"; empty: none or unknown
    LONG color = 0;          // 0x00BBGGRR
    bool null_color = false; // drawn as nothing
    double width = 0;        // line: its width
    double size = 0;         // marker: its size
    int style = 0;           // esriSimpleLineStyle, -MarkerStyle or -FillStyle
    int rop2 = 13;           // esriRasterOpCode: 13 copies the pen, 7 is XOR
    bool outline = false;    // marker: outline drawn; fill: an outline symbol set
    LONG outline_color = 0;  // marker and fill outline
    bool outline_null_color = false;
    double outline_width = 0; // marker: outline size; fill: outline width
    int outline_style = 0;    // fill: outline line style
};

// One call on the application's display.
struct drawing_call {
    // "StartDrawing", "SetSymbol", "DrawPoint", "DrawMultipoint",
    // "DrawPolyline", "DrawPolygon" or "FinishDrawing".
    std::string call;
    OLE_HANDLE device_context = 0;          // StartDrawing
    SHORT cache_id = 0;                     // StartDrawing
    symbol_state symbol;                    // SetSymbol and Draw calls: the symbol then
    int geometry_type = 0;                  // Draw calls: esriGeometryType of the shape
    std::vector<std::vector<double>> parts; // Draw calls: x, y lists per part
};

// The calls recorded on a display (given as the display or as the
// application that has it), oldest first; only calls that the display
// accepted are recorded.
std::vector<drawing_call> recorded_drawing(IUnknown* display);
void clear_recorded_drawing(IUnknown* display);
// How many shapes XOR drawing has left on the screen: those drawn with the
// XOR pen an odd number of times since the recording was cleared.
int xor_shapes_on_screen(IUnknown* display);

// --- Toolbar items. The host's item object that a toolbar definition fills
// through IToolBarDef::GetItemInfo, and what was written into it.
struct item_values {
    std::string id; // UTF-8; empty until set
    bool group = false;
    LONG sub_type = 0;
};
TComInterface<Esrisystemui_tlb::IItemDef> new_item_def();
// The values of an item made by new_item_def; empty values for another object.
item_values item_def_values(Esrisystemui_tlb::IItemDef* item);

} // namespace ko_host
