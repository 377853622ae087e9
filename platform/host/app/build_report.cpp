#include "build_report.h"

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
    ko_host::clear_changed_texts();
}

namespace {

// The extension of a path in lower case, with its dot ("" when it has none);
// base gets the path without it, lexically normal: the host and the
// run-time library may write a doubled separator each where the other
// does not.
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

std::string refusal_of(const ko_win::output_file& file) {
    return ko_win::printable_text(file.path) + ": " + std::strerror(file.error);
}

// One output of the build as the record shows it: the files of one
// shapefile, a path without its extension.
struct recorded_output {
    std::string base;
    bool opened = false;           // a .shp, .shx, .dbf or .cpg of it was opened
    std::vector<std::string> made; // those of them this build made
    std::string made_prj;          // its .prj, when this build made it
    bool finished = false;         // its .prj was written after its other files
    std::string refusal;           // the first of its files refused, with why
};

// Which outputs a failed build made and did not complete. The build makes
// each output's files first (the host a new feature class's .shp, .shx,
// .dbf and .cpg; the system's own writers an axis or label file's .shp, .shx
// and .dbf), then writes its features, and its projection file (.prj) last,
// after the output's last feature and, for the relief and the graphs, after
// their axis and label files. So an output is complete when the build went
// past it: the record shows its .prj written after the last of its other
// files was opened, and none of its files refused. Made by this build are
// the files whose opening in this build made them: the host makes a new
// class's files as new files and notes whether a .cpg or .prj was there; the
// run-time library asks for a file to be written as a new one first. Only
// those files are removed, never one that was there before (a .prj or .cpg
// written over in place), and outputs complete before the failure stay.
std::vector<recorded_output> recorded_outputs(const std::vector<ko_win::output_file>& record) {
    std::vector<recorded_output> outputs;
    std::map<std::string, size_t> index;
    for (const ko_win::output_file& file : record) {
        std::string base;
        const std::string extension = extension_of(file.path, base);
        auto found = index.find(base);
        if (found == index.end()) {
            found = index.emplace(base, outputs.size()).first;
            outputs.emplace_back();
            outputs.back().base = base;
        }
        recorded_output& output = outputs[found->second];
        if (file.error != 0 && output.refusal.empty())
            output.refusal = refusal_of(file);
        if (is_shapefile_part(extension)) {
            output.opened = true;
            output.finished = false;
            if (file.created)
                output.made.push_back(file.path);
        } else if (extension == ".prj") {
            output.finished = output.finished || file.error == 0;
            if (file.created)
                output.made_prj = file.path;
        }
    }
    return outputs;
}

bool complete(const recorded_output& output) {
    return output.opened && output.finished && output.refusal.empty();
}

// Removes a file the build made; what keeps it, for the line that names the
// output ("" when it is gone).
std::string remove_made(const std::string& path) {
    if (path.empty() || ::unlink(path.c_str()) == 0 || errno == ENOENT)
        return "";
    return "; " + ko_win::printable_text(path) + " cannot be removed: " + std::strerror(errno);
}

// Removes the files the build made for an output it did not complete; the
// line that names the output. An output of which the build made only the
// projection file (an axis file after the one before it failed) had no
// shapefile to remove: the line says so.
std::string remove_output(const recorded_output& output) {
    const std::string shp = ko_win::printable_text(output.base + ".shp");
    const std::string prj = ko_win::printable_text(output.base + ".prj");
    std::string line;
    if (!output.made.empty())
        line = shp + ": removed, not complete: " +
               (output.refusal.empty()
                    ? "the build failed before its projection file " + prj + " was written"
                    : output.refusal);
    else
        line = (output.refusal.empty() ? shp + ": the build failed before it was made"
                                       : output.refusal) +
               "; the projection file written for it, " + prj + ", is removed";
    for (const std::string& made : output.made)
        line += remove_made(made);
    return line + remove_made(output.made_prj);
}

// After a failed build: removes every output the build made and did not
// complete; the outputs not written, in the order the build came to them,
// and the shapefiles removed (their paths without extension).
std::vector<std::string> remove_incomplete(const std::vector<ko_win::output_file>& record,
                                           std::set<std::string>& removed) {
    std::vector<std::string> lines;
    for (const recorded_output& output : recorded_outputs(record)) {
        if (complete(output))
            continue;
        if (!output.made.empty() || !output.made_prj.empty()) {
            lines.push_back(remove_output(output));
            removed.insert(output.base);
        } else if (!output.refusal.empty()) {
            lines.push_back(output.refusal);
        }
    }
    return lines;
}

// Every output shapefile the build wrote, in order, each once.
std::vector<std::string> written_shapefiles(const std::vector<ko_win::output_file>& record) {
    std::vector<std::string> written;
    for (const ko_win::output_file& file : record) {
        std::string base;
        if (file.error == 0 && extension_of(file.path, base) == ".shp" &&
            std::find(written.begin(), written.end(), file.path) == written.end())
            written.push_back(file.path);
    }
    return written;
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
        warnings.push_back(ko_win::printable_text(c.shapefile) + ", field " +
                           ko_win::printable_text(c.field) + ": " + values(c.count) +
                           " changed, holding characters the code page " +
                           std::to_string(c.code_page) + " of its table lacks; the first, \"" +
                           ko_win::printable_text(c.first) + "\", is written as \"" +
                           ko_win::printable_text(c.written) + "\"");
    }
    return warnings;
}

} // namespace

build_outcome finish_build_record(bool built) {
    const std::vector<ko_win::output_file> record = ko_win::output_files();
    build_outcome outcome;
    std::set<std::string> removed;
    if (built)
        outcome.written = written_shapefiles(record);
    else
        outcome.not_written = remove_incomplete(record, removed);
    outcome.warnings = changed_text_warnings(removed);
    return outcome;
}

void print_written_outputs(const std::string& command, const std::vector<std::string>& written) {
    for (const std::string& path : written)
        std::cout << "ko_host " << command << ": written: " << ko_win::printable_text(path) << "\n";
    std::cout.flush();
}

void print_warnings(const std::string& command, const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings)
        std::cerr << "ko_host " << command << ": warning: " << warning << "\n";
}

} // namespace ko_host_app
