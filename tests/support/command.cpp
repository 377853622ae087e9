/*
 * Runs shell commands for tests and collects their standard output, and holds the sample build
 * arguments that tests append after the section options.
 */
#include "support/command.h"

#include <sys/wait.h>

#include <cstdio>

namespace ko_test {

std::string run(const std::string& command, int* status) {
    std::string output;
    // Set first so that a popen failure still reports -1.
    if (status != nullptr)
        *status = -1;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int raw = pclose(pipe);
    // pclose waits for the command; WIFEXITED tells a normal exit from a killed command, which
    // gives -1.
    if (status != nullptr)
        *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

const char* const sample_build_arguments =
    " --relief-layer physl --relief-file geols1/ramr/ramrl.shp"
    " --polygon-cross STRA_units=geols1/STRA/STRA_units.shp"
    " --polygon-cross TECT_zones=geols1/TECT/TECT_zones.shp"
    " --polygon-cross PETR_bodies=geols1/PETR/PETR_bodies.shp"
    " --line-cross TECT_faults=geols1/TECT/TECT_faults.shp"
    " --line-cross drud_veins=geols1/DRUD/drud_veins.shp"
    " --line-cross faults_misc=geols1/faults_misc.shp"
    " --grav-layer gravl --grav-file geols1/gfys/gravl.shp"
    " --magn-layer magnl --magn-file geols1/gfys/magnl.shp";

} // namespace ko_test
