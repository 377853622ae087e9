// Splitting a file path into its folder and its file name by the class
// library's rule: the last '\', '/' or ':' ends the folder. These stand in
// for the class library's ExtractFilePath and ExtractFileName.
#ifndef KO_ARCGIS_ARCGIS_FILE_NAME_H
#define KO_ARCGIS_ARCGIS_FILE_NAME_H

#include <string>

// The folder with its final separator; empty when the path has none.
std::string arcgis_extract_file_path(const char* path);
// The file name after the last separator, with its extension.
std::string arcgis_extract_file_name(const char* path);

#endif
