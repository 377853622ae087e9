// The generator's command line:
//   ko_sample_gen <out-folder> [--relief-vertices N] [--crossing-layers K]
#pragma once

#include "sample_document.h"

#include <string>

namespace ko_sample {

const size_t max_relief_vertices = 10000000;
const int max_crossing_layers = 100;

struct Command_line {
    bool help = false;
    std::string folder;
    Sample_options options;
};

extern const char* const usage_text;

// Reads the arguments after the program name; throws std::invalid_argument
// with a message for the user on anything it cannot accept.
Command_line parse_command_line(int argc, const char* const* argv);

} // namespace ko_sample
