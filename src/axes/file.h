// File handle of the library's binary writers: a path and one buffered
// stream, opened for reading and writing in binary mode.
#pragma once

#include <cstdio>
#include <string>

class Tko_file {
public:
    Tko_file() {}
    ~Tko_file();

    // Stores the path and opens it with mode "wb+" (created, or emptied when
    // it exists; the run-time library refuses a link at the name). A stream
    // still open is closed first. Gives 0 when open; otherwise reports
    // msg_cannot_open_file and gives 1.
    int create(const char* path);
    // Closes the stream, if one is open. Gives nonzero (and reports
    // msg_write_error) when buffered bytes could not be written out; a
    // handle without a stream gives 0.
    int close();

    // Place the stream at `offset` bytes from the start or from the end of
    // the file. Nonzero when the handle is not open or the stream cannot be
    // placed there; the latter, which on a full disk is the failure to write
    // out buffered bytes, is reported as msg_write_error.
    int seek(int offset);
    int seek_from_end(int offset);

    // Read or write `count` bytes at the current position as one item. Give
    // 0 when the item was transferred whole; otherwise report the read or
    // write error and give 1. A count of 0 transfers nothing and gives 0. On
    // a handle that is not open they do nothing and give 1 (the failed open
    // was reported already).
    int read(void* destination, int count);
    int write(const void* bytes, int count);

    void report_open_error();
    void report_read_error();
    void report_write_error();

    const char* path() const { return f_path.c_str(); }
    bool is_open() const { return f_stream != nullptr; }

private:
    // The last transfer on the stream; switching between reading and
    // writing needs a positioning call in between.
    enum last_transfer { transfer_none, transfer_read, transfer_write };

    int place(int offset, int origin);
    int switch_transfer(last_transfer next);

    std::string f_path;
    std::FILE* f_stream = nullptr;
    last_transfer f_last = transfer_none;
};
