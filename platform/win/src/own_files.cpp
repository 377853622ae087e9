/*
 * Reads path environment variables and rejects any value holding a control character, makes
 * relative paths absolute from the current folder, and keeps the last refusal sentence.
 * note_refusal stores that sentence, file_refusal reads it and clear_file_refusal empties it, all
 * under one mutex.
 */
#include "own_files.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "ko_win_standin.h"

namespace ko_win {
namespace {

// Guards g_refusal for all three functions that touch it.
std::mutex g_mutex;
std::string g_refusal;

} // namespace

namespace own_files {

bool path_variable(const char* name, std::string& value, std::string& refusal) {
    const char* set = std::getenv(name);
    value = set ? set : "";
    unsigned code = 0;
    if (find_control_character(value, &code) == std::string::npos)
        return true;
    refusal = std::string("the environment variable ") + name + " holds the control character " +
              control_escape(code) + ", which no file name of the stand-in may hold: \"" +
              printable_text(value) + "\"";
    // A refused value comes back empty, so a caller cannot use it by mistake.
    value.clear();
    return false;
}

std::string absolute_path(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    char folder[4096];
    // When the current folder cannot be read, the relative path is returned unchanged.
    if (!::getcwd(folder, sizeof folder))
        return path;
    const std::string base = folder;
    // Only one leading "./" is dropped: with the current folder "/home/u", "./a" becomes
    // "/home/u/a"; with "/", "b" becomes "/b".
    return (base == "/" ? base : base + "/") + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
}

std::string shown(const std::string& path) {
    return printable_text(path);
}

void note_refusal(const std::string& sentence) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_refusal = sentence;
}

} // namespace own_files

std::string file_refusal() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Returns a copy, so the caller holds no lock while using it.
    return g_refusal;
}

void clear_file_refusal() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_refusal.clear();
}

} // namespace ko_win
