// What the host application tells of one build, alike on both roads (ko_host
// build and the dialog's Apply in ko_host click): every message box on
// standard output as "[caption] text"; on success the outputs written; the
// values that an output's table could not hold as given, as warnings; and
// after a failure the outputs not written, among them those the build made
// and could not complete, which are removed.
//
// One record of a build serves both roads, kept by the stand-ins beneath the
// system: the record of output files (ko_win::output_files), into which the
// run-time library enters every file that the system's own writers (the axis
// and label files) and its projection files open for writing, and the host
// every file it makes for a new feature class (the crossings, the relief and
// the graphs); and the host's record of changed texts
// (ko_host::changed_texts).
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

// Starts the record of one build: what was recorded before is forgotten.
void start_build_record();

// What the recorded build did, in the order it did it.
struct build_outcome {
    // Each output shapefile written (its .shp, a Linux path in UTF-8).
    std::vector<std::string> written;
    // After a failure: each output refused ("<path>: <reason>") or made and
    // removed as not complete ("<path>: removed, not complete: <reason>").
    std::vector<std::string> not_written;
    // Per output and field, the values its table could not hold as given.
    std::vector<std::string> warnings;
};

// Ends the record of one build that was built or failed. After a failure the
// outputs the build made and did not complete are removed first.
build_outcome finish_build_record(bool built);

// "ko_host <command>: written: <path>" on standard output, one line for each.
void print_written_outputs(const std::string& command, const std::vector<std::string>& written);

// "ko_host <command>: warning: <warning>" on standard error, one line for each.
void print_warnings(const std::string& command, const std::vector<std::string>& warnings);

} // namespace ko_host_app
