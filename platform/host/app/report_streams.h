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
#include <vector>

namespace ko_host_app {

// A stream buffer on a descriptor that writes whole lines: each line goes
// out in one write, as it ends, so that standard output and standard error,
// sent to one pipe or terminal, keep the order in which the command told
// them, and runs that share one log (`xargs -P4 ... 2>>log`) never mix
// within a line. A flush writes the lines ended so far and keeps the line
// begun; the rest goes at write_out. A write holds whole lines of at most
// PIPE_BUF bytes in all, which a pipe takes in one piece; to a regular file
// it holds every line ended, a longer one too.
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
    // Writes out everything held, a last line without its end too; false
    // once a write has failed or the report was cut.
    bool write_out();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Writes out the lines ended (everything when all), keeping a line
    // begun at the buffer's start; false once a write has failed or the
    // report was cut.
    bool drain(bool all);
    // Room for one more character: the lines ended go out; a line that
    // fills the buffer makes it grow, up to a bound, past which it goes
    // out in pieces.
    bool make_room();
    // How much of [next, end) the next write takes: whole lines where they
    // fit within the bound of one write.
    size_t piece(const char* next, const char* end) const;

    int f_fd;
    bool f_regular_file;
    int f_error = 0;
    int f_cut_by = 0;
    std::vector<char> f_buffer;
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
