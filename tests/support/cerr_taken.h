// What std::cerr takes while a cerr_taken lives, and in how many insertions:
// a line of the stand-ins' notes and boxes must come as one.
#pragma once

#include <iostream>
#include <sstream>

namespace ko_test {

class cerr_taken : public std::stringbuf {
public:
    cerr_taken() : f_previous(std::cerr.rdbuf(this)) {}
    ~cerr_taken() override { std::cerr.rdbuf(f_previous); }
    cerr_taken(const cerr_taken&) = delete;
    cerr_taken& operator=(const cerr_taken&) = delete;
    int insertions = 0;

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        ++insertions;
        return std::stringbuf::xsputn(text, count);
    }

private:
    std::streambuf* f_previous;
};

} // namespace ko_test
