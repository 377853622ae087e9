// The host application: opens documents from their descriptions and runs
// commands on them. A new command is one more entry in the table below.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cmath>
#include <iostream>

#include "app_support.h"
#include "commands.h"
#include "report_streams.h"
#include "ko_host_standin.h"
#include "ko_win_standin.h"
#include "profile/selvor_checks.h"

namespace ko_host_app {

namespace {

// The scale denominator of a scale code (1 / denominator).
std::string denominator_of(double code) {
    return std::to_string(std::lround(1 / code));
}

// The build's usage, its defaults being the dialog's own.
const std::string& build_usage() {
    static const std::string text =
        "--document <document.json> --section-layer <layer> [--section-oid <id>]\n"
        "        --relief-layer <layer> [--relief-field " +
        std::string(selvor_default_relief_field) + "] [--x-scale " +
        denominator_of(selvor_default_x_scale_code) + "]\n        [--y-scale " +
        denominator_of(selvor_default_y_scale_code) +
        "] --relief-file <ramrl.shp>\n"
        "        [--line-cross <layer>=<file.shp>]... [--polygon-cross <layer>=<file.shp>]...\n"
        "        [--grav-layer <layer> [--grav-field " +
        selvor_default_graph_field +
        "] --grav-file <gravl.shp>]\n"
        "        [--magn-layer <layer> [--magn-field " +
        selvor_default_graph_field +
        "] --magn-file <magnl.shp>]\n"
        "        [--save <out.json>]";
    return text;
}

} // namespace

const std::vector<command>& commands() {
    static const std::vector<command> table = {
        {"open", "<document.json> [--save <out.json>]",
         "opens a document, prints its outline and saves it when asked", run_open},
        {"build", build_usage().c_str(),
         "builds the cross-section on a document; once built, saves the document to --save\n"
         "      when it is given (the document itself only when --save names it)",
         run_build},
        {"register", "<library>", "registers a COM server library (its DllRegisterServer)",
         run_register, true, true},
        {"unregister", "<library>", "unregisters a COM server library (its DllUnregisterServer)",
         run_unregister, true, true},
        {"click", "--document <document.json> [--script <actions.json>] [--save <out.json>]",
         "opens a document, creates the registered toolbar and clicks its command; the user\n"
         "      script, a JSON list of steps, plays the dialog (without one: the defaults, then\n"
         "      Apply). Each step is one action on a text as the dialog shows it, with '?'\n"
         "      for a letter its code page lacks:\n"
         "        {\"tab\": caption}  {\"click\": button}  {\"pick\": item of a drop-down list}\n"
         "        {\"check\" | \"uncheck\" | \"select\": item of a list}\n"
         "        {\"file\": path for the save dialog of \"...\"}\n"
         "        {\"folder\": existing folder for the folder picker of \"...\"}\n"
         "      \"in\": caption, in any step but tab, names a control of the step's kind that\n"
         "      the caption labels on the form shown (else the form's first such control):\n"
         "      a frame's caption labels what the frame holds, any other caption the row it\n"
         "      stands in; a caption that labels no control of that kind is refused, and so\n"
         "      is a text that more than one item of the list shows.\n"
         "      Relative paths are taken from where click is called; e.g. on the sample\n"
         "      document\n"
         "        [{\"tab\": \"Рельеф\"}, {\"pick\": \"1 : 100 000\", \"in\": "
         "\"Горизонтальный\"},\n"
         "         {\"click\": \"Применить\"}]",
         run_click, true},
    };
    return table;
}

// The problem often quotes an argument as given: its control characters are
// shown escaped, so that none reaches the terminal.
int usage_error(const command& c, const std::string& problem) {
    std::cerr << "ko_host " << c.name << ": " << ko_win::printable_text(problem) << "\n"
              << "usage: ko_host " << c.name << " " << c.usage << "\n";
    return 2;
}

} // namespace ko_host_app

namespace {

void print_usage(std::ostream& out) {
    out << "usage: ko_host <command> [arguments]\n"
           "       ko_host --help | <command> --help\ncommands:\n";
    for (const ko_host_app::command& c : ko_host_app::commands())
        out << "  " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
    out << "exit status: 0 done, 1 failed (or its report cut short), 2 input refused before\n"
           "anything was done, 128 + n interrupted by signal n before its change was committed\n";
}

int usage() {
    print_usage(std::cerr);
    return 2;
}

// Why the environment names none of the stand-in's files that the command
// uses; empty when it names them all.
std::string environment_refusal(const ko_host_app::command& c) {
    if (c.uses_registry)
        if (std::string refusal = ko_win::registry_file_refusal(); !refusal.empty())
            return refusal;
    return c.uses_short_paths ? ko_win::short_path_dir_refusal() : "";
}

// SIGINT (Ctrl-C), SIGQUIT (Ctrl-\), SIGTERM and SIGHUP are noted, not
// obeyed at once: the stand-ins then refuse new outputs, writes and host
// calls of a build, the build stops at its next step, and the command
// removes and names what it made and could not complete, as after any
// failed build; a report that waits for its reader waits no more. A kill
// that cannot be caught (SIGKILL) leaves what was being written.
void note_signal(int signal) {
    ko_win::note_interruption(signal);
}

// A signal the command was started with ignored (nohup, a background job of
// a script) stays ignored: the user asked the run to outlive it.
void catch_interruptions() {
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : ko_win::interruption_signals()) {
        struct sigaction given {};
        if (sigaction(signal, nullptr, &given) == 0 && given.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

// A reader that goes away (SIGPIPE) and a file-size limit (SIGXFSZ) would
// end the run where it stands, an output cut short and nothing said. Ignored,
// each fails the write that met it (EPIPE, EFBIG), which is told and cleaned
// up as any failed write.
void ignore_write_signals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// A standard descriptor the command was started without (`ko_host ... >&-`)
// would be taken by the first file the run opens, and the report written
// into it: a user's shapefile opened for update, say. Each one closed is
// held by /dev/null opened to be read only, so that a write to it fails
// (EBADF) and is told as any failed write of the report.
bool hold_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor is this one: those below it are open.
        const int held = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (held == fd)
            continue;
        if (held >= 0)
            ::close(held);
        return false;
    }
    return true;
}

// The usual status of a run the signal ended: 128 + the signal's number. A
// signal that came once the command had committed its change (the document
// saved, the registry written) is too late to undo it: the run ends as the
// work it finished, and says so.
int interrupted_status(const ko_host_app::command& c, int status) {
    const int signal = ko_win::interruption();
    if (signal == 0)
        return status;
    const std::string& committed = ko_host_app::committed_change();
    if (!committed.empty()) {
        std::cerr << "ko_host " << c.name << ": " << ko_win::signal_name(signal)
                  << " came once " << committed << ", too late to undo it: the run ends as it finished\n";
        return status;
    }
    std::cerr << "ko_host " << c.name << ": interrupted (" << ko_win::signal_name(signal) << ")\n";
    return 128 + signal;
}

bool asks_help(const std::string& argument) {
    return argument == "--help" || argument == "-h";
}

// "--help" anywhere after a command's name shows that command's usage.
bool command_help(const ko_host_app::command& c, int argc, char** argv) {
    for (int i = 2; i < argc; ++i)
        if (asks_help(argv[i])) {
            std::cout << "usage: ko_host " << c.name << " " << c.usage << "\n" << c.summary << "\n";
            return true;
        }
    return false;
}

// COM with the host's classes registered while the command runs.
class host_session {
public:
    host_session() {
        CoInitialize(nullptr);
        registered_ = SUCCEEDED(ko_host::register_classes());
    }
    ~host_session() {
        ko_host::revoke_classes();
        CoUninitialize();
    }
    bool ready() const { return registered_; }

private:
    bool registered_ = false;
};

} // namespace

namespace {

// The command named by the first argument, run; its status.
int dispatch(int argc, char** argv, std::string& command_name) {
    if (argc < 2)
        return usage();
    std::string name = argv[1];
    if (asks_help(name)) {
        print_usage(std::cout);
        return 0;
    }
    for (const ko_host_app::command& c : ko_host_app::commands()) {
        if (name != c.name)
            continue;
        command_name = c.name;
        if (command_help(c, argc, argv))
            return 0;
        if (const std::string refusal = environment_refusal(c); !refusal.empty()) {
            std::cerr << "ko_host " << c.name << ": " << refusal << "\n";
            return 2;
        }
        catch_interruptions();
        host_session session;
        if (!session.ready()) {
            std::cerr << "ko_host: the host's classes cannot be registered\n";
            return interrupted_status(c, 1);
        }
        return interrupted_status(c, c.run(ko_host_app::arguments(argv + 2, argv + argc)));
    }
    std::cerr << "ko_host: no command " << ko_win::printable_text(name) << "\n";
    return usage();
}

} // namespace

int main(int argc, char** argv) {
    // Without them held, no run: its report could land in any file.
    if (!hold_standard_descriptors()) {
        std::cerr << "ko_host: a standard descriptor is closed and /dev/null cannot hold it\n";
        return 2;
    }
    ignore_write_signals();
    ko_host_app::report_streams streams;
    std::string command;
    const int status = dispatch(argc, argv, command);
    return streams.finish(command, status);
}
