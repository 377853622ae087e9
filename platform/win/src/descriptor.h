// Small helpers of the files the stand-in opens itself.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace ko_win::descriptor {

// Closes the descriptor and gives -1 with errno set to error.
inline int refuse(int fd, int error) {
    ::close(fd);
    errno = error;
    return -1;
}

// Opens a file with the open(2) flags given, without waiting (a fifo at the
// name would hold the opener before it could be refused), and only when it
// is a regular file: its type is taken from the open file itself, so that
// nothing can be put in its place between a look and the open. Anything
// else is closed again, EINVAL. The descriptor, still non-blocking, with
// the file's status in `st`; or -1 with errno.
inline int open_regular_file(const std::string& native, int flags, struct stat& st) {
    const int fd = ::open(native.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0)
        return refuse(fd, errno);
    if (!S_ISREG(st.st_mode))
        return refuse(fd, EINVAL);
    return fd;
}

// A file opened without blocking reads and writes as usual from then on.
inline int blocking(int fd) {
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return refuse(fd, errno);
    return fd;
}

// The whole content of the regular file open at fd, read from its start, of
// at most max_size bytes; false with errno, EFBIG for a larger file, which
// is refused before a byte of it is read. The descriptor stays open.
bool read_whole(int fd, size_t max_size, std::string& content);

} // namespace ko_win::descriptor
