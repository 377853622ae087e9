// Streams on output files whose every write and close is checked, and the
// note of an interruption. A stdio stream reports a failed write only to
// whoever looks at the result of the call that failed, and a writer that
// writes a header as it closes (shapelib's index, for one) looks at none:
// on a full disk such a file was cut short while its writer went on as if
// it were whole. Here the stream's own functions see each write and close
// and note the first failure in the record of output files, where a host
// tells a whole output from a broken one.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

#include "ko_win_standin.h"

namespace ko_win {
namespace {

struct checked_stream {
    int fd;
    std::string path;
    bool wrote = false;
    bool failed = false;

    // One failure a file: what follows a failed write adds nothing.
    void fail(int error) {
        if (failed)
            return;
        failed = true;
        note_output_failure(path, error);
    }
};

checked_stream* stream_of(void* cookie) {
    return static_cast<checked_stream*>(cookie);
}

ssize_t read_stream(void* cookie, char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = ::read(stream_of(cookie)->fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Writes all it is given; a partial count or -1 tells the stream of the
// failure, which sets its error indicator. Once the run is interrupted
// nothing more is written (EINTR): the build stops at its next write, not
// when the file it was writing is done.
ssize_t write_stream(void* cookie, const char* bytes, size_t size) {
    checked_stream* stream = stream_of(cookie);
    stream->wrote = true;
    if (interruption() != 0) {
        stream->fail(EINTR);
        errno = EINTR;
        return -1;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(stream->fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            stream->fail(error);
            errno = error;
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int seek_stream(void* cookie, off64_t* position, int whence) {
    const off64_t at = ::lseek64(stream_of(cookie)->fd, *position, whence);
    if (at < 0)
        return -1;
    *position = at;
    return 0;
}

// A close is not tried again after EINTR: the descriptor is gone by then.
// One that fails on a file never written lost nothing of it.
int close_stream(void* cookie) {
    checked_stream* stream = stream_of(cookie);
    const int result = ::close(stream->fd);
    if (result != 0 && stream->wrote)
        stream->fail(errno);
    const int error = errno;
    delete stream;
    errno = error;
    return result;
}

// fopencookie takes fdopen's modes but for 'b', which it does not know.
std::string cookie_mode(const char* mode) {
    std::string kept;
    for (const char* c = mode; *c; ++c)
        if (*c != 'b' && *c != 't')
            kept += *c;
    return kept;
}

volatile std::sig_atomic_t g_interruption = 0;

// The failures counted so far, and how many of them came before the
// interruption and before the record was started anew: a signal handler
// reads the count, so it is a lock-free atomic.
std::atomic<unsigned long> g_failures{0};
std::atomic<unsigned long> g_failures_before_interruption{0};
std::atomic<unsigned long> g_failures_before_record{0};
static_assert(std::atomic<unsigned long>::is_always_lock_free);

} // namespace

file_identity identity_of(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return {};
    int generation = 0;
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) != 0)
        generation = 0;
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
            static_cast<unsigned int>(generation)};
}

// Only a regular file is opened to be looked at: opening a device can act.
bool names_file(const std::string& native, const file_identity& identity) {
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const file_identity found = identity_of(fd);
    ::close(fd);
    return found.device == identity.device && found.inode == identity.inode &&
           found.generation == identity.generation;
}

FILE* checked_output_stream(int fd, const std::string& native, const char* mode) {
    checked_stream* stream = nullptr;
    try {
        stream = new checked_stream{fd, native};
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return nullptr;
    }
    const cookie_io_functions_t functions = {read_stream, write_stream, seek_stream, close_stream};
    FILE* file = ::fopencookie(stream, cookie_mode(mode).c_str(), functions);
    if (file == nullptr) {
        const int error = errno;
        delete stream;
        errno = error;
    }
    return file;
}

void note_interruption(int signal) noexcept {
    if (g_interruption != 0)
        return;
    g_failures_before_interruption = g_failures.load();
    g_interruption = signal;
}

int interruption() noexcept {
    return g_interruption;
}

const std::vector<int>& interruption_signals() {
    static const std::vector<int> signals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
    return signals;
}

std::string interruption_reason() {
    const int signal = interruption();
    return signal == 0 ? "" : "the run was interrupted (" + signal_name(signal) + ")";
}

bool interrupted_error(int error) noexcept {
    return error == EINTR && interruption() != 0;
}

void note_failure() noexcept {
    ++g_failures;
}

bool interrupted_before_failure() noexcept {
    return interruption() != 0 && g_failures_before_interruption <= g_failures_before_record;
}

void start_failure_count() noexcept {
    g_failures_before_record = g_failures.load();
}

std::string signal_name(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGQUIT:
        return "SIGQUIT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal " + std::to_string(signal);
    }
}

} // namespace ko_win
