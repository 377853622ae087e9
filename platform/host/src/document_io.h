// What reading and writing documents share: host strings for one call and
// the message of the last failed host call.
#pragma once

#include <string>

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

} // namespace ko_host
