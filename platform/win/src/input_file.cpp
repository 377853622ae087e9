// Files opened to be read. Only a regular file is read: a fifo would hold the
// reader for ever, and a device such as /dev/zero would feed it without end.
// The file is opened without waiting and its type is taken from the open file
// itself, so that nothing can be put in its place between a look and the open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "descriptor.h"
#include "ko_win_standin.h"

namespace ko_win {
namespace {

using descriptor::blocking;
using descriptor::refuse;

bool fail(int fd, int error, std::string& content) {
    content.clear();
    refuse(fd, error);
    return false;
}

} // namespace

int open_input_file(const std::string& native) {
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return refuse(fd, errno);
    if (!S_ISREG(st.st_mode))
        return refuse(fd, EINVAL);
    return blocking(fd);
}

// The size is checked before a byte is read, so that an oversized file is
// refused at once; a file that grows while it is read is refused too.
bool read_input_file(const std::string& native, size_t max_size, std::string& content) {
    content.clear();
    const int fd = open_input_file(native);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return fail(fd, errno, content);
    if (static_cast<unsigned long long>(st.st_size) > max_size)
        return fail(fd, EFBIG, content);
    content.resize(static_cast<size_t>(st.st_size) + 1);
    size_t done = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &content[done], content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(fd, errno, content);
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
        if (done > max_size)
            return fail(fd, EFBIG, content);
        if (done == content.size())
            content.resize(std::min(max_size + 1, content.size() * 2));
    }
    ::close(fd);
    content.resize(done);
    return true;
}

} // namespace ko_win
