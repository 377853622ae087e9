// Paths: the 8-bit Windows-style paths of the system become Linux paths in
// UTF-8, and paths with white space get short aliases without any.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "codepage.h"
#include "ko_win_standin.h"
#include "own_files.h"
#include "windows.h"

namespace ko_win {
namespace {

std::mutex g_mutex;
std::string g_short_dir_override;

bool has_space(const std::string& s) {
    for (char c : s)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            return true;
    return false;
}

void make_folders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0755);
}

uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// An alias name: the letters and digits of the folder's name, up to eight,
// a tilde and eight hex digits of the whole folder path.
std::string alias_name(const std::string& folder) {
    std::string name = folder.substr(folder.rfind('/') + 1), base;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) && base.size() < 8)
            base.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    char hash[20];
    std::snprintf(hash, sizeof hash, "~%08X", static_cast<unsigned>(fnv1a(folder) & 0xFFFFFFFF));
    return (base.empty() ? std::string("X") : base) + hash;
}

// Makes (or keeps) the symbolic link alias -> target; replaces a stale one.
bool ensure_link(const std::string& alias, const std::string& target) {
    char buf[4096];
    ssize_t n = ::readlink(alias.c_str(), buf, sizeof buf);
    if (n > 0 && std::string(buf, static_cast<size_t>(n)) == target)
        return true;
    std::string temp = alias + ".new." + std::to_string(::getpid());
    ::unlink(temp.c_str());
    if (::symlink(target.c_str(), temp.c_str()) != 0)
        return false;
    if (std::rename(temp.c_str(), alias.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// The short-path folder; empty, with the reason, when the variable that
// names it holds a control character. `in_temp` tells a folder in the
// temporary folder ($TMPDIR, else /tmp), taken when no variable is set or
// its folder's path has white space.
std::string locate_short_dir(std::string& why, bool& in_temp) {
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        dir = g_short_dir_override;
    }
    const std::pair<const char*, const char*> places[] = {
        {"KO_SHORT_PATH_DIR", ""},
        {"XDG_CACHE_HOME", "/ko/short"},
        {"HOME", "/.cache/ko/short"},
    };
    for (const auto& [variable, folder] : places) {
        if (!dir.empty())
            break;
        std::string value;
        if (!own_files::path_variable(variable, value, why))
            return "";
        if (!value.empty())
            dir = value + folder;
    }
    dir = own_files::absolute_path(dir);
    in_temp = dir.empty() || has_space(dir);
    if (!in_temp)
        return dir;
    std::string temp;
    if (!own_files::path_variable("TMPDIR", temp, why))
        return "";
    temp = own_files::absolute_path(temp);
    if (temp.empty() || has_space(temp))
        temp = "/tmp";
    return temp + "/ko-short-" + std::to_string(::getuid());
}

// Whether the folder in the temporary folder, which anyone may write, is the
// user's alone: made so when it is not there, and refused when another user
// owns or may write it, or a link stands at its name. Another user could
// otherwise put an alias there that leads a registered server path to a
// library of theirs.
bool private_folder(const std::string& dir, std::string& why) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "the short-path folder " + own_files::shown(dir) +
              " cannot be made: " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    why = "the short-path folder " + own_files::shown(dir) +
          " is not the user's own folder that no one else may write; set KO_SHORT_PATH_DIR";
    return false;
}

// The short form of an existing absolute path with white space: the part up
// to its last component with white space becomes an alias. The error when
// the folder of the aliases is refused.
bool shorten(const std::string& path, std::string& result, DWORD& error) {
    size_t end = path.size();
    while (end > 0) {
        size_t start = path.rfind('/', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        if (has_space(path.substr(start, end - start)))
            break;
        end = start == 0 ? 0 : start - 1;
    }
    std::string folder = path.substr(0, end), rest = path.substr(end);
    std::string why;
    bool in_temp = false;
    const std::string dir = locate_short_dir(why, in_temp);
    error = dir.empty() ? ERROR_INVALID_NAME : ERROR_ACCESS_DENIED;
    if (dir.empty() || (in_temp && !private_folder(dir, why))) {
        own_files::note_refusal(why);
        return false;
    }
    make_folders(dir);
    std::string alias = dir + "/" + alias_name(folder);
    if (!ensure_link(alias, folder))
        return false;
    result = alias + rest;
    return true;
}

} // namespace

std::string native_path(const std::string& ansi) {
    std::string s = ansi_to_utf8(ansi);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

std::string ansi_path(const std::string& native) {
    return utf8_to_ansi(native);
}

bool exact_ansi_path(const std::string& native, std::string& ansi) {
    return exact_ansi_text(native, ansi);
}

bool exact_ansi_text(const std::string& native, std::string& ansi) {
    std::u16string wide;
    std::string bytes;
    bool used_default = false;
    if (!decode(CP_UTF8, native.data(), native.size(), true, wide) ||
        !encode(resolve_code_page(CP_ACP), wide.data(), wide.size(), true, '?', used_default,
                bytes) ||
        used_default || ansi_to_utf8(bytes) != native)
        return false;
    ansi = bytes;
    return true;
}

bool read_only_file(const std::string& native) {
    struct stat st;
    if (::stat(native.c_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.c_str(), W_OK) != 0;
}

bool valid_path(const std::string& ansi) {
    for (size_t i = 0; i < ansi.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(ansi[i]);
        if (c < 32 || std::strchr("<>\"|?*", c) != nullptr)
            return false;
        if (c == ':' && !(i == 1 && std::isalpha(static_cast<unsigned char>(ansi[0]))))
            return false;
    }
    return true;
}

void set_short_path_dir(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_short_dir_override = path;
}

std::string short_path_dir() {
    std::string why;
    bool in_temp = false;
    return locate_short_dir(why, in_temp);
}

std::string short_path_dir_refusal() {
    std::string why;
    bool in_temp = false;
    locate_short_dir(why, in_temp);
    return why;
}

} // namespace ko_win

extern "C" {

// A path without white space is its own short form; a path with some gets
// an alias. Either way the file must exist.
DWORD WINAPI GetShortPathNameA(LPCSTR long_path, LPSTR short_path, DWORD size) {
    if (!long_path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string native = ko_win::native_path(long_path);
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    std::string result = long_path;
    if (ko_win::has_space(result)) {
        std::string shortened;
        DWORD error = ERROR_SUCCESS;
        if (!ko_win::shorten(ko_win::own_files::absolute_path(native), shortened, error)) {
            SetLastError(error);
            return 0;
        }
        result = ko_win::ansi_path(shortened);
    }
    if (!short_path || size <= result.size())
        return static_cast<DWORD>(result.size() + 1);
    std::memcpy(short_path, result.c_str(), result.size() + 1);
    return static_cast<DWORD>(result.size());
}

} // extern "C"
