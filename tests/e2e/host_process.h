// ko_host started directly, without a shell, for the end-to-end tests that
// hand it descriptors of their own (a socket, a pipe they hold open) and
// wait for the very process they started.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace e2e {

struct host_start {
    std::vector<std::string> args;  // after the program's name
    std::string folder;             // the run's current folder
    std::vector<std::string> env;   // "NAME=value", over the test's own
    std::vector<std::string> unset; // names left out, of both
    int out = 1;                    // the run's descriptor 1
    int err = 2;                    // the run's descriptor 2
};

// The process started; -1 when none could be. The test's own descriptors
// go with it only where they lack FD_CLOEXEC.
inline pid_t start_host(const host_start& s) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const auto same = [&](const std::string& other) {
            return other == name || other.rfind(name + "=", 0) == 0;
        };
        if (std::none_of(s.unset.begin(), s.unset.end(), same) &&
            std::none_of(s.env.begin(), s.env.end(), same))
            env.push_back(text);
    }
    for (const std::string& entry : s.env)
        if (std::find(s.unset.begin(), s.unset.end(), entry.substr(0, entry.find('='))) ==
            s.unset.end())
            env.push_back(entry);
    std::vector<char*> envp, argv = {const_cast<char*>(KO_HOST_EXE)};
    for (const std::string& entry : env)
        envp.push_back(const_cast<char*>(entry.c_str()));
    for (const std::string& arg : s.args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    envp.push_back(nullptr);
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(s.folder.c_str()) != 0 || ::dup2(s.out, 1) < 0 || ::dup2(s.err, 2) < 0)
            _exit(126);
        ::execve(KO_HOST_EXE, argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// The status the process ended with, as a shell gives it: 128 + n for one
// a signal ended; -1 when it cannot be had.
inline int wait_for(pid_t pid) {
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (got != pid)
        return -1;
    return WIFEXITED(status)     ? WEXITSTATUS(status)
           : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                 : -1;
}

} // namespace e2e
