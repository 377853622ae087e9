// Small helpers of the files the stand-in opens itself.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace ko_win::descriptor {

// Closes the descriptor and gives -1 with errno set to error.
inline int refuse(int fd, int error) {
    ::close(fd);
    errno = error;
    return -1;
}

// A file opened without blocking, so that a fifo at its name could not hold
// the opener before it was refused, reads and writes as usual from then on.
inline int blocking(int fd) {
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return refuse(fd, errno);
    return fd;
}

} // namespace ko_win::descriptor
