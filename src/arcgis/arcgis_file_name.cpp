/*
 * Splits a path after its last '\', '/' or ':'; a null path counts as empty.
 */
#include "arcgis/arcgis_file_name.h"

namespace {

size_t name_start(const std::string& path) {
    // For "C:\maps\a.shp" the last separator is at index 7.
    size_t last = path.find_last_of("\\/:");
    return last == std::string::npos ? 0 : last + 1;
}

} // namespace

std::string arcgis_extract_file_path(const char* path) {
    std::string p = path ? path : "";
    return p.substr(0, name_start(p));
}

std::string arcgis_extract_file_name(const char* path) {
    std::string p = path ? path : "";
    return p.substr(name_start(p));
}
