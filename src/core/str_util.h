// Small text routines on 8-bit strings and the string list they fill.
#pragma once

#include <string>
#include <vector>

// A list of owned string copies.
class Tko_str_vec {
public:
    Tko_str_vec() {}
    ~Tko_str_vec() {}

    void clear();
    int count() const;
    // Copies string `index` (0 to count - 1) into the work string and gives
    // its text, valid until the next `item` on this list.
    const char* item(int index);
    void add(const char* text);

private:
    std::string f_work;
    std::vector<std::string> f_items;
};

// Holds the result of str_trim and str_from_double (and the trimmed text
// after str_is_blank) until the next call of any of the three.
extern std::string str_shared_result;

// `text` without ' ', '\r', '\t' and '\n' at both ends, in str_shared_result.
// `text` may be the text of str_shared_result itself.
const char* str_trim(const char* text);

// True when str_trim of `text` is empty.
bool str_is_blank(const char* text);

// `value` formatted with "%g", in str_shared_result.
const char* str_from_double(double value);

// Reads a decimal int at the start of `text` (leading white space skipped,
// anything after the number ignored) as "%d" does. True when a number was
// read; otherwise, and for a number outside the int range, false with
// `*value` unchanged.
bool str_to_int(const char* text, int* value);

// The same for a double, as "%lg" reads it.
bool str_to_double(const char* text, double* value);

// Fills `list` with the pieces of `text` between the characters of
// `separators`; n separators always give n + 1 pieces, empty ones kept.
// Gives true.
bool str_split(const char* text, const char* separators, Tko_str_vec& list);
