// The run-time library's file functions for 8-bit paths: modules and
// programs linked with ko_win_crt reach these instead of the C library's
// (the linker's --wrap), so the system's paths are read in the ANSI code page
// with '\' as a separator, and a name the platform does not allow (a '?' that
// stood for a character the code page lacks, for one) is refused with EINVAL
// instead of making a file of that name.
//
// A file opened to be written ("w", "a", "r+" and their '+', 'b', 't' and
// 'x' forms) is opened as an output: never through a link at its name (see
// open_output_file). "w" still creates a new file or empties the one that is
// there, "r+" still updates an existing file in place; "x" makes it new.
// freopen reopens a stream to be read only: one reopened for writing could
// not be checked, and is refused.
// A file opened only to be read ("r", "rb") is opened only when it is a
// regular file (open_input_file): a fifo or a device is refused with EINVAL
// instead of holding the reader or feeding it without end; its stream is the
// C library's own, made on the descriptor that passed. Every
// opening for writing, or its refusal, goes into the record of output files
// (output_files), with whether it made the file, and the stream of a file
// opened for writing is a checked one (checked_output_stream): a write or
// close of it that fails goes into the record too. Once the program notes an
// interruption (note_interruption), opening a file for writing is refused
// with EINTR, so that an interrupted build makes nothing new.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "ko_win_standin.h"

namespace {

// The record of output files, kept within a bound: a program that runs
// build after build without starting it anew keeps a bounded memory.
const size_t max_recorded_outputs = 10000;
std::mutex g_outputs_mutex;
std::vector<ko_win::output_file> g_outputs;
std::vector<std::string> g_asked;
std::vector<std::pair<std::string, int>> g_refused_folders; // lexically normal, with errno

void record(ko_win::output_file&& file) {
    if (file.error != 0 || file.write_error != 0)
        ko_win::note_failure();
    std::lock_guard<std::mutex> lock(g_outputs_mutex);
    // A failure is kept whatever the count: without it a broken file would
    // pass for a whole one.
    if (g_outputs.size() < max_recorded_outputs || file.write_error != 0)
        g_outputs.push_back(std::move(file));
}

void record_output(const std::string& native, int error, bool created,
                   const ko_win::file_identity& identity = {}) {
    record({native, error, created, identity});
}

void record_refusal(const char* path, int error) {
    record_output(ko_win::native_path(path), error, false);
}

std::string native(const char* path) {
    return ko_win::native_path(path);
}

// A folder's path without its final separators and doubled ones, "." or
// "..", so that the class library's and a host's names of it compare.
std::string normal_folder(const std::string& native) {
    std::string folder = std::filesystem::path(native).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool refused(const char* path) {
    if (path && ko_win::valid_path(path))
        return false;
    errno = EINVAL;
    return true;
}

bool reads_only(const char* mode) {
    return mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
}

// The open(2) flags of a mode that writes, and the same mode as fdopen takes
// it; false for a mode the run-time library does not know.
bool output_mode(const char* mode, int& flags, const char*& stdio_mode) {
    const bool update = std::strchr(mode, '+') != nullptr;
    flags = update ? O_RDWR : O_WRONLY;
    switch (mode[0]) {
    case 'r':
        stdio_mode = "r+";
        break;
    case 'w':
        flags |= O_CREAT | O_TRUNC;
        stdio_mode = update ? "w+" : "w";
        break;
    case 'a':
        flags |= O_CREAT | O_APPEND;
        stdio_mode = update ? "a+" : "a";
        break;
    default:
        return false;
    }
    if (std::strchr(mode, 'x') != nullptr)
        flags |= O_EXCL;
    return true;
}

// The output's descriptor for a mode that writes, or -1 with errno; the
// opening is recorded, whether it made the file, or its refusal.
int open_output(const char* path, const char* mode, const char*& stdio_mode) {
    int flags = 0;
    const std::string name = native(path);
    bool created = false;
    const int fd = !output_mode(mode, flags, stdio_mode) ? (errno = EINVAL, -1)
                   : ko_win::interruption() != 0         ? (errno = EINTR, -1)
                                                 : ko_win::open_output_file(name, flags, &created);
    const int error = fd < 0 ? errno : 0;
    record_output(name, error, created, fd < 0 ? ko_win::file_identity{} : ko_win::identity_of(fd));
    if (fd < 0)
        errno = error;
    return fd;
}

// The descriptor of a file opened as the mode asks, or -1 with errno: one
// that is only read must be a regular file (a fifo would hold the reader).
int open_file(const char* path, const char* mode, const char*& stdio_mode) {
    if (!reads_only(mode))
        return open_output(path, mode, stdio_mode);
    stdio_mode = mode;
    return ko_win::open_input_file(native(path));
}

FILE* open_stream(const char* path, const char* mode) {
    const char* stdio_mode = nullptr;
    const int fd = open_file(path, mode, stdio_mode);
    if (fd < 0)
        return nullptr;
    FILE* stream = reads_only(mode) ? ::fdopen(fd, stdio_mode)
                                    : ko_win::checked_output_stream(fd, native(path), stdio_mode);
    if (stream == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return stream;
}

// The stream is reopened on the descriptor that passed, by its name in
// /proc, so that no link planted at the path in between is followed.
FILE* reopen_stream(const char* path, const char* mode, FILE* stream) {
    const char* stdio_mode = nullptr;
    const int fd = open_file(path, mode, stdio_mode);
    if (fd < 0) {
        const int error = errno;
        std::fclose(stream);
        errno = error;
        return nullptr;
    }
    const std::string own = "/proc/self/fd/" + std::to_string(fd);
    FILE* result = std::freopen(own.c_str(), stdio_mode, stream);
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}
} // namespace

namespace ko_win {

std::vector<output_file> output_files() {
    std::lock_guard<std::mutex> lock(g_outputs_mutex);
    return g_outputs;
}

void note_output_file(const std::string& native, bool created, const file_identity& identity) {
    record_output(native, 0, created, identity);
}

void note_output_failure(const std::string& native, int error) {
    record({native, 0, false, {}, error});
}

void note_output_refusal(const std::string& native, int error) {
    record_output(native, error, false);
}

// Counts the failures from here on apart from those before (output_stream.cpp).
void start_failure_count() noexcept;

void clear_output_files() {
    std::lock_guard<std::mutex> lock(g_outputs_mutex);
    g_outputs.clear();
    g_asked.clear();
    g_refused_folders.clear();
    start_failure_count();
}

std::vector<std::string> asked_files() {
    std::lock_guard<std::mutex> lock(g_outputs_mutex);
    return g_asked;
}

void note_asked_file(const std::string& native) {
    std::lock_guard<std::mutex> lock(g_outputs_mutex);
    if (g_asked.size() < max_recorded_outputs)
        g_asked.push_back(native);
}

void note_folder_refusal(const std::string& native, int error) {
    std::lock_guard<std::mutex> lock(g_outputs_mutex);
    if (g_refused_folders.size() < max_recorded_outputs)
        g_refused_folders.emplace_back(normal_folder(native), error);
}

std::string folder_refusal(const std::string& native) {
    const std::string folder = normal_folder(native);
    std::lock_guard<std::mutex> lock(g_outputs_mutex);
    for (const auto& [refused, error] : g_refused_folders) {
        const bool itself = refused == folder;
        if (!itself && folder.compare(0, refused.size() + 1, refused + "/") != 0)
            continue;
        // mkdir's EEXIST: what stands at the name is no folder.
        const std::string why =
            error == EEXIST ? "there is a file of that name" : std::strerror(error);
        return (itself ? "it" : "the folder " + refused) + " cannot be made: " + why;
    }
    return "";
}

std::vector<refused_output> refused_outputs() {
    std::vector<refused_output> refused;
    for (const output_file& output : output_files())
        if (output.error != 0 && output.write_error == 0)
            refused.push_back({output.path, output.error});
    return refused;
}

void clear_refused_outputs() {
    clear_output_files();
}

} // namespace ko_win

extern "C" {

FILE* __wrap_fopen(const char* path, const char* mode) {
    if (!mode) {
        errno = EINVAL;
        return nullptr;
    }
    if (refused(path)) {
        if (path && !reads_only(mode))
            record_refusal(path, EINVAL);
        errno = EINVAL;
        return nullptr;
    }
    return open_stream(path, mode);
}

FILE* __wrap_fopen64(const char* path, const char* mode) {
    return __wrap_fopen(path, mode);
}

FILE* __wrap_freopen(const char* path, const char* mode, FILE* stream) {
    if (!path)
        return std::freopen(nullptr, mode, stream);
    if (!mode) {
        errno = EINVAL;
        return nullptr;
    }
    if (refused(path)) {
        if (!reads_only(mode))
            record_refusal(path, EINVAL);
        return nullptr;
    }
    // A stream reopened keeps the caller's stream object, which cannot
    // become a checked one: its failed writes would go unseen. Reopening for
    // writing is refused as a name the platform does not allow is, the
    // stream closed, as a failed reopening leaves it.
    if (!reads_only(mode)) {
        std::fclose(stream);
        record_refusal(path, EINVAL);
        errno = EINVAL;
        return nullptr;
    }
    return reopen_stream(path, mode, stream);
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
