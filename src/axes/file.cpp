#include "axes/file.h"

#include "core/message_table.h"

#include <new>

Tko_file::~Tko_file() {
    close();
}

int Tko_file::create(const char* path) {
    close();
    f_last = transfer_none;
    try {
        f_path = path != nullptr ? path : "";
    } catch (const std::bad_alloc&) {
        // A path that cannot be stored counts as a failed open.
        path = nullptr;
    }
    if (path != nullptr)
        f_stream = std::fopen(path, "wb+");
    if (f_stream == nullptr) {
        report_open_error();
        return 1;
    }
    return 0;
}

int Tko_file::close() {
    if (f_stream == nullptr)
        return 0;
    int result = std::fclose(f_stream);
    f_stream = nullptr;
    if (result != 0) {
        report_write_error();
        return 1;
    }
    return 0;
}

int Tko_file::seek(int offset) {
    if (f_stream == nullptr || offset < 0)
        return 1;
    return place(offset, SEEK_SET);
}

int Tko_file::seek_from_end(int offset) {
    if (f_stream == nullptr)
        return 1;
    return place(offset, SEEK_END);
}

// Positioning writes out the buffered bytes first; on these write streams
// that is what fails (a full disk), so a failure is reported as a write
// error.
int Tko_file::place(int offset, int origin) {
    f_last = transfer_none;
    if (std::fseek(f_stream, offset, origin) == 0)
        return 0;
    report_write_error();
    return 1;
}

// The run-time library wants a positioning call between a write and a
// following read (and back); a seek by 0 from the current position is one.
int Tko_file::switch_transfer(last_transfer next) {
    if (f_last != transfer_none && f_last != next && std::fseek(f_stream, 0, SEEK_CUR) != 0)
        return 1;
    f_last = next;
    return 0;
}

int Tko_file::read(void* destination, int count) {
    if (f_stream == nullptr || count < 0)
        return 1;
    if (count == 0)
        return 0;
    if (switch_transfer(transfer_read) != 0 ||
        std::fread(destination, static_cast<size_t>(count), 1, f_stream) != 1) {
        report_read_error();
        return 1;
    }
    return 0;
}

int Tko_file::write(const void* bytes, int count) {
    if (f_stream == nullptr || count < 0)
        return 1;
    if (count == 0)
        return 0;
    if (switch_transfer(transfer_write) != 0 ||
        std::fwrite(bytes, static_cast<size_t>(count), 1, f_stream) != 1) {
        report_write_error();
        return 1;
    }
    return 0;
}

void Tko_file::report_open_error() {
    report_error_text(msg_cannot_open_file, f_path.c_str());
}

void Tko_file::report_read_error() {
    report_error_text(msg_read_error, f_path.c_str());
}

void Tko_file::report_write_error() {
    report_error_text(msg_write_error, f_path.c_str());
}
