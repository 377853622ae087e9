// The class library's base exception. It lives in the Windows stand-in so
// that the interface holder (utilcls.h) can throw it; the class library's
// stand-in makes it its own Exception.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(const std::string& message);
    ~Exception() override;
    const char* what() const noexcept override;

    // The message as 8-bit text of the ANSI code page.
    std::string Message;
};
