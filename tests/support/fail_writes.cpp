#include "support/fail_writes.h"

#include "support/files.h"

#include <cstdlib>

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

std::string fail_writes_env(unsigned long at, const std::string& under, fail_mode mode,
                            const std::string& signal, const std::string& count_file,
                            const std::string& mkdir_error) {
    std::string preload = fail_writes_library;
    const std::string own_preload = environment("LD_PRELOAD");
    if (!own_preload.empty())
        preload += ":" + own_preload;
    std::string result = "LD_PRELOAD=" + quoted(preload) + " KO_FAIL_UNDER=" + quoted(under) + " ";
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
