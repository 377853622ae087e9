/*
 * Gives the fuzz targets their common setup and exits: start_host brings up COM and the host's
 * classes behind a message-box handler that answers at once, scratch hands out one temporary
 * folder per process that an exit handler removes, and fail turns any broken property into an
 * abort. The file helpers and library_entry end in fail when they cannot do their work, so a
 * target can use their results without checks.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ko_host_standin.h"
#include "ko_win_standin.h"
#include "support/ansi_path.h"

namespace ko_fuzz {

void start_host() {
    // The static's initialiser runs only on the first call, so COM starts and the classes register
    // once however many targets call this.
    static const bool started = [] {
        // Every message box answers OK at once, so no dialog can stop a run waiting for input.
        ko_win::set_message_box_handler([](const ko_win::message_box_call&) { return IDOK; });
        CoInitialize(nullptr);
        if (FAILED(ko_host::register_classes()))
            fail("the host's classes cannot be registered");
        return true;
    }();
    (void)started;
}

// The folder's name outlives every static object, so that the removal at
// exit can still read it.
const std::string& scratch() {
    // The string is allocated and never freed, so it is still valid when the exit handler reads it
    // after the static objects are gone.
    static const std::string* folder = [] {
        auto pattern =
            new std::string((std::filesystem::temp_directory_path() / "ko_fuzz_XXXXXX").string());
        // mkdtemp replaces the trailing XXXXXX in place, which is why the buffer has to be
        // writable.
        if (!::mkdtemp(pattern->data()))
            fail("no scratch folder");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch(), ec);
        });
        return pattern;
    }();
    return *folder;
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A file that failed to open also leaves the stream failed, so the one check covers both
    // opening and writing.
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        fail("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // An unreadable file leaves nothing to copy, and the result is then an empty string.
    content << in.rdbuf();
    return content.str();
}

void fail(const std::string& message) {
    std::fprintf(stderr, "ko_fuzz: %s\n", message.c_str());
    // Aborting makes the fuzzer record a broken property as a crash, with its input.
    std::abort();
}

void* library_entry(const char* library, const char* name) {
    HMODULE module = LoadLibraryA(ko_win::ansi_path(ko_test::ansi_path_to(library)).c_str());
    if (!module)
        fail(std::string("the library ") + library + " does not load");
    void* entry = reinterpret_cast<void*>(GetProcAddress(module, name));
    if (!entry)
        fail(std::string("the library ") + library + " lacks " + name);
    return entry;
}

} // namespace ko_fuzz
