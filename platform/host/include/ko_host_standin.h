// Controls of the host stand-in for the programs and tests that host the
// system: registration of the host's classes with COM and the flush of the
// shapefiles it holds open. Not a platform header: nothing of the system
// includes it.
#pragma once

#include <windows.h>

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

} // namespace ko_host
