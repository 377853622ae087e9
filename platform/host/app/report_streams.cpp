#include "report_streams.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

namespace ko_host_app {

checked_descriptor_buffer::checked_descriptor_buffer(int fd) : f_fd(fd) {
    setp(f_buffer, f_buffer + sizeof f_buffer);
}

checked_descriptor_buffer::~checked_descriptor_buffer() {
    drain();
}

// What cannot be written is dropped, not kept: a reader that went away
// never comes back, and a buffer that only grew would hold the rest of the
// run's report for nothing.
bool checked_descriptor_buffer::drain() {
    const char* next = pbase();
    const char* const end = pptr();
    while (f_error == 0 && next < end) {
        const ssize_t n = ::write(f_fd, next, static_cast<size_t>(end - next));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            f_error = n < 0 ? errno : EIO;
        else
            next += n;
    }
    setp(f_buffer, f_buffer + sizeof f_buffer);
    return f_error == 0;
}

checked_descriptor_buffer::int_type checked_descriptor_buffer::overflow(int_type c) {
    if (!drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        if (traits_type::to_char_type(c) == '\n' && !drain())
            return traits_type::eof();
    }
    return traits_type::not_eof(c);
}

// Whole lines go out as they end; a text larger than the buffer goes out in
// buffer-sized pieces.
std::streamsize checked_descriptor_buffer::xsputn(const char* text, std::streamsize count) {
    if (f_error != 0)
        return 0;
    std::streamsize done = 0;
    while (done < count) {
        if (pptr() == epptr() && !drain())
            return done;
        const std::streamsize room = epptr() - pptr();
        const std::streamsize piece = std::min(room, count - done);
        std::memcpy(pptr(), text + done, static_cast<size_t>(piece));
        pbump(static_cast<int>(piece));
        done += piece;
    }
    if (std::memchr(text, '\n', static_cast<size_t>(count)) != nullptr)
        drain();
    return done;
}

int checked_descriptor_buffer::sync() {
    return drain() ? 0 : -1;
}

report_streams::report_streams()
    : f_previous_out(std::cout.rdbuf(&f_out)), f_previous_err(std::cerr.rdbuf(&f_err)) {}

report_streams::~report_streams() {
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(f_previous_out);
    std::cerr.rdbuf(f_previous_err);
}

namespace {

const char* status_word(int status) {
    return status == 0 ? "done" : status == 1 ? "failed" : status == 2 ? "refused" : "interrupted";
}

} // namespace

int report_streams::finish(const std::string& command, int status) {
    std::cout.flush();
    std::cerr.flush();
    const int out = f_out.error();
    if (out != 0)
        std::cerr << "ko_host" << (command.empty() ? "" : " " + command)
                  << ": standard output failed (" << std::strerror(out)
                  << "): the report there is cut short; the run itself ended with status "
                  << status << ", " << status_word(status)
                  << (status == 0 ? "; the status is 1 for the report" : "") << std::endl;
    if ((out != 0 || f_err.error() != 0) && status == 0)
        return 1;
    return status;
}

} // namespace ko_host_app
