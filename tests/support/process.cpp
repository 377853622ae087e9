#include "support/process.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "support/files.h"

namespace ko_test {

namespace {

std::string proc(pid_t pid, const std::string& tail) {
    return "/proc/" + std::to_string(pid) + "/" + tail;
}

// Whether two paths lead to one file (the same device and inode).
bool same_file(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A descriptor that becomes readable when the process ends; -1 when the
// kernel gives none (the waits then look again every few milliseconds all
// the same, only without ending early).
int end_of(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Waits up to the milliseconds given for the process to end: whether it did.
bool ends_within(int end, int milliseconds) {
    if (end < 0) {
        ::usleep(static_cast<useconds_t>(milliseconds) * 1000);
        return false;
    }
    struct pollfd ended = {end, POLLIN, 0};
    return ::poll(&ended, 1, milliseconds) > 0;
}

} // namespace

bool runs_program(pid_t pid, const std::string& program) {
    return same_file(proc(pid, "exe"), program);
}

bool holds_open(pid_t pid, const std::string& path) {
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator(proc(pid, "fd"), error))
        if (same_file(fd.path().string(), path))
            return true;
    return false;
}

bool catches(pid_t pid, int signal) {
    std::istringstream status(read_file(proc(pid, "status")));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

char state_of(pid_t pid) {
    // "<pid> (<name>) <state> ...": the name may hold spaces and parentheses.
    const std::string stat = read_file(proc(pid, "stat"));
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '\0' : stat[close + 2];
}

bool wait_until(pid_t pid, const std::function<bool()>& ready, int seconds) {
    if (pid <= 0)
        return false;
    const int end = end_of(pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool found = false;
    while (!(found = ready()) && std::chrono::steady_clock::now() < deadline) {
        const char state = state_of(pid);
        if (state == '\0' || state == 'Z' || ends_within(end, 10))
            break;
    }
    if (end >= 0)
        ::close(end);
    return found;
}

bool ended_within(pid_t pid, int seconds, int& status) {
    if (pid <= 0)
        return false;
    const int end = end_of(pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool ended = false;
    while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid) &&
           std::chrono::steady_clock::now() < deadline)
        ends_within(end, 100);
    if (end >= 0)
        ::close(end);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    return ended;
}

child_process::~child_process() {
    if (f_pid <= 0 || f_waited)
        return;
    ::kill(f_pid, SIGKILL);
    int status = 0;
    ::waitpid(f_pid, &status, 0);
}

bool child_process::ended_within(int seconds, int& status) {
    if (f_waited)
        return false;
    f_waited = f_pid > 0;
    return ko_test::ended_within(f_pid, seconds, status);
}

} // namespace ko_test
