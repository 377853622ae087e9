// ko_host register <library> and ko_host unregister <library>: load a COM
// server library and call its registration entry point, as the platform's
// registration tool does.
#include <filesystem>
#include <iostream>

#include "app_support.h"

namespace ko_host_app {
namespace {

// Loads the library, calls the entry point and reports; 0 done, 1 failed.
// `done` follows the library's path when the registry file was written,
// `unchanged` when the entry point changed nothing in it (an unregistration
// of a library that is not registered), which is no committed change.
int call_entry(const char* name, const arguments& args, const char* entry_name, const char* done,
               const char* unchanged) {
    if (args.empty() || args[0].empty())
        return usage_error(command_named(name), "no library given");
    if (args.size() != 1 || args[0].rfind("--", 0) == 0)
        return usage_error(command_named(name), "expected one library, not " + args.back());
    // The library registers the path it was loaded from: a character the
    // ANSI code page lacks would be registered as '?', and a control
    // character would make a registry entry no one can type.
    std::string ansi;
    try {
        ansi = system_path(args[0]);
    } catch (const path_error& e) {
        std::cerr << "ko_host " << name << ": " << e.what() << "\n";
        return 2;
    }
    const std::string path = ko_win::native_path(ansi);
    std::error_code error;
    const std::filesystem::file_status file = std::filesystem::status(path, error);
    if (!std::filesystem::is_regular_file(file)) {
        std::cerr << "ko_host " << name << ": " << args[0]
                  << (std::filesystem::exists(file) ? " is not a regular file\n"
                                                    : " does not exist\n");
        return 1;
    }
    HMODULE module = LoadLibraryA(ansi.c_str());
    if (!module) {
        std::cerr << "ko_host " << name << ": " << path << " cannot be loaded (error "
                  << GetLastError() << ")\n";
        return 1;
    }
    auto entry = reinterpret_cast<HRESULT (*)()>(
        reinterpret_cast<void*>(GetProcAddress(module, entry_name)));
    int status = 1;
    // The registry functions answer only a code; the stand-in tells why it
    // refused its file.
    ko_win::clear_file_refusal();
    const std::string registry = ko_win::printable_text(ko_win::registry_file());
    // The entry point's changes reach the registry file together, once it
    // has returned: a failure or an interruption on its way leaves the file
    // as it was, and one after the commit is too late to undo it. What the
    // interruption failed (the wait for the registry's lock, the commit) is
    // told as the interruption, which the refusal names first.
    ko_win::registry_batch batch;
    if (!entry) {
        std::cerr << "ko_host " << name << ": " << path << " is no COM server: it has no "
                  << entry_name << "\n";
    } else if (const HRESULT hr = entry(); FAILED(hr)) {
        const std::string refusal = ko_win::file_refusal();
        if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED) && !refusal.empty())
            std::cerr << "ko_host " << name << ": " << refusal << "\n";
        else
            std::cerr << "ko_host " << name << ": " << entry_name << " of " << path << " failed ("
                      << hex(hr) << ")"
                      << (refusal.empty() ? "; the registry is " + registry + ", left as it was"
                                          : ": " + refusal)
                      << "\n";
    } else if (const LONG committed = batch.commit(); committed == ERROR_CANCELLED) {
        std::cerr << "ko_host " << name << ": " << ko_win::file_refusal() << "\n";
    } else if (committed != ERROR_SUCCESS) {
        std::cerr << "ko_host " << name << ": " << entry_name << " of " << path
                  << " succeeded, but " << ko_win::file_refusal() << "\n";
    } else if (!batch.written()) {
        std::cout << "ko_host " << name << ": " << path << " " << unchanged << " the registry file "
                  << registry << ", which is left as it was\n";
        status = 0;
    } else {
        note_committed("the registry file " + registry + " was written");
        std::cout << "ko_host " << name << ": " << path << " " << done << " the registry file "
                  << registry << "\n";
        status = 0;
    }
    FreeLibrary(module);
    return status;
}

} // namespace

int run_register(const arguments& args) {
    return call_entry("register", args, "DllRegisterServer", "registered in", "needs no change in");
}

int run_unregister(const arguments& args) {
    return call_entry("unregister", args, "DllUnregisterServer", "unregistered from",
                      "is not registered in");
}

} // namespace ko_host_app
