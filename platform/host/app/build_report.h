// What the host application tells of one build, alike on both roads (ko_host
// build and each Apply of the dialog in ko_host click): every message box on
// standard output as "[caption] text"; on success the outputs written; the
// values that an output's table could not hold as given, as warnings; after
// a failure the reason, each output not written (refused, removed as not
// complete, or never come to) and each output kept complete.
//
// One record of a build serves both roads, kept by the stand-ins beneath the
// system: the record of output files (ko_win::output_files), into which the
// run-time library enters every file that the system's own writers (the axis
// and label files) and its projection files open for writing, the host every
// file it makes for a new feature class (the crossings, the relief and the
// graphs), and both every write or close of those files that failed; the
// files the dialog's checks asked about before the build
// (ko_win::asked_files), which name every output the build was to write; and
// the host's record of changed texts (ko_host::changed_texts).
#pragma once

#include <string>
#include <vector>

#include "ko_win_standin.h"

namespace ko_host_app {

// Prints a message box as "[caption] text" on standard output, and answers it
// as the user who accepts it: OK, or yes to a question.
int print_message_box(const ko_win::message_box_call& box);

// Prints every message box with print_message_box while it lives.
class printed_message_boxes {
public:
    printed_message_boxes();
    ~printed_message_boxes();
    printed_message_boxes(const printed_message_boxes&) = delete;
    printed_message_boxes& operator=(const printed_message_boxes&) = delete;

private:
    ko_win::message_box_handler f_previous;
};

// Starts the record of one build, before the checks that precede it: what
// was recorded before is forgotten.
void start_build_record();

// What the recorded build did, in the order it did it. Paths are Linux paths
// in UTF-8, shown with their control characters escaped.
struct build_outcome {
    // The system built it, and every output is whole: each of its files was
    // written in full and closed without an error, its projection file last.
    bool built = false;
    // The run was interrupted before the outputs were judged: the build
    // failed, whatever the system got to.
    bool interrupted = false;
    // Why a build the system reported built still failed: an output of it is
    // not whole ("" otherwise).
    std::string broken;
    // Built: each output shapefile written (its .shp).
    std::vector<std::string> written;
    // Failed: each output refused ("<path>: <reason>"), made and removed as
    // not complete ("<path>: removed, not complete: <reason>"), or never
    // come to ("<path>").
    std::vector<std::string> not_written;
    // Failed: each output complete before the failure, left on disk (.shp).
    std::vector<std::string> kept;
    // Per output and field, the values its table could not hold as given.
    std::vector<std::string> warnings;
};

// Ends the record of one build, given whether the system reported it built.
// The shapefiles the host made and still holds are finished first (their
// index and headers written if they are not yet, and the files written
// through closed),
// so that every file of every output has been written and closed when the
// outputs are judged. After a failure the outputs the build
// made and did not complete are removed: only the files it made, and only
// while their names still name those very files; then the folders it made
// (ko_win::made_folders) that are left empty, on the same terms.
build_outcome finish_build_record(bool system_built);

// The text (the system's, in UTF-8) with each file of the build that it
// names (an output, or a file the dialog's checks asked about) as the user's
// system names it: the system writes its paths with '\\' where the dialog
// derived them, and a user who looks for the path in a log finds it so.
std::string with_native_paths(const std::string& text);

// Tells the outcome of a failed build on standard error, one line each after
// "ko_host <command>: ": the reason (the interruption first when the run
// was interrupted; the host's last error when the build left one, or why an
// output is not whole; with_native_paths), each output not written and each
// kept.
void print_failed_build(const std::string& command, const build_outcome& outcome,
                        const std::string& host_error);

// "ko_host <command>: written: <path>" on standard output, one line for each.
void print_written_outputs(const std::string& command, const std::vector<std::string>& written);

// "ko_host <command>: warning: <warning>" on standard error, one line for
// each but an empty one.
void print_warnings(const std::string& command, const std::vector<std::string>& warnings);

} // namespace ko_host_app
