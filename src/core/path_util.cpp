/*
 * Takes a path apart in one scan and puts it back together through one joining routine,
 * merge_text. path_merge copies the joined text into a caller's buffer and cuts it to 1023
 * characters, while path_build keeps it whole. path_parse, path_build and path_change_ext share
 * the module strings, so path_change_ext also replaces path_drive, path_folder, path_name,
 * path_ext and path_built.
 */
#include "core/path_util.h"

#include <cstring>

std::string path_drive;
std::string path_folder;
std::string path_name;
std::string path_ext;
std::string path_built;
std::string path_changed;

namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// Stores text[0 .. length) into `out`, cut to 255 characters.
void store_part(char* out, const char* text, size_t length) {
    if (out == nullptr)
        return;
    // A 300-character name is stored as its first 255 characters and a zero.
    if (length > path_part_size - 1)
        length = path_part_size - 1;
    std::memcpy(out, text, length);
    out[length] = '\0';
}

bool is_empty(const char* text) {
    return text == nullptr || text[0] == '\0';
}

// The joined path with no length limit.
std::string merge_text(const char* drive, const char* folder, const char* name, const char* ext) {
    std::string out;
    if (!is_empty(drive)) {
        out += drive[0];
        out += ':';
    }
    if (!is_empty(folder)) {
        out += folder;
        // Folder "maps" becomes "maps\", while "maps/" stays as it is.
        if (!is_separator(out.back()))
            out += '\\';
    }
    if (!is_empty(name)) {
        out += name;
        if (!is_empty(ext)) {
            if (ext[0] != '.')
                out += '.';
            out += ext;
        }
    }
    return out;
}

} // namespace

void path_split(const char* path, char* drive, char* folder, char* name, char* ext) {
    if (path == nullptr)
        path = "";
    const char* rest = path;
    // Testing path[0] first keeps path[1] from being read past the end of an empty path.
    if (path[0] != '\0' && path[1] == ':') {
        if (drive != nullptr) {
            drive[0] = path[0];
            drive[1] = '\0';
        }
        rest = path + 2;
    } else if (drive != nullptr) {
        drive[0] = '\0';
    }
    const char* name_start = rest;
    const char* last_dot = nullptr;
    const char* end = rest;
    // One pass finds where the name starts, just after the last '/' or '\', and the last dot
    // anywhere. For "c:\a.b\file" the dot lies before the name, so the name is "file" and the
    // extension is empty. For "x.tar.gz" the name is "x.tar" and the extension is ".gz".
    for (; *end != '\0'; ++end) {
        if (is_separator(*end))
            name_start = end + 1;
        else if (*end == '.')
            last_dot = end;
    }
    store_part(folder, rest, static_cast<size_t>(name_start - rest));
    // A dot before the name part lies in a folder and starts no extension.
    const char* name_end = (last_dot != nullptr && last_dot >= name_start) ? last_dot : end;
    store_part(name, name_start, static_cast<size_t>(name_end - name_start));
    // The extension keeps its dot, so path_merge adds no second one.
    store_part(ext, name_end, static_cast<size_t>(end - name_end));
}

void path_merge(char* out, const char* drive, const char* folder, const char* name,
                const char* ext) {
    if (out == nullptr)
        return;
    std::string joined = merge_text(drive, folder, name, ext);
    size_t length = joined.size();
    if (length > path_merge_size - 1)
        length = path_merge_size - 1;
    std::memcpy(out, joined.data(), length);
    out[length] = '\0';
}

bool path_parse(const char* path) {
    char drive[path_drive_size];
    char folder[path_part_size];
    char name[path_part_size];
    char ext[path_part_size];
    path_split(path, drive, folder, name, ext);
    path_drive = drive;
    path_folder = folder;
    path_name = name;
    path_ext = ext;
    return true;
}

// Joined without a length limit: an extension of any length passed to
// path_change_ext comes out whole, never cut.
const char* path_build() {
    path_built =
        merge_text(path_drive.c_str(), path_folder.c_str(), path_name.c_str(), path_ext.c_str());
    return path_built.c_str();
}

const char* path_change_ext(const char* path, const char* ext) {
    // The parts of `path` replace the module parts. Then only the extension is swapped before
    // joining.
    path_parse(path);
    path_ext = ext != nullptr ? ext : "";
    // Copied, because path_built is rewritten by the next path_build.
    path_changed = path_build();
    return path_changed.c_str();
}
