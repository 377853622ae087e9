// Files opened to be read. Only a regular file is read: a fifo would hold the
// reader for ever, and a device such as /dev/zero would feed it without end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "descriptor.h"
#include "ko_win_standin.h"

namespace ko_win {

namespace descriptor {

// The size is checked before a byte is read, so that an oversized file is
// refused at once; a file that grows while it is read is refused too.
bool read_whole(int fd, size_t max_size, std::string& content) {
    content.clear();
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    if (static_cast<unsigned long long>(st.st_size) > max_size) {
        errno = EFBIG;
        return false;
    }
    content.resize(static_cast<size_t>(st.st_size) + 1);
    size_t done = 0;
    for (;;) {
        const ssize_t n =
            ::pread(fd, &content[done], content.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && done + static_cast<size_t>(n) > max_size)) {
            const int error = n < 0 ? errno : EFBIG;
            content.clear();
            errno = error;
            return false;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
        if (done == content.size())
            content.resize(std::min(max_size + 1, content.size() * 2));
    }
    content.resize(done);
    return true;
}

} // namespace descriptor

int open_input_file(const std::string& native) {
    struct stat st;
    const int fd = descriptor::open_regular_file(native, O_RDONLY | O_NOCTTY, st);
    return fd < 0 ? -1 : descriptor::blocking(fd);
}

bool read_input_file(const std::string& native, size_t max_size, std::string& content) {
    content.clear();
    const int fd = open_input_file(native);
    if (fd < 0)
        return false;
    const bool read = descriptor::read_whole(fd, max_size, content);
    const int error = errno;
    ::close(fd);
    errno = error;
    return read;
}

} // namespace ko_win
