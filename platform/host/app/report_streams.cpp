#include "report_streams.h"

#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <iostream>

#include "ko_win_standin.h"

namespace ko_host_app {

namespace {

// Whether the descriptor takes a write now: waits until it does while the
// run goes on; once the run is interrupted, only asks. The interrupting
// signals are blocked from the look at the interruption until ppoll lets
// them in as it starts to wait, so that one that comes in between ends the
// wait instead of being missed: a write blocked in the kernel would be
// taken up again after the handler (SA_RESTART). A descriptor in error (a
// reader gone, a descriptor not open) counts as ready: its write fails and
// tells why.
bool takes_write(int fd) {
    sigset_t interrupting, previous;
    sigemptyset(&interrupting);
    for (int signal : ko_win::interruption_signals())
        sigaddset(&interrupting, signal);
    if (::pthread_sigmask(SIG_BLOCK, &interrupting, &previous) != 0)
        return true;
    struct pollfd wanted = {fd, POLLOUT, 0};
    const struct timespec at_once = {0, 0};
    int ready;
    do {
        const bool interrupted = ko_win::interruption() != 0;
        ready = ::ppoll(&wanted, 1, interrupted ? &at_once : nullptr, &previous);
    } while (ready < 0 && errno == EINTR);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // ppoll itself failing (no memory) leaves the write to tell.
    return ready != 0;
}

// The longest line held to go out in one write; a longer one goes out in
// pieces as it comes.
const size_t max_line = 64 * 1024;

bool is_regular_file(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

checked_descriptor_buffer::checked_descriptor_buffer(int fd)
    : f_fd(fd), f_regular_file(is_regular_file(fd)), f_buffer(PIPE_BUF) {
    setp(f_buffer.data(), f_buffer.data() + f_buffer.size());
}

checked_descriptor_buffer::~checked_descriptor_buffer() {
    write_out();
}

// A pipe that takes a write has room for PIPE_BUF bytes: a write of at most
// that many is taken whole without a wait, where a larger one could wait
// again for the rest, and one that holds whole lines comes out whole among
// the writes of other processes. A regular file takes any write at once,
// whole among the writes of others that append to it.
size_t checked_descriptor_buffer::piece(const char* next, const char* end) const {
    const size_t left = static_cast<size_t>(end - next);
    if (f_regular_file || left <= PIPE_BUF)
        return left;
    const char* line_end = nullptr;
    for (const char* at = next; at < next + PIPE_BUF; ++at)
        if (*at == '\n')
            line_end = at + 1;
    return line_end ? static_cast<size_t>(line_end - next) : PIPE_BUF;
}

// What cannot be written is dropped, not kept: a reader that went away
// never comes back, and a buffer that only grew would hold the rest of the
// run's report for nothing.
bool checked_descriptor_buffer::drain(bool all) {
    const char* next = pbase();
    const char* const held = pptr();
    const char* end = held;
    if (!all) {
        while (end > next && end[-1] != '\n')
            --end;
    }
    while (f_error == 0 && f_cut_by == 0 && next < end) {
        if (!takes_write(f_fd)) {
            f_cut_by = ko_win::interruption();
            break;
        }
        const ssize_t n = ::write(f_fd, next, piece(next, end));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            f_error = n < 0 ? errno : EIO;
        else
            next += n;
    }
    const size_t kept = f_error == 0 && f_cut_by == 0 ? static_cast<size_t>(held - end) : 0;
    std::memmove(f_buffer.data(), end, kept);
    setp(f_buffer.data(), f_buffer.data() + f_buffer.size());
    pbump(static_cast<int>(kept));
    return f_error == 0 && f_cut_by == 0;
}

bool checked_descriptor_buffer::make_room() {
    if (!drain(false))
        return false;
    if (pptr() < epptr())
        return true;
    if (f_buffer.size() >= max_line)
        return drain(true);
    const size_t held = f_buffer.size();
    f_buffer.resize(std::min(held * 2, max_line));
    setp(f_buffer.data(), f_buffer.data() + f_buffer.size());
    pbump(static_cast<int>(held));
    return true;
}

bool checked_descriptor_buffer::write_out() {
    return drain(true);
}

checked_descriptor_buffer::int_type checked_descriptor_buffer::overflow(int_type c) {
    if (f_error != 0 || f_cut_by != 0)
        return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    if (pptr() == epptr() && !make_room())
        return traits_type::eof();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    if (traits_type::to_char_type(c) == '\n' && !drain(false))
        return traits_type::eof();
    return c;
}

std::streamsize checked_descriptor_buffer::xsputn(const char* text, std::streamsize count) {
    if (f_error != 0 || f_cut_by != 0)
        return 0;
    std::streamsize done = 0;
    while (done < count) {
        if (pptr() == epptr() && !make_room())
            return done;
        const std::streamsize room = epptr() - pptr();
        const std::streamsize piece = std::min(room, count - done);
        std::memcpy(pptr(), text + done, static_cast<size_t>(piece));
        pbump(static_cast<int>(piece));
        done += piece;
    }
    if (std::memchr(text, '\n', static_cast<size_t>(count)) != nullptr)
        drain(false);
    return done;
}

// A flush (std::endl, std::cerr's after every insertion, std::cout's before
// std::cerr writes) leaves a line begun to be ended first.
int checked_descriptor_buffer::sync() {
    return drain(false) ? 0 : -1;
}

report_streams::report_streams()
    : f_previous_out(std::cout.rdbuf(&f_out)), f_previous_err(std::cerr.rdbuf(&f_err)) {}

report_streams::~report_streams() {
    f_out.write_out();
    f_err.write_out();
    std::cout.rdbuf(f_previous_out);
    std::cerr.rdbuf(f_previous_err);
}

namespace {

const char* status_word(int status) {
    return status == 0 ? "done" : status == 1 ? "failed" : status == 2 ? "refused" : "interrupted";
}

} // namespace

// A report that the interruption cut is told as the interruption's doing,
// not as a failure of its stream: nothing failed, its reader took no more.
int report_streams::finish(const std::string& command, int status) {
    f_out.write_out();
    f_err.write_out();
    const int out = f_out.error();
    const int out_cut_by = f_out.cut_by();
    if (out != 0 || out_cut_by != 0)
        std::cerr << "ko_host" << (command.empty() ? "" : " " + command) << ": "
                  << (out != 0 ? "standard output failed (" + std::string(std::strerror(out)) + ")"
                               : "the run was interrupted (" + ko_win::signal_name(out_cut_by) +
                                     ") while standard output was not read")
                  << ": the report there is cut short; the run itself ended with status " << status
                  << ", " << status_word(status)
                  << (status == 0 ? "; the status is 1 for the report" : "") << std::endl;
    const bool whole = out == 0 && out_cut_by == 0 && f_err.error() == 0 && f_err.cut_by() == 0;
    return !whole && status == 0 ? 1 : status;
}

} // namespace ko_host_app
