// Standard output and standard error of a command, each written through a
// stream of its own whose every write is checked. A reader that goes away
// (a closed pipe: `ko_host build ... | head`; SIGPIPE is ignored, so the
// write fails with EPIPE) or a full disk under a redirection fails a write:
// the first failure is kept with its errno, and what the command prints after
// it on that stream is dropped. The command itself goes on, so that its
// outputs are made whole or removed and named as ever; its status then says
// that its report is not whole.
//
// A reader that stays but stops reading (a pager not scrolled, a pipe that
// no one drains) would hold a write, and with it the run, for as long as it
// stays: a write waits until the descriptor takes it or the run is
// interrupted. Once interrupted, a stream writes only what its descriptor
// takes at once and drops the rest, so that the run stops, cleans up and
// ends as any interrupted run.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace ko_host_app {

// A stream buffer on a descriptor: lines are written as they end (and
// everything at a flush), so that standard output and standard error, sent
// to one pipe or terminal, keep the order in which the command told them.
class checked_descriptor_buffer : public std::streambuf {
public:
    explicit checked_descriptor_buffer(int fd);
    ~checked_descriptor_buffer() override;
    checked_descriptor_buffer(const checked_descriptor_buffer&) = delete;
    checked_descriptor_buffer& operator=(const checked_descriptor_buffer&) = delete;
    // The errno of the first write that failed; 0 while none has.
    int error() const { return f_error; }
    // The signal that interrupted the run while the descriptor took no
    // more of the report, which is cut there; 0 while it took all.
    int cut_by() const { return f_cut_by; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Writes out what is buffered; false once a write has failed or the
    // report was cut.
    bool drain();

    int f_fd;
    int f_error = 0;
    int f_cut_by = 0;
    char f_buffer[4096];
};

// Puts std::cout and std::cerr on checked buffers of descriptors 1 and 2
// while it lives; the streams' own buffers come back when it goes.
class report_streams {
public:
    report_streams();
    ~report_streams();
    report_streams(const report_streams&) = delete;
    report_streams& operator=(const report_streams&) = delete;

    // The command's status once its report is written out: the status given
    // while both streams took all; else 1 in place of 0 (a status that says
    // the command failed or was interrupted stays), with a line on standard
    // error, while that one still writes, naming standard output when it
    // failed and why, or when the interruption cut it.
    int finish(const std::string& command, int status);

private:
    checked_descriptor_buffer f_out{1};
    checked_descriptor_buffer f_err{2};
    std::streambuf* f_previous_out;
    std::streambuf* f_previous_err;
};

} // namespace ko_host_app
