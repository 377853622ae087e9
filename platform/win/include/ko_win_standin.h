// Controls of the Windows stand-in itself, for programs and tests that host
// the system: user-interface handlers, the ANSI code page, text conversions,
// the path layer, the registry file and the short-path folder. Not a platform
// header: nothing of the system includes it.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "windows.h"

namespace ko_win {

// --- Handlers. Each setter returns the previous handler; an empty handler
// restores the default.

// One MessageBoxA/MessageBoxW call. text and caption are as passed, in the
// ANSI code page (MessageBoxW: converted to it); the _utf8 fields are the same
// texts in UTF-8.
struct message_box_call {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    std::string text_utf8;
    std::string caption_utf8;
    UINT type = 0;
};
// Answers the button the user chose (IDOK, ...). Default: prints
// "caption: text" in UTF-8 to standard error and answers IDOK.
using message_box_handler = std::function<int(const message_box_call&)>;
message_box_handler set_message_box_handler(message_box_handler handler);

// Sleep(milliseconds). Default: really waits.
using sleep_handler = std::function<void(DWORD)>;
sleep_handler set_sleep_handler(sleep_handler handler);

// OutputDebugStringA(text). Default: dropped.
using debug_output_handler = std::function<void(const char*)>;
debug_output_handler set_debug_output_handler(debug_output_handler handler);

// Called before every opening of a file to be written (open_output_file: the
// run-time library's fopen for writing, a host's own outputs), before the
// file is looked at or made. A program opens its next output once it is
// through with those it wrote before, so a host completes on disk here what
// it holds unwritten (a shapefile's index and headers): a file that follows
// an output on disk means that output is whole. A failure it meets goes into
// the record of output files, against its own file. Not called again for an
// opening made from within it. Default: nothing.
using output_opening_handler = std::function<void()>;
output_opening_handler set_output_opening_handler(output_opening_handler handler);

// --- Code pages. The ANSI code page is 1251 unless set; false when the code
// page is unknown (the setting is then unchanged).
bool set_ansi_code_page(UINT code_page);

// Conversions that never fail: what cannot be converted becomes U+FFFD or '?'.
std::u16string to_utf16(UINT code_page, const std::string& text);
std::string from_utf16(UINT code_page, const std::u16string& text);
// The same, telling whether a character was replaced: one the code page
// lacks, or a lone surrogate, which UTF-8 cannot hold.
std::string from_utf16(UINT code_page, const std::u16string& text, bool& replaced);
std::u16string ansi_to_utf16(const std::string& text);
std::string utf16_to_ansi(const std::u16string& text);
std::string ansi_to_utf8(const std::string& text);
std::string utf8_to_ansi(const std::string& text);
std::u16string utf8_to_utf16(const std::string& text);
std::string utf16_to_utf8(const std::u16string& text);
// UTF-8 text into the ANSI code page only when every character converts
// exactly: false (ansi unchanged) for invalid UTF-8 or a character the code
// page lacks, which utf8_to_ansi would turn into '?'.
bool exact_ansi_text(const std::string& utf8, std::string& ansi);

// --- Control characters in a UTF-8 text: C0 (below U+0020), DEL (U+007F)
// and C1 (U+0080 to U+009F, such as the terminal's CSI U+009B). No file name
// of a user's holds one: a NUL cuts a name short, and the others garble every
// listing and message that shows it.
// The byte offset of the first, or std::string::npos; *code gets its value.
size_t find_control_character(const std::string& utf8, unsigned* code = nullptr);
// The text on one line, safe to print: every control character shown as
// \uXXXX, and every byte that is not UTF-8 as \xNN.
std::string printable_text(const std::string& utf8);
// "\u001B", the escape printable_text shows for a control character.
std::string control_escape(unsigned code);

// --- Paths. Windows-style 8-bit paths of the ANSI code page become Linux
// paths in UTF-8: '\' and '/' are both separators and every '\' turns into
// '/'. A drive prefix ("c:") is kept as it stands. Short-path aliases made by
// GetShortPathNameA are symbolic links and resolve by themselves.
std::string native_path(const std::string& ansi_path);
// The reverse: a Linux path in UTF-8 as the ANSI text the system sees.
std::string ansi_path(const std::string& native);
// The same, only when every character converts exactly (exact_ansi_text).
bool exact_ansi_path(const std::string& native, std::string& ansi);
// Whether an 8-bit path can name a file as the platform allows: none of
// < > " | ? * or a control character, and ':' only after a drive letter.
// The run-time library's file functions and the class library's folder
// functions refuse other paths (EINVAL, ERROR_INVALID_NAME).
bool valid_path(const std::string& ansi_path);
// Whether an existing file (a Linux path) is read-only as the platform sees
// it: no write permission bit is set, or the process may not write it.
bool read_only_file(const std::string& native);
// Opens a file to be read (a Linux path) without waiting on a fifo: only a
// regular file passes (anything else gives EINVAL). The descriptor, blocking
// from then on, or -1 with errno.
int open_input_file(const std::string& native);
// The whole content of a regular file (open_input_file) of at most max_size
// bytes; false with errno, EFBIG for a larger file, which is refused unread.
bool read_input_file(const std::string& native, size_t max_size, std::string& content);
// Opens a file to be written (a Linux path) with the open(2) flags given
// (O_WRONLY or O_RDWR, with O_CREAT, O_EXCL, O_TRUNC, O_APPEND as wanted),
// never through a link at its name: a symbolic link there is refused with
// ELOOP (EEXIST with O_EXCL), a file with another name as well (a hard link)
// with EMLINK, anything but a regular file with EINVAL. O_TRUNC empties the
// file only once it has passed. The descriptor, or -1 with errno. created,
// when given, tells whether this opening made the file (it was not there):
// with O_CREAT the file is then first asked for as a new one. The output-
// opening handler (set_output_opening_handler) runs first.
int open_output_file(const std::string& native, int flags, bool* created = nullptr);
// Writes all of the text to the descriptor, going on after an interrupted
// write; false with errno when a write fails.
bool write_all(int fd, const std::string& text);
// Replaces the file `target` (a Linux path, no link) by a new one that
// holds the text: written first into a new file of its own, named `base`
// or, when that name is taken, `base-2` and so on (a file or link of the
// name already there is never written through), then renamed over the
// target. The new file takes the permission bits of the file it replaces,
// and its owner and group as far as the process may set them, or the
// default mode (umask) when there is none; it reaches the disk before the
// rename, and the folder after it. false with errno when it fails; the
// target is then as it was and the new file gone. Once the run has been
// interrupted (note_interruption) the rename is not made (EINTR): a signal
// that comes before it leaves the target as it was.
bool replace_file(const std::string& target, const std::string& base, const std::string& text);

// --- Error information. The description of the error information the
// thread holds (a failed call's reason), as UTF-8; taken, so that the thread
// holds none after it and the reason is told once. Empty when there is none.
std::string take_error_description();

// --- The identity of a file: its device, inode and the inode's generation
// (which a file system that reuses an inode number gives anew, where it
// keeps one; 0 elsewhere). A name that no longer names the file of an
// identity (another file was put at it) is told apart from one that does.
struct file_identity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    unsigned long long generation = 0;
};
// The identity of the file open at fd; none (zeros) when it cannot be had.
file_identity identity_of(int fd);
// Whether the path, not following a link, names the regular file of that
// identity.
bool names_file(const std::string& native, const file_identity& identity);

// --- The record of folders made: each folder the class library made
// (CreateDir, and ForceDirectories through it), not one that was there
// already, with its identity, in the order made (a folder after the one
// that holds it); the first 10000. A host that starts a build clears it,
// and after a failed one removes the folders the build made that it left
// empty, and only while their names still name those very folders.
struct made_folder {
    std::string path; // Linux path, as it was made
    file_identity identity;
};
// Notes the folder just made at the Linux path, with its identity; nothing
// when no folder is there (not following a link).
void note_made_folder(const std::string& native);
std::vector<made_folder> made_folders();
void clear_made_folders();
// The identity of the folder at the Linux path, not following a link at its
// name; false when no folder is there or it cannot be looked at. The same
// folder gives the same identity each time it is asked.
bool folder_identity(const std::string& native, file_identity& identity);

// --- The record of output files: every file the run-time library's fopen
// opened or refused to open for writing (the system's own writers and its
// projection files), every file a host notes it made for the system
// (note_output_file; also one it removed again when the creation of its
// output failed) or could not open for it (note_output_refusal), and every
// write, flush or close of such a file that failed (note_output_failure),
// in the order they came. The system's own
// writers report a failure to a receiver of their own library, and keep no
// list of what they made: this is what a host can tell its user of the files
// a build wrote, could not write (a folder or a link at the name, a folder
// that is not there, no permission, a full disk), and made new. The first
// 10000 openings are kept, and every failure.
struct output_file {
    std::string path;         // Linux path
    int error;                // 0: opened; else the errno of the refused opening
    bool created;             // the opening made the file: it was not there before
    file_identity identity{}; // the file opened; none when refused
    // An entry of its own: a write, flush or close of the file failed with
    // this errno, so the file does not hold what was written to it. 0: none.
    int write_error = 0;
};
std::vector<output_file> output_files();
void note_output_file(const std::string& native, bool created, const file_identity& identity = {});
void note_output_failure(const std::string& native, int error);
void note_output_refusal(const std::string& native, int error);
// Starts the record anew, the files asked about and the folders refused
// with it.
void clear_output_files();

// The files whose existence the class library was asked about (FileExists),
// Linux paths in order, since the record was started anew; the first 10000.
// A dialog's checks ask about the files of each output a build will write
// before the build starts, so a host can tell the outputs a failed build
// never came to.
std::vector<std::string> asked_files();
void note_asked_file(const std::string& native);

// The folders that could not be made (the class library's CreateDir notes
// each, with its errno) since the record of output files was started anew:
// a host that finds no folder where an output goes tells the user why.
void note_folder_refusal(const std::string& native, int error);
// Why the folder (a Linux path) is not there, when it or a folder above it
// could not be made: "it cannot be made: <why>", or "the folder <path>
// cannot be made: <why>" for one above it; empty when none was refused.
std::string folder_refusal(const std::string& native);

// The refused ones of the record, the Linux path and the errno, in order.
struct refused_output {
    std::string path;
    int error;
};
std::vector<refused_output> refused_outputs();
// The same as clear_output_files.
void clear_refused_outputs();

// A stdio stream on a descriptor opened for writing (open_output_file), with
// fdopen's modes ("w", "r+", "a", "w+", "a+", with 'b' ignored). It reads,
// writes, places and closes through read(2), write(2), lseek(2) and close(2)
// on the descriptor, and checks each: the first write that fails, or a close
// that fails once the stream has written (a close of a file never written
// loses nothing of it), is noted in the record of output files with its errno
// (note_output_failure), naming the file, so that the file is known not to
// hold what was written to it even where the writer does not look at the
// result (a header written at close). The stream owns the descriptor. Null with errno when it cannot be
// made; the descriptor is then left open.
FILE* checked_output_stream(int fd, const std::string& native, const char* mode);

// --- Interruption. A program that catches the signals that interrupt a run
// (interruption_signals) notes the signal here (async-signal-safe); from
// then on the run-time library refuses to open files for writing (EINTR)
// and a host fails the calls that go on with a build, so that the build
// stops at its next step and what it could not complete can be told and
// removed. The first signal noted; 0 while none was.
void note_interruption(int signal) noexcept;
int interruption() noexcept;
// The signals by which a user or the system asks a run to end: SIGINT
// (Ctrl-C), SIGQUIT (Ctrl-\), SIGTERM and SIGHUP.
const std::vector<int>& interruption_signals();
// "SIGINT", "SIGQUIT", "SIGTERM", "SIGHUP", or "signal <n>" for another.
std::string signal_name(int signal);
// "the run was interrupted (SIGINT)", the words in which every message of
// an interrupted run names what stopped it; empty while no signal was noted.
std::string interruption_reason();
// Whether an errno is the interruption's doing: EINTR once a signal was
// noted. The stand-ins then refuse openings and writes with it, and try
// again a call of their own that a handler interrupted, so EINTR means
// nothing else.
bool interrupted_error(int error) noexcept;
// Whether everything that failed since the record of output files was
// started anew (clear_output_files) failed once the run was interrupted,
// and so because of it, as every stand-in then refuses to go on: a file
// refused, or one whose write or close failed, and the reason a failed call
// left (SetErrorInfo), count each as a failure. Also true when nothing
// failed; false while no signal was noted.
bool interrupted_before_failure() noexcept;
// Counts one failure, for interrupted_before_failure (async-signal-safe).
void note_failure() noexcept;

// --- Registry file. Order: the file set here; else $KO_REGISTRY_FILE; else
// $XDG_CONFIG_HOME/ko/registry.reg; else $HOME/.config/ko/registry.reg; the
// first variable set decides, and a relative path is taken from the current
// folder. An empty path returns to that order. When that variable holds a
// control character, or none of them is set (a folder that anyone may write
// is no place for a registry), there is no registry file: registry_file() is
// empty, every registry function fails, and registry_file_refusal() says
// why, naming the variable; it is empty while there is a registry file.
void set_registry_file(const std::string& path);
std::string registry_file();
std::string registry_file_refusal();

// While a batch lives, the registry's changes (every Reg* function that
// writes, RegisterTypeLib's among them) go into the tree in memory, which
// the registry's reads see, and reach the file together, at commit: a
// registration is in the file whole or not at all. From its first change
// on, the batch holds the registry's lock, so that no other writer comes
// between. A change refused within it fails the batch: commit then gives
// that refusal and writes nothing. A batch that goes uncommitted writes
// nothing. A batch opened while another is open joins it. The commit, as
// every replacement of a file (replace_file), is not made once the run has
// been interrupted (ERROR_CANCELLED).
struct batch_state;
class registry_batch {
public:
    registry_batch();
    ~registry_batch();
    registry_batch(const registry_batch&) = delete;
    registry_batch& operator=(const registry_batch&) = delete;
    // ERROR_SUCCESS once the changes are in the file (or when there were
    // none); else the refusal, told by file_refusal(): ERROR_CANCELLED when
    // the run was interrupted, which the refusal names first.
    LONG commit();
    // Whether a commit wrote the file: a batch without a change writes
    // nothing, and its commit changes no file.
    bool written() const;

private:
    batch_state* f_state = nullptr; // null when joined to an open batch
};

// --- Short-path aliases (GetShortPathNameA): symbolic links in a folder whose
// path has no white space. Order: the folder set here; else
// $KO_SHORT_PATH_DIR; else $XDG_CACHE_HOME/ko/short; else
// $HOME/.cache/ko/short; the first variable set decides, and a relative
// path is taken from the current folder. Else, or when that path has white
// space, ko-short-<uid> in $TMPDIR (else /tmp), a folder the user alone may
// write: one that another user owns or may write, or a link there, is
// refused. A variable with a control character is refused: short_path_dir()
// is then empty and short_path_dir_refusal() names it.
void set_short_path_dir(const std::string& path);
std::string short_path_dir();
std::string short_path_dir_refusal();

// --- Why the stand-in last refused a file of its own: the registry file (a
// line it cannot read back, with its number and text; what bears its name;
// its lock file; a save its reader would refuse; no file at all) or the
// short-path folder. One sentence that names the file, for a host to tell
// its user, as the platform's functions answer only with an error code;
// empty when nothing was refused since clear_file_refusal().
std::string file_refusal();
void clear_file_refusal();

} // namespace ko_win
