// Spatial references: the unknown coordinate system, and known systems read
// from the well-known text of a .prj file. Projection goes through PROJ.
#pragma once

#include <string>
#include <vector>

#include "geometry.h"

namespace ko_host {

// The spatial reference of a text: known when PROJ reads the text, else a new
// unknown one. A known system is shared: while one holder keeps it, the same
// text gives the same object, without reading the text again.
TComInterface<ISpatialReference> make_spatial_reference(const std::string& wkt);
// The spatial reference of the content of a projection file (.prj), alike
// wherever the file stands. A UTF-8 byte-order mark before the text, as some
// editors save it, is skipped. Blanks alone name no system and give the
// unknown one, as no file does; false (reference unchanged) for a text that
// names no coordinate system PROJ reads.
bool prj_spatial_reference(const std::string& content, TComInterface<ISpatialReference>& reference);
// The well-known text of a known system; empty for an unknown one or a
// foreign object.
std::string reference_wkt(ISpatialReference* reference);

// True when a shape in one system projected into another stays as it is:
// either side is unknown or missing, or both are the same system.
bool projection_changes_nothing(ISpatialReference* from, ISpatialReference* to);

// Projects the vertices from one system into another. Nothing changes (and
// changed stays false) when either side is unknown or missing or both are the
// same system. A failure leaves the vertices as they were.
HRESULT project_vertices(ISpatialReference* from, ISpatialReference* to, std::vector<vertex>& v,
                         bool& changed);

HRESULT create_unknown_coordinate_system(REFIID riid, void** object);

} // namespace ko_host
