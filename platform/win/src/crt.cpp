// The run-time library's file functions for 8-bit paths: modules and
// programs linked with ko_win_crt reach these instead of the C library's
// (the linker's --wrap), so the system's paths are read in the ANSI code page
// with '\' as a separator, and a name the platform does not allow (a '?' that
// stood for a character the code page lacks, for one) is refused with EINVAL
// instead of making a file of that name.
#include <cerrno>
#include <cstdio>

#include "ko_win_standin.h"

namespace {
std::string native(const char* path) {
    return ko_win::native_path(path);
}

bool refused(const char* path) {
    if (path && ko_win::valid_path(path))
        return false;
    errno = EINVAL;
    return true;
}
} // namespace

extern "C" {

FILE* __wrap_fopen(const char* path, const char* mode) {
    if (refused(path) || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    return std::fopen(native(path).c_str(), mode);
}

FILE* __wrap_fopen64(const char* path, const char* mode) {
    return __wrap_fopen(path, mode);
}

FILE* __wrap_freopen(const char* path, const char* mode, FILE* stream) {
    if (path && refused(path))
        return nullptr;
    return std::freopen(path ? native(path).c_str() : nullptr, mode, stream);
}

int __wrap_remove(const char* path) {
    if (refused(path))
        return -1;
    return std::remove(native(path).c_str());
}

int __wrap_rename(const char* from, const char* to) {
    if (refused(from) || refused(to))
        return -1;
    return std::rename(native(from).c_str(), native(to).c_str());
}

} // extern "C"
