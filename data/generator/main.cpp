// ko_sample_gen: writes the deterministic sample document.
#include "options.h"
#include "sample_document.h"

#include <cstdio>
#include <exception>

// Exits with 2 on a command-line error (message plus usage on stderr), 1 on a failure while
// writing, and 0 on success or help.
int main(int argc, char** argv) {
    using namespace ko_sample;
    Command_line line;
    try {
        // argv + 1 skips the program name.
        line = parse_command_line(argc - 1, argv + 1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ko_sample_gen: %s\n%s", e.what(), usage_text);
        return 2;
    }
    // Help is checked only after a full parse, so a bad argument next to --help still exits with
    // 2.
    if (line.help) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    try {
        Sample_summary s = write_sample(line.folder, line.options);
        std::printf("ko_sample_gen: %zu layers; relief: %zu isolines, %zu vertices "
                    "(grid %g m, interval %g m)\n",
                    s.layers, s.relief_isolines, s.relief_vertices, s.relief_plan.cell,
                    s.relief_plan.interval);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ko_sample_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
