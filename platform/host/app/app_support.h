// What the host application's commands share: their usage entries, texts of
// the platform (result codes, BSTRs), what they tell of a failed build, and
// the paths they take: refused alike by every command before it acts.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <utilcls.h>

#include "commands.h"
#include "esri_com/esricarto_tlb.h"
#include "esri_com/esriframework_tlb.h"
#include "esri_com/esrigeodatabase_tlb.h"
#include "ko_win_standin.h"

namespace ko_host_app {

// The command of that name in the table of main.
const command& command_named(const char* name);

// A result code as the platform prints it: "0x80004005".
std::string hex(HRESULT hr);

// The text of a BSTR the caller owns, as UTF-8; the BSTR is freed.
std::string take_utf8(BSTR text);

// Saves the document (ko_host::save_document), but not once the run has
// been interrupted: the user asked it to stop, and a save is then refused
// (std::runtime_error), as a failed step is. A save that replaced the file
// is the command's committed change (note_committed).
void save_unless_interrupted(Esriframework_tlb::IApplication* application, const std::string& path);

// The change of the user's files a command has committed, such as "the
// document was saved to out.json": a signal that comes after it is too late
// to undo it, and the run then ends as the work it finished. Empty while
// none is.
void note_committed(const std::string& change);
const std::string& committed_change();

// A path the system cannot be given; the message names it.
class path_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Refuses a path with a control character (C0, DEL or C1), naming it, shown
// with its control characters escaped (ko_win::printable_text), and the
// character's place: the file system would cut the name at a NUL and so open
// another file, and a newline or an escape in a file's name garbles every
// listing that shows it.
void refuse_control_characters(const std::string& utf8);

// The same for a path given to an option of a command, as every command
// refuses it: the message begins with the option ("--save: the path ...").
void refuse_control_characters(const std::string& utf8, const std::string& option);

// A path as the system sees it: absolute, lexically normal, in the ANSI code
// page. A control character is refused, naming it and its place: the file
// system would cut the name at a NUL and so write elsewhere. So is a
// character the code page lacks, which would reach the system as '?'.
std::string system_path(const std::string& utf8);

// Refuses a name given for an output file that names no file, as a file
// picker never returns one (the message names it): an output would then be
// written as ".shp" in a folder, or fail once part of it is on disk.
void refuse_nameless_file(const std::string& utf8);

// Refuses, before anything is done, a --save the document may not be saved
// to: a path with a control character, or one the host would not write
// (ko_host::check_save_target: a shapefile, another file, a read-only
// description, a folder that does not exist).
void check_save_path(const std::string& utf8);

// The focus map of the application's document, the map the dialog works
// on; null when there is none.
TComInterface<Esricarto_tlb::IMap> focus_map_of(Esriframework_tlb::IApplication* application);

// Refuses (path_error) the section layer of the focus map that the dialog
// lists as `shown_ansi` (its name in the ANSI code page, as the dialog shows
// it) when the code page cannot hold the folder of its data, from which the
// dialog derives its output folder: the dialog would find no folder under
// the name with '?' in place of each letter the code page lacks, and derive
// none. The message names the folder and the layer. Layers of other folders,
// and a layer the dialog does not list so, pass.
void refuse_section_folder(Esricarto_tlb::IMap* focus_map, const std::string& shown_ansi);

// The warning ("" for none) when the coordinates a build took are degrees: the focus map it worked
// on (the one before the build: a build makes its new map the focus map) has a geographic
// coordinate system, or has none and layers of it whose data the build read
// (ko_host::read_feature_classes) have geographic ones. The scales take metres, so such a build
// draws a profile of a few thousandths of a millimetre; it is still built.
std::string degrees_warning(Esricarto_tlb::IMap* focus_map,
                            const std::vector<Esrigeodatabase_tlb::IFeatureClass*>& read);

// The name a map shows a layer under, and the name of a feature layer's
// dataset (its shapefile's name without extension), in UTF-8 as the host
// holds them; empty for a layer without data.
std::string shown_name(Esricarto_tlb::ILayer* layer);
std::string dataset_name(Esricarto_tlb::IFeatureLayer* layer);

// Whether a map holds a feature layer (into groups) shown under the name or
// whose dataset has it.
bool holds_layer(Esricarto_tlb::IMap* map, const std::string& name);

// Where a layer stands that the focus map lacks. The dialog and the build
// work on the focus map, and a build makes the map it adds the focus map and
// the active view: on the document it saved, a second build or click looks
// for the layers in the map of the cross-section.
struct layer_outside_focus_map {
    // "the focus map "Профиль" (map 1)"
    std::string focus_map;
    // "the map "Слои" (map 0) holds it (a build makes ...: "focus_map": 0 and
    // "active_view": 0 in the document make map 0 the focus map again)";
    // empty when the focus map holds a layer of the name, or no other map does.
    std::string holders;
};
layer_outside_focus_map find_outside_focus_map(Esriframework_tlb::IApplication* application,
                                               const std::string& layer);

} // namespace ko_host_app
