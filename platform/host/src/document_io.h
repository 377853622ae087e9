// What reading and writing documents share: host strings for one call, the
// message of the last failed host call, bounded file reading and the parse
// of a description.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "host_object.h"

namespace ko_host {

// A host string freed when the holder goes.
class bstr_holder {
public:
    explicit bstr_holder(BSTR text) : text_(text) {}
    ~bstr_holder() { SysFreeString(text_); }
    bstr_holder(const bstr_holder&) = delete;
    bstr_holder& operator=(const bstr_holder&) = delete;
    operator BSTR() const { return text_; }

private:
    BSTR text_;
};

bstr_holder make_bstr_holder(const std::string& utf8);

// The description of the thread's error information, or "no reason given".
std::string last_error_text();

// Bounds of what a description may hold: its size, the size of a file it
// names (a projection file), the nesting of its JSON text and of its groups.
constexpr size_t max_description_size = 64u << 20;
constexpr size_t max_named_file_size = 1u << 20;
constexpr int max_json_depth = 1000;
constexpr int max_group_depth = 200;

// Why a file was not read (the errno of ko_win::read_input_file or
// open_input_file), naming the file as kind says: not a regular file (a fifo
// or a device), larger than max_size, or what the system refused.
std::string input_error(const std::string& kind, const std::string& path, int error,
                        size_t max_size);

// The folder of a file as its path gives it: "." for a bare file name,
// which lies in the current folder.
std::string folder_of(const std::string& path);

// The file a description's path names: the path as given, or, when it is a
// symbolic link, the file the link leads to (through links to links),
// absolute, so that a save replaces that file and keeps the link, and the
// paths in the description are taken from that file's folder. false with
// errno when a link leads to no file (ENOENT, ELOOP).
bool described_file(const std::string& path, std::string& file);

// read_regular_file with the file named as kind says ("the description
// file"), so that a message gives the file's role and its cause once.
std::string read_regular_file(const std::string& path, size_t max_size, const std::string& kind);

// The JSON text of a description. Every problem of the text, a number beyond
// a double's range and nesting deeper than max_json_depth included, throws
// document_error naming the source and the line and column. A text that
// holds no JSON at all (a shapefile, a dBASE table, other binary data) is
// named as not a document description.
nlohmann::json parse_description(const std::string& text, const std::string& source);

} // namespace ko_host
