// Files opened to be written. A link at an output's name is never written
// through: a symbolic link (dangling or not) would send the bytes to its
// target, and a file with a second name (a hard link) would change under
// that name too; either could be a user's document. Both are refused, as is
// anything that is not a regular file (a fifo would block the writer, a
// device would take the bytes). A hard link is refused rather than replaced
// by a new file of the name: someone made it on purpose, and the writer
// that fails names the file, so the user decides.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ko_win_standin.h"

namespace ko_win {
namespace {

int refuse(int fd, int error) {
    ::close(fd);
    errno = error;
    return -1;
}

// The file is opened without blocking, so that a fifo at the name cannot
// hold the writer before it is refused; a regular file then reads and
// writes as usual.
int blocking(int fd) {
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return refuse(fd, errno);
    return fd;
}

} // namespace

int open_output_file(const std::string& native, int flags) {
    const int fd =
        ::open(native.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return refuse(fd, errno);
    if (!S_ISREG(st.st_mode))
        return refuse(fd, EINVAL);
    if (st.st_nlink > 1)
        return refuse(fd, EMLINK);
    // Emptied only once it is known to be the output's own file.
    if ((flags & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0)
        return refuse(fd, errno);
    return blocking(fd);
}

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool write_new_file(const std::string& base, const std::string& text, std::string& made) {
    int fd = -1;
    for (int n = 1; fd < 0 && n <= 100; ++n) {
        made = base + (n > 1 ? "-" + std::to_string(n) : "");
        fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        made.clear();
        return false;
    }
    const bool written = write_all(fd, text);
    const int error = errno;
    if (::close(fd) != 0)
        return false;
    errno = error;
    return written;
}

} // namespace ko_win
