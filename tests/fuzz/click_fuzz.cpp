// Fuzz target: a user script of ko_host click, read by the host
// application's reader and played on the real profile dialog over a fresh
// copy of the sample document, as the click plays it. The files that its
// builds write stay in that copy, which goes after the input. Every script,
// however hostile, ends as a script error, a failed play or a finished one:
// never in a crash, a leak, a hang or a sanitizer's report.
//
// Bounds that keep an input quick: a script of more than 64 steps (a dialog
// takes a few dozen), or with more than two clicks of "Применить" (each may
// run a whole build), is only read, not played. Nor is a script with a file
// or folder that leads out of the copy, so that no input writes elsewhere.
// To watch a script play, give it to ko_host click on the sample.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app_support.h"
#include "esri_com/esriframework_tlb.h"
#include "fuzz_support.h"
#include "ko_host_standin.h"
#include "ko_vcl_standin.h"
#include "profile/selvor_form.h"
#include "support/ansi_path.h"
#include "user_script.h"

using namespace ko_host_app;

namespace ko_host_app {
// The command table belongs to ko_host's main; nothing here looks it up.
const std::vector<command>& commands() {
    static const std::vector<command> none;
    return none;
}
} // namespace ko_host_app

namespace {

constexpr size_t max_steps = 64;
constexpr size_t max_applies = 2;

bool worth_playing(const std::vector<user_step>& steps) {
    size_t applies = 0;
    for (const user_step& step : steps)
        applies += step.action == "click" && step.value == u8"Применить";
    return steps.size() <= max_steps && applies <= max_applies;
}

// Whether the step's path, as the play hands it to the system (where '\'
// separates too), stays in the folder. A path the play refuses stays.
bool stays_in(const user_step& step, const std::string& folder) {
    if (step.action != "file" && step.action != "folder")
        return true;
    std::string native;
    try {
        native = ko_win::native_path(system_path(step.value));
    } catch (const path_error&) {
        return true;
    }
    const std::string normal = std::filesystem::path(native).lexically_normal().string();
    return normal == folder || normal.compare(0, folder.size() + 1, folder + "/") == 0;
}

// The call's result, the call made again while a signal interrupts it
// (-1 with EINTR): libFuzzer's own signals (the timer of -timeout) come
// without SA_RESTART, and a file call they cut short is no finding.
template <class Call> long retried(Call call) {
    long result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

[[noreturn]] void copy_failed(const char* what, const std::string& path) {
    ko_fuzz::fail(std::string("cannot ") + what + " " + path + ": " + std::strerror(errno));
}

// Copies a regular file by reads and writes, each retried when a signal
// interrupts it; std::filesystem::copy copies with sendfile, which then
// fails with EINTR.
void copy_file(const std::string& from, const std::string& to) {
    const int in = retried([&] { return ::open(from.c_str(), O_RDONLY | O_CLOEXEC); });
    if (in < 0)
        copy_failed("open", from);
    const int out =
        retried([&] { return ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); });
    if (out < 0)
        copy_failed("make", to);
    static char buffer[1 << 16];
    for (long n; (n = retried([&] { return ::read(in, buffer, sizeof buffer); })) != 0;) {
        if (n < 0)
            copy_failed("read", from);
        for (long done = 0, written; done < n; done += written)
            if ((written = retried([&] { return ::write(out, buffer + done, n - done); })) < 0)
                copy_failed("write", to);
    }
    ::close(in);
    // Linux releases the descriptor whatever close returns: it is not retried.
    if (::close(out) != 0 && errno != EINTR)
        copy_failed("close", to);
}

// Copies a folder with its folders and files, which is all the sample holds.
void copy_folder(const std::string& from, const std::string& to) {
    if (retried([&] { return ::mkdir(to.c_str(), 0755); }) != 0)
        copy_failed("make", to);
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::string target = to + "/" + entry.path().filename().string();
        if (entry.is_directory())
            copy_folder(entry.path().string(), target);
        else
            copy_file(entry.path().string(), target);
    }
}

// A copy of the sample document, the current folder while it lives (the
// fuzzer's own files are written in the folder it was started in).
class sample_copy {
public:
    sample_copy()
        : f_root(ko_fuzz::scratch() + "/run"), f_started_in(std::filesystem::current_path()) {
        std::filesystem::remove_all(f_root);
        copy_folder(KO_SAMPLE_DIR, f_root);
        std::filesystem::current_path(f_root);
    }
    ~sample_copy() {
        std::filesystem::current_path(f_started_in);
        std::filesystem::remove_all(f_root);
    }
    sample_copy(const sample_copy&) = delete;
    sample_copy& operator=(const sample_copy&) = delete;

    const std::string& root() const { return f_root; }

private:
    std::string f_root;
    std::filesystem::path f_started_in;
};

// As ko_host click: the dialog played while the command's click runs, and
// a step left over when it has closed fails the play.
void play(const std::vector<user_step>& steps, const std::string& document) {
    TComInterface<Esriframework_tlb::IApplication> application = ko_host::open_document(document);
    user_player player(steps, application);
    show_profile_dialog(application);
    player.finish();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ko_fuzz::start_host();
    ko_win::set_registry_file(ko_fuzz::scratch() + "/registry.reg");
    ko_win::set_short_path_dir(ko_fuzz::scratch() + "/short");
    ko_win::set_sleep_handler([](DWORD) {});
    ko_vcl::set_help_handler([](int) { return false; });
    HMODULE form =
        LoadLibraryA(ko_win::ansi_path(ko_test::ansi_path_to(KO_CLICK_FORM_MODULE)).c_str());
    if (!form)
        ko_fuzz::fail("the dialog's form module does not load");
    ko_vcl::set_resource_instance(form);
    // The play prints every step and box; thousands of inputs would bury
    // the fuzzer's own report.
    std::cout.setstate(std::ios::failbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script = ko_fuzz::scratch() + "/script.json";
    ko_fuzz::write_file(script, data, size);
    std::vector<user_step> steps;
    try {
        steps = read_user_script(script);
    } catch (const script_error&) {
        return 0;
    }
    if (!worth_playing(steps))
        return 0;
    sample_copy copy;
    for (const user_step& step : steps)
        if (!stays_in(step, copy.root()))
            return 0;
    play(steps, copy.root() + "/document.json");
    return 0;
}
