#include "core/str_util.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string str_shared_result;

void Tko_str_vec::clear() {
    f_items.clear();
}

int Tko_str_vec::count() const {
    return static_cast<int>(f_items.size());
}

const char* Tko_str_vec::item(int index) {
    f_work = f_items[static_cast<size_t>(index)];
    return f_work.c_str();
}

void Tko_str_vec::add(const char* text) {
    f_items.push_back(text != nullptr ? text : "");
}

namespace {

bool is_trimmed(char c) {
    return c == ' ' || c == '\r' || c == '\t' || c == '\n';
}

} // namespace

const char* str_trim(const char* text) {
    // Copied first: `text` may point into str_shared_result.
    std::string copy = text != nullptr ? text : "";
    size_t first = 0;
    size_t last = copy.size();
    while (first < last && is_trimmed(copy[first]))
        ++first;
    while (last > first && is_trimmed(copy[last - 1]))
        --last;
    str_shared_result = copy.substr(first, last - first);
    return str_shared_result.c_str();
}

bool str_is_blank(const char* text) {
    return str_trim(text)[0] == '\0';
}

const char* str_from_double(double value) {
    char buffer[1000];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    str_shared_result = buffer;
    return str_shared_result.c_str();
}

// strtol reads what "%d" reads (white space, sign, decimal digits) and, unlike
// the formatted input, says when the number is out of range.
bool str_to_int(const char* text, int* value) {
    if (text == nullptr)
        return false;
    char* end = nullptr;
    errno = 0;
    long read = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || read < INT_MIN || read > INT_MAX)
        return false;
    *value = static_cast<int>(read);
    return true;
}

// strtod reads what "%lg" reads; a value beyond the double range reads as
// an infinity, as the formatted input gives it.
bool str_to_double(const char* text, double* value) {
    if (text == nullptr)
        return false;
    char* end = nullptr;
    double read = std::strtod(text, &end);
    if (end == text)
        return false;
    *value = read;
    return true;
}

bool str_split(const char* text, const char* separators, Tko_str_vec& list) {
    list.clear();
    std::string token;
    if (separators == nullptr)
        separators = "";
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
        if (std::strchr(separators, *c) != nullptr) {
            list.add(token.c_str());
            token.clear();
        } else {
            token += *c;
        }
    }
    list.add(token.c_str());
    return true;
}
