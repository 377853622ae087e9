// The shared library's own texts (an English and a Russian block) and the
// hand-off of its failure reports to an installed message sink.
#pragma once

// Groups of the message table, in table order.
enum message_group {
    msg_group_general = 0,
    msg_group_grid = 1,
    msg_group_window = 2,
    msg_group_cell_func = 3,
    msg_group_vector = 4,
    msg_group_dialog = 5,
    msg_group_projection = 6,
    msg_group_reproject_shp = 7,
    msg_group_reproject_tif = 8,
    msg_group_object_stats = 9,
    msg_group_errors = 10,
    msg_group_cluster = 11
};

// Texts of msg_group_errors; each is a format text with one argument.
enum message_error {
    msg_no_memory = 0,        // %d: the requested size in bytes
    msg_cannot_open_file = 1, // %s: the file's path
    msg_read_error = 2,       // %s: the file's path
    msg_write_error = 3       // %s: the file's path
};

// Number of texts in each block of the table.
const int message_block_size = 131;

// The table itself: the English block, then the Russian block; within a
// block the groups follow one another in group order.
extern const char* const message_table[2 * message_block_size];

// 1 selects the Russian block, any other value the English one; 1 at load.
extern int message_language;

// The text of entry `index` of `group` in the selected language, or
// "unknown str". The result lives in one shared string that the next call
// overwrites; callers copy what they keep.
const char* message_text(int group, int index);

// Receives the library's formatted failure reports. The text belongs to the
// caller and lives only for the duration of the call. The first slot is the
// destructor, which the library itself never calls.
class Tko_error_sink {
public:
    virtual ~Tko_error_sink() {}
    virtual void report(const char* text) = 0;
};

// The installed sink; null at load (reports are then dropped).
extern Tko_error_sink* ko_error_sink;

// Hands `text` to the installed sink, if any.
void report_message(const char* text);

// The reporting protocol of the library's failure reports: the format text of
// entry `index` of msg_group_errors, formatted with its one argument, handed
// to report_message. A text too long for the usual 1000-byte buffer is
// composed in a larger one, so a long path is reported whole.
void report_error_int(int index, int value);
void report_error_text(int index, const char* text);
