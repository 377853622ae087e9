// The processes a test starts, looked at through /proc and waited for. A
// test acts on the process it started once that process itself shows it is
// ready (it runs the program, holds the file, catches the signal): never
// once some other process does, nor after a pause that only makes it likely.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace ko_test {

// Whether the process runs the program: its executable is that file.
bool runs_program(pid_t pid, const std::string& program);

// Whether one of the process's own descriptors has the file open.
bool holds_open(pid_t pid, const std::string& path);

// Whether the process has a handler of its own for the signal: it catches it,
// neither ignoring it nor leaving it to its default action.
bool catches(pid_t pid, int signal);

// The state letter of the process ('R' running, 'S' asleep, 'Z' ended and not
// yet waited for...); '\0' when there is no such process.
char state_of(pid_t pid);

// Waits until ready() holds, looking again every few milliseconds, for at
// most the seconds given; false when it does not hold by then or the process
// ends first.
bool wait_until(pid_t pid, const std::function<bool()>& ready, int seconds);

// Waits for a child process to end, for at most the seconds given: true,
// with its wait status, when it does; else it is killed (SIGKILL), waited
// for, and false (the status then tells the kill).
bool ended_within(pid_t pid, int seconds, int& status);

// A child process of the test: one that has not been waited for when the
// object goes is killed and waited for, so that no test leaves a process of
// its own behind, whatever failed.
class child_process {
public:
    explicit child_process(pid_t pid) : f_pid(pid) {}
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;
    pid_t pid() const { return f_pid; }
    bool wait_until(const std::function<bool()>& ready, int seconds) const {
        return !f_waited && ko_test::wait_until(f_pid, ready, seconds);
    }
    bool ended_within(int seconds, int& status);

private:
    pid_t f_pid;
    bool f_waited = false;
};

} // namespace ko_test
