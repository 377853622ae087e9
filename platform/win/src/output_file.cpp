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
#include <cstdio>

#include "descriptor.h"
#include "handlers.h"
#include "ko_win_standin.h"

namespace ko_win {

using descriptor::blocking;
using descriptor::refuse;

namespace {

// The host's handler, once for an opening: not again for an opening it
// makes itself, which would find what it is completing half done.
void before_output_opening() {
    static thread_local bool running = false;
    if (running)
        return;
    const output_opening_handler handler = handlers::output_opening();
    if (!handler)
        return;
    struct running_while {
        bool& flag;
        explicit running_while(bool& f) : flag(f) { flag = true; }
        ~running_while() { flag = false; }
    } during(running);
    handler();
}

int open_output(const std::string& native, int flags, bool* created) {
    if (created != nullptr) {
        *created = false;
        if ((flags & (O_CREAT | O_EXCL)) == O_CREAT) {
            // Asked for as a new file first: only then is it known to be this
            // opening's own. One that is there is then opened as it stands.
            const int fd = open_output(native, flags | O_EXCL, created);
            if (fd >= 0 || errno != EEXIST)
                return fd;
            flags &= ~O_CREAT;
        }
    }
    struct stat st;
    const int fd = descriptor::open_regular_file(native, (flags & ~O_TRUNC) | O_NOFOLLOW, st);
    if (fd < 0)
        return -1;
    if (st.st_nlink > 1)
        return refuse(fd, EMLINK);
    // Made here (O_EXCL) it is empty already. One that was there is emptied
    // only once it is known to be the output's own file.
    const bool made = (flags & O_EXCL) != 0;
    if (!made && (flags & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0)
        return refuse(fd, errno);
    const int opened = blocking(fd);
    // A file made here and then refused is nobody's: it goes again.
    if (opened < 0 && made) {
        const int error = errno;
        struct stat now;
        if (::lstat(native.c_str(), &now) == 0 && now.st_dev == st.st_dev &&
            now.st_ino == st.st_ino)
            ::unlink(native.c_str());
        errno = error;
    }
    if (created != nullptr)
        *created = opened >= 0 && made;
    return opened;
}

} // namespace

// The handler runs before the file is made, so that what it completes is on
// disk before any file that follows it.
int open_output_file(const std::string& native, int flags, bool* created) {
    before_output_opening();
    return open_output(native, flags, created);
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

namespace {

// A new file of its own named `base`, or `base-2` and so on when that name
// is taken: a file or link of the name already there is never written
// through. The name made goes into `made`.
int create_new_file(const std::string& base, mode_t mode, std::string& made) {
    int fd = -1;
    for (int n = 1; fd < 0 && n <= 100; ++n) {
        made = base + (n > 1 ? "-" + std::to_string(n) : "");
        fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        made.clear();
    return fd;
}

// The owner and group of the file replaced, as far as the process may set
// them (a group the user is not in stays the user's own), and then its
// permission bits, which a change of owner could clear.
bool take_owner_and_mode(int fd, const struct stat& replaced) {
    // Not being allowed to is no failure: the file then stays the process's.
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
    return ::fchmod(fd, replaced.st_mode & 0777) == 0;
}

// The folder's entries reach the disk too, so that the rename is not lost
// with a power cut. The new file is in place by then: a folder that cannot
// be synced (some file systems refuse it) does not undo the save.
void sync_folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// The new file is made with the replaced file's permission bits already
// (the umask can only narrow them), so that its text is never open to more
// users than the old file was, and it is synced before it takes the old
// file's place: a power cut leaves the old file or the whole new one, never
// an empty file where the old one was.
bool replace_file(const std::string& target, const std::string& base, const std::string& text) {
    struct stat replaced;
    const bool replaces = ::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
    std::string made;
    const int fd = create_new_file(base, replaces ? replaced.st_mode & 0777 : 0666, made);
    if (fd < 0)
        return false;
    bool done =
        (!replaces || take_owner_and_mode(fd, replaced)) && write_all(fd, text) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    // The last moment a replacement can still be called off: once the run
    // is interrupted the file stays as it was.
    if (done && interruption() != 0) {
        done = false;
        error = EINTR;
    }
    if (done && ::rename(made.c_str(), target.c_str()) != 0) {
        done = false;
        error = errno;
    }
    if (!done) {
        ::unlink(made.c_str());
        errno = error;
        return false;
    }
    sync_folder_of(target);
    return true;
}

} // namespace ko_win
