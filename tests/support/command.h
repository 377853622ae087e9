// Commands run through the shell by tests.
#pragma once

#include <string>

namespace ko_test {

// The command's standard output (" 2>&1" at its end adds its errors); its exit
// status goes to status, -1 when it did not start or did not end normally.
std::string run(const std::string& command, int* status = nullptr);

} // namespace ko_test
