// The program fail_writes_test preloads the shim into: it writes a file
// through every intercepted call, another through a fopencookie stream,
// closes a third that it opened and never wrote through its descriptor,
// writes a fourth outside the shim's folder and a line to standard output,
// and prints
// what each call gave back, one line each, so that the test reads the run as
// a transcript.
//   fail_writes_probe <folder> <outside folder> [--handle]
// --handle records SIGINT, SIGTERM, SIGHUP and SIGQUIT instead of dying of
// them; the line of the call that raised one is followed by
// "signal <number>".
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t g_signal = 0;

void record(int number) {
    g_signal = number;
}

void report(const std::string& line) {
    std::printf("%s\n", line.c_str());
    if (g_signal != 0) {
        std::printf("signal %d\n", static_cast<int>(g_signal));
        g_signal = 0;
    }
}

long size_of(int fd) {
    struct stat status;
    return fstat(fd, &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

bool is_closed(int fd) {
    return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

std::string result_text(long result, int error) {
    std::string text = std::to_string(result);
    if (result < 0)
        text += std::string(" ") + (error == ENOSPC ? "ENOSPC" : std::strerror(error));
    return text;
}

// "<name> <result>", and on a failure the error and whether the file kept
// its size (a failed write must write nothing).
template <class Call>
void step(const char* name, int fd, Call call) {
    const long before = size_of(fd);
    errno = 0;
    const long result = call();
    const int error = errno;
    std::string line = std::string(name) + " " + result_text(result, error);
    if (result < 0)
        line += size_of(fd) == before ? " unchanged" : " changed";
    report(line);
}

// "<name> <result> closed|open": a close, failed or not, must close.
void close_step(const char* name, int fd) {
    errno = 0;
    const long result = close(fd);
    const int error = errno;
    report(std::string(name) + " " + result_text(result, error) + (is_closed(fd) ? " closed" : " open"));
}

int open_new(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

// A stream written through write() and closed through close(), as the
// project's own output streams are: glibc's fopen streams would bypass the
// shim.
ssize_t cookie_write(void* cookie, const char* data, size_t size) {
    const int fd = *static_cast<int*>(cookie);
    ssize_t written = 0;
    step("stream write", fd, [&] { return written = write(fd, data, size); });
    return written < 0 ? 0 : written; // fopencookie's contract: 0 on an error
}

int cookie_close(void* cookie) {
    const int fd = *static_cast<int*>(cookie);
    const bool failed = close(fd) != 0;
    const int error = errno;
    report(std::string("stream close ") + (failed ? result_text(-1, error) : "0") +
           (is_closed(fd) ? " closed" : " open"));
    return failed ? -1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--handle") != 0)) {
        std::fprintf(stderr, "usage: fail_writes_probe <folder> <outside folder> [--handle]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0); // the lines before a fatal signal stay
    if (argc == 4)
        for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            std::signal(number, record);
    const std::string folder = argv[1], outside = argv[2];

    const int fd = open_new(folder + "/a.dat");
    if (fd < 0) {
        std::perror("a.dat");
        return 1;
    }
    char de[] = "de", f[] = "f";
    const iovec parts[] = {{de, 2}, {f, 1}};
    step("write", fd, [&] { return write(fd, "abc", 3); });
    step("writev", fd, [&] { return writev(fd, parts, 2); });
    step("pwrite", fd, [&] { return pwrite(fd, "ghi", 3, 6); });
    step("pwrite64", fd, [&] { return pwrite64(fd, "jkl", 3, 9); });
    step("ftruncate", fd, [&] { return ftruncate(fd, 10); });
    step("ftruncate64", fd, [&] { return ftruncate64(fd, 8); });
    step("fsync", fd, [&] { return fsync(fd); });
    step("fdatasync", fd, [&] { return fdatasync(fd); });
    close_step("close", fd);

    int stream_fd = open_new(folder + "/b.txt");
    FILE* stream = fopencookie(&stream_fd, "w", {nullptr, cookie_write, nullptr, cookie_close});
    if (stream_fd < 0 || stream == nullptr) {
        std::perror("b.txt");
        return 1;
    }
    std::fputs("stream\n", stream);
    report(std::string("fclose ") + std::to_string(std::fclose(stream)));

    // Written through the C library's own stream, which the shim does not
    // see; then opened and closed without a write.
    FILE* plain = std::fopen((folder + "/d.dat").c_str(), "w");
    if (plain == nullptr || std::fputs("kept", plain) < 0 || std::fclose(plain) != 0) {
        std::perror("d.dat");
        return 1;
    }
    close_step("unwritten close", open((folder + "/d.dat").c_str(), O_RDWR));

    const int outside_fd = open_new(outside + "/c.dat");
    step("outside write", outside_fd, [&] { return write(outside_fd, "abc", 3); });
    close_step("outside close", outside_fd);

    step("stdout write", 1, [] { return write(1, "stdout\n", 7); });
    return 0;
}
