/*
 * Parses the generator's arguments into a Command_line, starting from defaults with
 * crossing_layers set to the six own geological layers. It throws std::invalid_argument with a
 * message for the user at the first argument it rejects. Options may come before or after the
 * folder, and a repeated option overrides the earlier one.
 */
#include "options.h"

#include "geology.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace ko_sample {

const char* const usage_text =
    "usage: ko_sample_gen <out-folder> [--relief-vertices N] [--crossing-layers K]\n"
    "Writes the sample document (document.json, area1/shape, area1/geology) into the folder.\n"
    "  --relief-vertices N  at least N relief isoline vertices (1 to 10000000); the relief is\n"
    "                       traced on a finer grid, then with a narrower interval, until it\n"
    "                       has that many; without it: 50 m grid, 10 m interval\n"
    "  --crossing-layers K  K geological layers (0 to 100, default 6)\n";

namespace {

long long number(const std::string& option, const char* text, long long low, long long high) {
    std::string value = text;
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(value.c_str(), &end, 10);
    // The digits-only test rejects signs, spaces and empty text, which strtoll would otherwise
    // accept or skip. "-5" fails here, while "007" passes as 7. ERANGE then catches numbers beyond
    // long long, before the range check.
    bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || errno == ERANGE || *end != '\0' || n < low || n > high)
        throw std::invalid_argument(option + " needs a whole number from " + std::to_string(low) +
                                    " to " + std::to_string(high) + ", not '" + value + "'");
    return n;
}

} // namespace

Command_line parse_command_line(int argc, const char* const* argv) {
    Command_line line;
    line.options.crossing_layers = sample_geology_count;
    for (int k = 0; k < argc; ++k) {
        std::string arg = argv[k];
        // Help does not stop parsing, so later invalid arguments still throw.
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--relief-vertices" || arg == "--crossing-layers") {
            if (k + 1 >= argc)
                throw std::invalid_argument(arg + " needs a value");
            if (arg == "--relief-vertices")
                line.options.relief_vertices =
                    size_t(number(arg, argv[++k], 1, (long long)max_relief_vertices));
            else
                line.options.crossing_layers = int(number(arg, argv[++k], 0, max_crossing_layers));
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw std::invalid_argument("unknown option " + arg);
        } else if (line.folder.empty()) {
            line.folder = arg;
        } else {
            throw std::invalid_argument("more than one output folder: " + arg);
        }
    }
    // The folder may stay empty only when help was asked for.
    if (line.folder.empty() && !line.help)
        throw std::invalid_argument("no output folder given");
    return line;
}

} // namespace ko_sample
