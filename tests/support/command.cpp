#include "support/command.h"

#include <sys/wait.h>

#include <cstdio>

namespace ko_test {

std::string run(const std::string& command, int* status) {
    std::string output;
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
    if (status != nullptr)
        *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

} // namespace ko_test
