#include "build_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "ko_host_standin.h"

namespace ko_host_app {

int print_message_box(const ko_win::message_box_call& box) {
    std::cout << "[" << box.caption_utf8 << "] " << box.text_utf8 << std::endl;
    return (box.type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

printed_message_boxes::printed_message_boxes()
    : f_previous(ko_win::set_message_box_handler(print_message_box)) {}

printed_message_boxes::~printed_message_boxes() {
    ko_win::set_message_box_handler(std::move(f_previous));
}

void start_build_record() {
    ko_win::clear_output_files();
    ko_win::clear_made_folders();
    ko_host::clear_changed_texts();
    ko_host::clear_read_feature_classes();
}

namespace {

// The extension of a path in lower case, with its dot ("" when it has none);
// base gets the path without it, lexically normal: the host, the run-time
// library and the class library may each write a doubled separator where
// the others do not.
std::string extension_of(const std::string& path, std::string& base) {
    const size_t dot = path.rfind('.');
    const bool none = dot == std::string::npos || path.find('/', dot) != std::string::npos;
    base = std::filesystem::path(none ? path : path.substr(0, dot)).lexically_normal().string();
    if (none)
        return "";
    std::string extension = path.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool is_shapefile_part(const std::string& extension) {
    return extension == ".shp" || extension == ".shx" || extension == ".dbf" || extension == ".cpg";
}

std::string shown(const std::string& path) {
    return ko_win::printable_text(path);
}

// One output of the build as the record shows it: the files of one
// shapefile, a path without its extension.
struct recorded_output {
    std::string base;
    bool opened = false;                   // a .shp, .shx, .dbf or .cpg of it was opened
    std::vector<ko_win::output_file> made; // the files of it this build made
    bool finished = false;                 // its .prj was opened after its other files
    std::string refusal;                   // the first of its files refused, with why
    std::string failure;                   // the first write or close of it that failed
    std::string stopped;                   // the interruption, when it failed the build

    std::string shp() const { return base + ".shp"; }
    std::string prj() const { return base + ".prj"; }
    // Whole: every file written in full and closed, its .prj last.
    bool complete() const { return opened && finished && refusal.empty() && failure.empty(); }
    // "<its .shp>: why it is not whole", or why alone when that names its
    // .shp first (a refused .shp).
    std::string named_fault() const {
        const std::string why = fault();
        const std::string named = shown(shp()) + ":";
        return why.compare(0, named.size(), named) == 0 ? why : shown(shp()) + ": " + why;
    }
    // Why it is not whole.
    std::string fault() const {
        if (!failure.empty())
            return failure;
        if (!refusal.empty())
            return refusal;
        return (stopped.empty() ? "the build failed" : stopped) + " before its projection file " +
               shown(prj()) + " was written";
    }
};

// A file the interruption kept from being written, or written in full, is
// told as the interruption's doing, not as the error the stand-ins gave it.
void take(recorded_output& output, const ko_win::output_file& file, const std::string& extension) {
    const std::string interrupted = ko_win::interruption_reason();
    if (file.write_error != 0) {
        if (output.failure.empty())
            output.failure =
                ko_win::interrupted_error(file.write_error)
                    ? interrupted + " before " + shown(file.path) + " was written in full"
                    : shown(file.path) +
                          " was not written in full: " + std::strerror(file.write_error);
        return;
    }
    if (file.error != 0) {
        if (output.refusal.empty())
            output.refusal = !ko_win::interrupted_error(file.error)
                                 ? shown(file.path) + ": " + std::strerror(file.error)
                             : extension == ".shp"
                                 ? shown(file.path) + ": " + interrupted + " before it was written"
                                 : interrupted + " before " + shown(file.path) + " was written";
        return;
    }
    if (is_shapefile_part(extension)) {
        output.opened = true;
        output.finished = false;
    } else if (extension == ".prj") {
        output.finished = true;
    }
    if (file.created)
        output.made.push_back(file);
}

// Each output of the build, in the order the build came to them. The build
// makes each output's files first (the host a new feature class's .shp,
// .shx, .dbf and .cpg; the system's own writers an axis or label file's
// .shp, .shx and .dbf), then writes its features, and its projection file
// (.prj) last, after the output's last feature and, for the relief and the
// graphs, after their axis and label files; the host writes a shapefile's
// index and headers before the next file is opened, or when it closes or
// flushes it, and notes a failure against that file. So an output is whole
// when its .prj was written after the last of its other files was opened,
// and none of its files was refused, or failed in a write or close, then or
// later.
std::vector<recorded_output> recorded_outputs(const std::vector<ko_win::output_file>& record) {
    std::vector<recorded_output> outputs;
    std::map<std::string, size_t> index;
    const std::string stopped =
        ko_win::interrupted_before_failure() ? ko_win::interruption_reason() : "";
    for (const ko_win::output_file& file : record) {
        std::string base;
        const std::string extension = extension_of(file.path, base);
        auto found = index.find(base);
        if (found == index.end()) {
            found = index.emplace(base, outputs.size()).first;
            outputs.emplace_back();
            outputs.back().base = base;
            outputs.back().stopped = stopped;
        }
        take(outputs[found->second], file, extension);
    }
    return outputs;
}

// Removes a file the build made while its name still names that very file;
// what keeps it, for the line that names the output ("" when it is gone).
// One put at its name since (by a user, or by another program) is no file
// of the build's, and stays.
std::string remove_made(const ko_win::output_file& made) {
    struct stat st;
    if (::lstat(made.path.c_str(), &st) != 0 && errno == ENOENT)
        return "";
    if (!ko_win::names_file(made.path, made.identity))
        return "; " + shown(made.path) +
               " is no longer the file the build made (another was put at its name): left as "
               "it is";
    if (::unlink(made.path.c_str()) == 0 || errno == ENOENT)
        return "";
    return "; " + shown(made.path) + " cannot be removed: " + std::strerror(errno);
}

// Removes the files the build made of an output it did not complete; the
// line that names the output. An output of which the build made only the
// projection file (an axis file after the one before it failed) had no
// shapefile to remove: the line says so.
std::string remove_output(const recorded_output& output) {
    const bool made_shapefile =
        std::any_of(output.made.begin(), output.made.end(), [](const ko_win::output_file& f) {
            std::string base;
            return is_shapefile_part(extension_of(f.path, base));
        });
    std::string line =
        made_shapefile
            ? shown(output.shp()) + ": removed, not complete: " + output.fault()
            : (output.refusal.empty() && output.failure.empty()
                   ? shown(output.shp()) + ": " +
                         (output.stopped.empty() ? "the build failed" : output.stopped) +
                         " before it was made"
                   : output.fault()) +
                  "; the projection file written for it, " + shown(output.prj()) + ", is removed";
    for (const ko_win::output_file& made : output.made)
        line += remove_made(made);
    return line;
}

// The outputs the dialog's checks asked about (each output's .shp) that
// the record does not name and that are not on disk: the build never came
// to them.
std::vector<std::string> never_come_to(const std::vector<recorded_output>& recorded) {
    std::set<std::string> named;
    for (const recorded_output& output : recorded)
        named.insert(output.base);
    std::vector<std::string> missing;
    for (const std::string& asked : ko_win::asked_files()) {
        std::string base;
        if (extension_of(asked, base) != ".shp" || !named.insert(base).second)
            continue;
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(asked, error)))
            missing.push_back(shown(asked));
    }
    return missing;
}

// Every output shapefile the build wrote, in order, each once.
std::vector<std::string> written_shapefiles(const std::vector<ko_win::output_file>& record) {
    std::vector<std::string> written;
    for (const ko_win::output_file& file : record) {
        std::string base;
        if (file.error == 0 && file.write_error == 0 && extension_of(file.path, base) == ".shp" &&
            std::find(written.begin(), written.end(), file.path) == written.end())
            written.push_back(file.path);
    }
    return written;
}

// Why a build the system reported built still failed: the first output
// that is not whole; "" when every one is.
std::string first_broken(const std::vector<recorded_output>& outputs) {
    for (const recorded_output& output : outputs)
        if (!output.complete())
            return "the cross-section was reported built, but the output " + shown(output.shp()) +
                   " is not whole: " + output.fault();
    return "";
}

// After a failed build: removes every output the build made and did not
// complete, and tells each output not written, in the order the build came
// to them, then those it never came to; the outputs kept whole; the
// outputs removed (their paths without extension).
void tell_failure(const std::vector<recorded_output>& outputs, build_outcome& outcome,
                  std::set<std::string>& removed) {
    for (const recorded_output& output : outputs) {
        if (output.complete()) {
            outcome.kept.push_back(shown(output.shp()));
        } else if (!output.made.empty()) {
            outcome.not_written.push_back(remove_output(output));
            removed.insert(output.base);
        } else if (!output.refusal.empty() || !output.failure.empty()) {
            outcome.not_written.push_back(output.named_fault());
        }
    }
    for (const std::string& missing : never_come_to(outputs))
        outcome.not_written.push_back(missing);
}

std::string values(long long count) {
    return std::to_string(count) + (count == 1 ? " value" : " values");
}

// Per output and field, as a dBASE writer warns of a text it cannot convert;
// none for an output that was removed.
std::vector<std::string> changed_text_warnings(const std::set<std::string>& removed) {
    std::vector<std::string> warnings;
    for (const ko_host::changed_text& c : ko_host::changed_texts()) {
        std::string base;
        extension_of(c.shapefile, base);
        if (removed.count(base))
            continue;
        warnings.push_back(shown(c.shapefile) + ", field " + shown(c.field) + ": " +
                           values(c.count) + " changed, holding characters the code page " +
                           std::to_string(c.code_page) + " of its table lacks; the first, \"" +
                           shown(c.first) + "\", is written as \"" + shown(c.written) + "\"");
    }
    return warnings;
}

// Whether the path, not following a link, still names the folder the build
// made: one put at its name since is another's.
bool names_made_folder(const ko_win::made_folder& made) {
    ko_win::file_identity found;
    return ko_win::folder_identity(made.path, found) && found.device == made.identity.device &&
           found.inode == made.identity.inode && found.generation == made.identity.generation;
}

// After a failed build, once its files are removed: removes each folder the
// build made that it left empty, the deepest first (the record holds a
// folder after the one that holds it), so that a folder emptied by the
// removal of the one in it goes too. rmdir removes no folder that holds
// anything (an output kept, a user's file put there meanwhile) and follows
// no link at the name. Nothing of it is told: a folder removed was not
// there before the build, and one kept holds what the lines name or what
// the user put there.
void remove_made_folders() {
    const std::vector<ko_win::made_folder> made = ko_win::made_folders();
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
        if (names_made_folder(*folder))
            ::rmdir(folder->path.c_str());
}

} // namespace

// An interrupted build is a failed one, whatever it got to: a signal that
// came while the files were finished too.
build_outcome finish_build_record(bool system_built) {
    ko_host::finish_shapefiles();
    const std::vector<ko_win::output_file> record = ko_win::output_files();
    const std::vector<recorded_output> outputs = recorded_outputs(record);
    build_outcome outcome;
    outcome.interrupted = ko_win::interruption() != 0;
    system_built = system_built && !outcome.interrupted;
    if (system_built)
        outcome.broken = first_broken(outputs);
    outcome.built = system_built && outcome.broken.empty();
    std::set<std::string> removed;
    if (outcome.built) {
        outcome.written = written_shapefiles(record);
    } else {
        tell_failure(outputs, outcome, removed);
        remove_made_folders();
    }
    outcome.warnings = changed_text_warnings(removed);
    return outcome;
}

std::string with_native_paths(const std::string& text) {
    std::vector<std::string> paths = ko_win::asked_files();
    for (const ko_win::output_file& file : ko_win::output_files())
        paths.push_back(file.path);
    // The longest first: a path that begins another is not taken for it.
    std::sort(paths.begin(), paths.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string blind = text; // every separator as '/'
    std::replace(blind.begin(), blind.end(), '\\', '/');
    std::string native = text;
    for (const std::string& path : paths)
        for (size_t at = 0; !path.empty() && (at = blind.find(path, at)) != std::string::npos;
             at += path.size())
            native.replace(at, path.size(), path);
    return native;
}

// An interrupted build fails whatever the system met on its way out (a file
// refused, a host call failed, each because the run was stopped): the
// interruption is the reason, alone. Only a failure that came before the
// signal is told after it.
void print_failed_build(const std::string& command, const build_outcome& outcome,
                        const std::string& host_error) {
    const std::string prefix = "ko_host " + command + ": ";
    std::string reason = outcome.broken.empty() ? host_error : outcome.broken;
    if (const std::string interrupted = ko_win::interruption_reason(); !interrupted.empty()) {
        if (ko_win::interrupted_before_failure())
            reason = interrupted;
        else if (reason.compare(0, interrupted.size(), interrupted) != 0)
            reason = interrupted + (reason.empty() ? "" : " — " + reason);
    }
    if (!reason.empty())
        std::cerr << prefix << "the reason: " << ko_win::printable_text(with_native_paths(reason))
                  << "\n";
    for (const std::string& output : outcome.not_written)
        std::cerr << prefix << "not written: " << output << "\n";
    for (const std::string& output : outcome.kept)
        std::cerr << prefix << "kept: " << output << "\n";
}

void print_written_outputs(const std::string& command, const std::vector<std::string>& written) {
    for (const std::string& path : written)
        std::cout << "ko_host " << command << ": written: " << shown(path) << "\n";
    std::cout.flush();
}

void print_warnings(const std::string& command, const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings)
        if (!warning.empty())
            std::cerr << "ko_host " << command << ": warning: " << warning << "\n";
}

} // namespace ko_host_app
