// The record of folders made for a build, beside the record of output files:
// a build that fails leaves the folders it made for its outputs, and a host
// that removes what the build made must tell a folder the build made from
// one that was there before, and the very folder it made from another put
// at its name since.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "ko_win_standin.h"

namespace {

// Kept within a bound, as the record of output files is.
const size_t max_recorded_folders = 10000;
std::mutex g_folders_mutex;
std::vector<ko_win::made_folder> g_folders;

// A folder is opened to be looked at, never through a link at its name;
// without the permission to read it, only as a path (its device and inode
// then, without the generation, which asks for a folder opened to be read).
int open_folder(const std::string& native) {
    const int flags = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const int fd = ::open(native.c_str(), O_RDONLY | flags);
    return fd >= 0 || errno != EACCES ? fd : ::open(native.c_str(), O_PATH | flags);
}

} // namespace

namespace ko_win {

bool folder_identity(const std::string& native, file_identity& identity) {
    const int fd = open_folder(native);
    if (fd < 0)
        return false;
    identity = identity_of(fd);
    ::close(fd);
    return identity.device != 0 || identity.inode != 0;
}

void note_made_folder(const std::string& native) {
    made_folder made{native, {}};
    if (!folder_identity(native, made.identity))
        return; // gone already, or another thing at its name: nothing of the build's
    std::lock_guard<std::mutex> lock(g_folders_mutex);
    if (g_folders.size() < max_recorded_folders)
        g_folders.push_back(std::move(made));
}

std::vector<made_folder> made_folders() {
    std::lock_guard<std::mutex> lock(g_folders_mutex);
    return g_folders;
}

void clear_made_folders() {
    std::lock_guard<std::mutex> lock(g_folders_mutex);
    g_folders.clear();
}

} // namespace ko_win
