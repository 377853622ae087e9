// File names and files. Names are Windows-style 8-bit paths; '\' and '/' are
// both separators and ':' ends a drive prefix. The file system is reached
// through the Windows stand-in's path layer.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ko_win_standin.h"
#include "sysutils.hpp"

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Position after the last '\', '/' or ':' (0 when there is none).
size_t name_start(const String& s) {
    size_t p = s.find_last_of("\\/:");
    return p == String::npos ? 0 : p + 1;
}

bool stat_native(const String& name, struct stat& st) {
    return !name.empty() && ::stat(ko_win::native_path(name).c_str(), &st) == 0;
}

} // namespace

String ChangeFileExt(const String& file_name, const String& extension) {
    size_t dot = file_name.find_last_of(".\\/:");
    if (dot == String::npos || file_name[dot] != '.')
        return file_name + extension;
    return file_name.substr(0, dot) + extension;
}

String ExtractFilePath(const String& file_name) {
    return file_name.substr(0, name_start(file_name));
}

String ExtractFileDir(const String& file_name) {
    size_t n = name_start(file_name);
    // A root ("\", "c:\") keeps its separator; a drive prefix stays as it is.
    if (n > 1 && is_separator(file_name[n - 1]) && file_name[n - 2] != ':' &&
        !is_separator(file_name[n - 2]))
        --n;
    return file_name.substr(0, n);
}

String ExtractFileName(const String& file_name) {
    return file_name.substr(name_start(file_name));
}

String ExtractFileExt(const String& file_name) {
    size_t dot = file_name.find_last_of(".\\/:");
    if (dot == String::npos || file_name[dot] != '.')
        return String();
    return file_name.substr(dot);
}

String IncludeTrailingPathDelimiter(const String& s) {
    if (!s.empty() && is_separator(s.back()))
        return s;
    return s + "\\";
}

String ExcludeTrailingPathDelimiter(const String& s) {
    String r = s;
    if (!r.empty() && is_separator(r.back()))
        r.pop_back();
    return r;
}

// Each file asked about goes into the Windows stand-in's record, where a
// host learns the outputs a dialog's checks looked at before a build.
bool FileExists(const String& file_name) {
    if (!file_name.empty())
        ko_win::note_asked_file(ko_win::native_path(file_name));
    struct stat st;
    return stat_native(file_name, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const String& directory) {
    struct stat st;
    return stat_native(directory, st) && S_ISDIR(st.st_mode);
}

// A name the platform does not allow is refused, not made. A folder made
// goes into the Windows stand-in's record of folders made, where a host
// learns what a failed build leaves behind; why a folder cannot be made
// goes into its record of refusals, where a host that finds no folder for
// an output learns it (a read-only disk, no permission, a full disk, a file
// at the name); one made meanwhile is no refusal.
bool CreateDir(const String& directory) {
    if (directory.empty() || !ko_win::valid_path(directory))
        return false;
    const std::string native = ko_win::native_path(directory);
    if (::mkdir(native.c_str(), 0777) == 0) {
        ko_win::note_made_folder(native);
        return true;
    }
    const int error = errno;
    struct stat st;
    if (error != EEXIST || ::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        ko_win::note_folder_refusal(native, error);
    errno = error;
    return false;
}

bool ForceDirectories(const String& directory) {
    if (directory.empty())
        throw EInOutError("Unable to create directory", 3);
    String dir = directory;
    while (dir.size() > 1 && is_separator(dir.back()))
        dir.pop_back();
    if (DirectoryExists(dir))
        return true;
    String parent = ExtractFilePath(dir);
    // A root or a drive prefix that does not exist cannot be made.
    if (parent == dir || parent.empty() || dir.back() == ':')
        return CreateDir(dir);
    return ForceDirectories(parent) && CreateDir(dir);
}

String GetCurrentDir() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? ko_win::ansi_path(buf) : String();
}
