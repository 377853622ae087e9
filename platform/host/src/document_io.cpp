// What reading and writing documents share: files read whole with a bound,
// and the description parsed with the place of its first problem.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "document_io.h"
#include "ko_host_standin.h"
#include "ko_win_standin.h"

namespace ko_host {
namespace {

using json = nlohmann::json;

// "line L, column C" of a byte offset in a text.
std::string place_of(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
    size_t line_start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    size_t column =
        line_start == std::string::npos || offset == 0 ? offset : offset - line_start - 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column + 1);
}

// The library's tree builder with two changes: every problem, a number
// beyond a double's range included, becomes a document error naming the
// place; and nesting deeper than max_json_depth is refused before the tree
// grows that deep.
class bounded_builder {
public:
    bounded_builder(json& result, const std::string& text, const std::string& source)
        : dom_(result, true), text_(text), source_(source) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) {
        return dom_.number_float(v, s);
    }
    bool string(json::string_t& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return deeper() && dom_.start_object(n); }
    bool key(json::string_t& v) { return dom_.key(v); }
    bool end_object() { return --depth_, dom_.end_object(); }
    bool start_array(std::size_t n) { return deeper() && dom_.start_array(n); }
    bool end_array() { return --depth_, dom_.end_array(); }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) {
        // A syntax error names its place itself; a number beyond a double's
        // range does not, and is placed at its token, which ends at position.
        const std::string what = e.what();
        if (what.find(" at line ") != std::string::npos)
            throw document_error(source_ + ": not a JSON text: " + what);
        const size_t start = token.size() < position ? position - token.size() : 0;
        throw document_error(source_ + ": not a JSON text: " + place_of(text_, start) + ": " +
                             what);
    }

private:
    bool deeper() {
        if (++depth_ > max_json_depth)
            throw document_error(source_ + ": not a JSON text: nested deeper than " +
                                 std::to_string(max_json_depth) + " levels");
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    const std::string& text_;
    const std::string& source_;
    int depth_ = 0;
};

// A shapefile's main and index files begin with its file code 9994,
// big-endian, in a header of 100 bytes.
bool is_shapefile(const std::string& text) {
    return text.size() >= 100 && text.compare(0, 4, std::string("\0\0\x27\x0A", 4)) == 0;
}

// A dBASE table: a head of 32 bytes and one of 32 bytes per field, ended by
// 0x0D; the head gives the header's length in bytes 8 and 9, little-endian.
bool is_dbase_table(const std::string& text) {
    if (text.size() < 33)
        return false;
    const size_t header = static_cast<unsigned char>(text[8]) |
                          static_cast<size_t>(static_cast<unsigned char>(text[9])) << 8;
    return header >= 33 && header <= text.size() && (header - 1) % 32 == 0 &&
           text[header - 1] == '\x0D';
}

// A file given as a description that holds no JSON text at all, a shapefile
// most often, is named as what it is rather than by the parser's first
// complaint. Outside its strings a JSON text has no control byte but
// space, tab and line ends, and inside them every one is escaped.
void refuse_binary(const std::string& text, const std::string& source) {
    if (is_shapefile(text))
        throw document_error(source + " is a shapefile, not a document description");
    if (is_dbase_table(text))
        throw document_error(source + " is a shapefile's dBASE table, not a document description");
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", c);
            throw document_error(source +
                                 " is not a document description (no JSON: the control byte " +
                                 byte + " at " + place_of(text, i) + ")");
        }
    }
}

} // namespace

std::string input_error(const std::string& kind, const std::string& path, int error,
                        size_t max_size) {
    if (error == EINVAL)
        return kind + " " + path + " is not a regular file";
    if (error == EFBIG)
        return kind + " " + path + " is larger than " + std::to_string(max_size) + " bytes";
    return kind + " " + path + " does not open: " + std::strerror(error);
}

std::string folder_of(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

bool described_file(const std::string& path, std::string& file) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        file = path;
        return true;
    }
    char target[PATH_MAX];
    if (!::realpath(path.c_str(), target))
        return false;
    file = target;
    return true;
}

std::string read_regular_file(const std::string& path, size_t max_size, const std::string& kind) {
    std::string content;
    if (ko_win::read_input_file(path, max_size, content))
        return content;
    throw document_error(input_error(kind, path, errno, max_size));
}

std::string read_regular_file(const std::string& path, size_t max_size) {
    return read_regular_file(path, max_size, "the file");
}

nlohmann::json parse_description(const std::string& text, const std::string& source) {
    refuse_binary(text, source);
    json result;
    bounded_builder builder(result, text, source);
    json::sax_parse(text, &builder);
    return result;
}

} // namespace ko_host
