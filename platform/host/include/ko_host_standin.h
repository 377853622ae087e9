// Controls of the host stand-in for the programs and tests that host the
// system: registration of the host's classes with COM, the flush of the
// shapefiles it holds open, and documents opened from and saved to
// description files. Not a platform header: nothing of the system includes
// it.
#pragma once

#include <stdexcept>
#include <string>

#include <windows.h>
#include <utilcls.h>

#include "esri_com/esriframework_tlb.h"

namespace ko_host {

// Registers a class object for every host class (CoRegisterClassObject), so
// that CoCreateInstance of a host class identifier makes a host object. Call
// it on a thread that has initialised COM (CoInitialize). A second call while
// registered changes nothing. On a failure nothing stays registered.
HRESULT register_classes();

// Revokes what register_classes registered; objects made before stay alive.
void revoke_classes();

// Writes the headers and index files of every shapefile the host holds open,
// so that other readers see the features stored so far. A shapefile is also
// written completely when its last feature class object goes.
void flush_shapefiles();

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
// active view. Throws document_error.
TComInterface<Esriframework_tlb::IApplication> open_document(const std::string& path);
// The same from the text of a description; relative paths are taken from
// base_folder, and messages name source as the file.
TComInterface<Esriframework_tlb::IApplication>
load_document(const std::string& json_text, const std::string& base_folder,
              const std::string& source = "document");

// How many times IMxDocument::UpdateContents was called on the document of
// the application.
int contents_updates(IUnknown* application);

} // namespace ko_host
