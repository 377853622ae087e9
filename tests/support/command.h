// Commands run through the shell by tests.
#pragma once

#include <string>

namespace ko_test {

// The command's standard output (" 2>&1" at its end adds its errors); its exit
// status goes to status, -1 when it did not start or did not end normally.
std::string run(const std::string& command, int* status = nullptr);

// The arguments of `ko_host build` that follow the section (--section-layer
// and --section-oid) and build the generated sample as the dialog's defaults
// with the demo's six crossing layers do: every output under geols1.
extern const char* const sample_build_arguments;

} // namespace ko_test
