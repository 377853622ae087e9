// Windows paths split into drive, folder, name and extension and joined
// back, on 8-bit text and without touching the file system. Results live in
// module-level strings that the next call setting the same string replaces.
#pragma once

#include <string>

// Sizes of the part buffers of path_split: the drive letter, and each of
// folder, name and extension (at most 255 characters and a zero).
const int path_drive_size = 2;
const int path_part_size = 256;
// Size of the output buffer that path_merge fills (1023 characters and a zero).
const int path_merge_size = 1024;

// Parts stored by path_parse (path_ext also by path_change_ext) and the
// results of path_build and path_change_ext.
extern std::string path_drive;
extern std::string path_folder;
extern std::string path_name;
extern std::string path_ext;
extern std::string path_built;
extern std::string path_changed;

// Splits `path` into drive letter (or empty), folder (ending with its last
// separator, '/' or '\'), name, and extension (with its dot). A dot inside a
// folder never starts an extension. Folder, name and extension are cut to
// 255 characters. Any output buffer may be null; buffers hold
// path_drive_size and path_part_size bytes.
void path_split(const char* path, char* drive, char* folder, char* name, char* ext);

// Joins the parts into `out` (path_merge_size bytes, the text is cut to fit):
// "d:", the folder with a '\' added when it ends with no separator, the name,
// and the extension (a '.' added when missing) only when the name is not
// empty. Nothing happens when `out` is null; any part may be null or empty.
void path_merge(char* out, const char* drive, const char* folder, const char* name,
                const char* ext);

// path_split into the module parts; gives true.
bool path_parse(const char* path);

// Joins the module parts into path_built and gives its text.
const char* path_build();

// `path` with its extension replaced by `ext` (with or without its dot; empty
// removes it), in path_changed; valid until the next call.
const char* path_change_ext(const char* path, const char* ext);
