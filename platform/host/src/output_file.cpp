/*
 * Writes the host's output files through ko_win::open_output_file and turns the errno of a refused
 * open, a failed write or a failed close into a message naming the file. write_output_text opens
 * with create and truncate, takes the file's identity before writing, writes the whole text and
 * then closes. A refusal or failure is also passed on to the ko_win record of output files.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ko_win_standin.h"

namespace ko_host {
namespace {

bool symbolic_link(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

std::string output_error(const std::string& path, int error) {
    if (error == ELOOP || (error == EEXIST && symbolic_link(path)))
        return "the file " + path +
               " is a symbolic link; an output is never written through a link";
    if (error == EEXIST)
        return "the file " + path + " exists already";
    if (error == EMLINK)
        return "the file " + path +
               " has another name as well (a hard link); writing it would change that file too";
    if (error == EINVAL)
        return path + " is not a regular file";
    return "the file " + path + " cannot be written: " + std::strerror(error);
}

bool write_output_text(const std::string& path, const std::string& text, std::string& error,
                       bool* created, ko_win::file_identity* identity) {
    const int fd = ko_win::open_output_file(path, O_WRONLY | O_CREAT | O_TRUNC, created);
    if (fd < 0) {
        const int refusal = errno;
        error = output_error(path, refusal);
        ko_win::note_output_refusal(path, refusal);
        return false;
    }
    if (identity)
        *identity = ko_win::identity_of(fd);
    const bool written = ko_win::write_all(fd, text);
    // errno is saved right after writing because close can overwrite it. A failed write reports
    // this saved value; a write that succeeded but a close that failed reports the errno left by
    // close.
    const int write_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int failure = written ? errno : write_errno;
        error = output_error(path, failure);
        ko_win::note_output_failure(path, failure);
        return false;
    }
    return true;
}

} // namespace ko_host
