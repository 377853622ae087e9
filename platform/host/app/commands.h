// The commands of the host application. Each takes the arguments after its
// name and returns the exit status: 0 done, 1 failed, 2 wrong arguments.
#pragma once

#include <string>
#include <vector>

namespace ko_host_app {

using arguments = std::vector<std::string>;

struct command {
    const char* name;
    const char* usage; // the arguments after the name
    const char* summary;
    int (*run)(const arguments& args);
    // The stand-in's files the command uses, whose places the environment
    // gives: a variable that names none is refused before the command runs.
    bool uses_registry = false;
    bool uses_short_paths = false;
};

// Every command, for the dispatch in main.
const std::vector<command>& commands();

// Prints the usage of one command to standard error; returns 2.
int usage_error(const command& c, const std::string& problem);

int run_open(const arguments& args);
int run_build(const arguments& args);
int run_register(const arguments& args);
int run_unregister(const arguments& args);
int run_click(const arguments& args);

} // namespace ko_host_app
