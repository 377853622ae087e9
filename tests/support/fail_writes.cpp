#include "support/fail_writes.h"

#include "support/command.h"
#include "support/files.h"

#include <cstdlib>
#include <stdexcept>

namespace ko_test {

const char* const fail_writes_library = KO_FAIL_WRITES_LIB;

namespace {

// A word for the shell as it stands: inside single quotes, where only a
// single quote itself needs care.
std::string quoted(const std::string& value) {
    std::string result = "'";
    for (char c : value)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::string preload_env(const std::string& library) {
    const size_t slash = library.rfind('/');
    std::string preload = library.substr(slash + 1), path = library.substr(0, slash);
    if (const std::string own = environment("LD_PRELOAD"); !own.empty())
        preload += ":" + own;
    if (const std::string own = environment("LD_LIBRARY_PATH"); !own.empty())
        path += ":" + own;
    return "LD_PRELOAD=" + quoted(preload) + " LD_LIBRARY_PATH=" + quoted(path) + " ";
}

namespace {

// Why the shim does not load into a program started with its variables;
// empty when it does. A program it loads into leaves its count at exit.
std::string load_problem() {
    const temp_folder folder;
    const std::string count_file = folder.file("count");
    const std::string out =
        run(preload_env(fail_writes_library) + "KO_FAIL_UNDER=" + quoted(folder.path()) +
            " KO_FAIL_COUNT_FILE=" + quoted(count_file) + " /bin/true 2>&1");
    if (read_fail_count(count_file) == 0)
        return "";
    return "the write-failing shim " + std::string(fail_writes_library) +
           " does not load into a program started with " + preload_env(fail_writes_library) +
           (out.empty() ? "(the loader said nothing)" : "(" + out + ")") +
           ": a test that uses it would test nothing";
}

} // namespace

std::string fail_writes_env(unsigned long at, const std::string& under, fail_mode mode,
                            const std::string& signal, const std::string& count_file,
                            const std::string& mkdir_error) {
    static const std::string problem = load_problem();
    if (!problem.empty())
        throw std::runtime_error(problem);
    std::string result = preload_env(fail_writes_library) + "KO_FAIL_UNDER=" + quoted(under) + " ";
    if (at != 0)
        result += "KO_FAIL_AT=" + quoted(std::to_string(at)) + " ";
    if (mode == fail_mode::full)
        result += "KO_FAIL_MODE='full' ";
    if (!signal.empty())
        result += "KO_FAIL_SIGNAL=" + quoted(signal) + " ";
    if (!count_file.empty())
        result += "KO_FAIL_COUNT_FILE=" + quoted(count_file) + " ";
    if (!mkdir_error.empty())
        result += "KO_FAIL_MKDIR=" + quoted(mkdir_error) + " ";
    // The test's own options (detect_leaks, abort_on_error) stay; a later
    // option wins, so the one the shim needs goes last.
    std::string asan = environment("ASAN_OPTIONS");
    if (!asan.empty())
        asan += ":";
    return result + "ASAN_OPTIONS=" + quoted(asan + "verify_asan_link_order=0") + " ";
}

long read_fail_count(const std::string& count_file) {
    const std::string text = read_file(count_file);
    if (text.empty() || text.back() != '\n' || text.size() > 19)
        return -1;
    long count = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        count = count * 10 + (text[i] - '0');
    }
    return text.size() > 1 ? count : -1;
}

} // namespace ko_test
