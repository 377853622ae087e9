// File writes that fail on purpose, for tests that show what a program does on
// a full disk or when interrupted at any point of its writing.
//
// The shim (fail_writes.c, the library ko_fail_writes) is preloaded into the
// program under test; its variables, read once when it loads:
//
//   KO_FAIL_UNDER=<absolute folder>  An event is a call of write, pwrite,
//       pwrite64, writev, ftruncate, ftruncate64, fsync, fdatasync or close on
//       a descriptor of a regular file under this folder (the descriptor's
//       path, as the kernel names it; the folder is resolved through links
//       when it exists). Events are numbered from 1 in the order they happen
//       in the process. Without it the shim counts nothing and changes nothing.
//   KO_FAIL_AT=<n>  The n-th event fails with ENOSPC: a write writes nothing
//       and returns -1, ftruncate/fsync/fdatasync return -1, close really
//       closes the descriptor, then returns -1. A close that fails loses what
//       a real one puts off and loses (on a network file system, or over a
//       quota): a file written through that descriptor (a counted write,
//       pwrite, pwrite64 or writev since it was opened) is first cut to half
//       its size, its last bytes gone; one only read or truncated through it
//       keeps its bytes. Without it, events are only counted.
//   KO_FAIL_MODE=once|full  once (the default): only the n-th event fails.
//       full: the disk stays full: the n-th event fails whatever its kind and
//       every later write, pwrite, pwrite64 and writev fails too; later
//       truncations, syncs and closes succeed.
//   KO_FAIL_SIGNAL=INT|TERM|HUP|QUIT|KILL  Instead of failing, the n-th event
//       raises the signal in the process, then goes on normally (no event
//       fails, whatever the mode). The files stand as they were just before
//       that event when the handler runs or the process ends. KILL cannot be
//       caught: the process ends there, as the OOM killer ends it.
//   KO_FAIL_COUNT_FILE=<path>  At a normal exit (exit or a return from
//       main) the number of events counted is written there as a decimal
//       line. A process ended by a signal or by _exit leaves none.
//   KO_FAIL_MKDIR=EROFS|EACCES|EPERM|ENOSPC|EDQUOT  Every mkdir of a folder
//       under KO_FAIL_UNDER fails with that error and makes nothing, as on a
//       read-only mount, without write permission (which a test run as root
//       always has) or on a full disk. The path is taken as given, from the
//       current folder when relative, and compared with the folder as given
//       and as resolved. It is no event: nothing is counted for it.
//
// A malformed variable (a relative folder, KO_FAIL_AT=0 or not digits, an
// unknown mode, signal or error) is reported on standard error and leaves
// the shim doing nothing at all, count file included.
//
// What the shim sees: only calls made through those symbols of the C
// library. glibc's own stdio streams (fopen, fdopen, std::ofstream) write and
// close through internal calls that a preloaded library cannot replace, so
// their writes are not events; a stream made with fopencookie whose functions
// call write() and close() is seen. Each process counts on its own: a child
// the program starts inherits the variables and counts (and fails) afresh.
//
// A program built with AddressSanitizer aborts when another library comes
// before the sanitizer's in the list of loaded libraries, unless
// ASAN_OPTIONS has verify_asan_link_order=0, which fail_writes_env adds.
#pragma once

#include <string>

namespace ko_test {

// The shim's file, built with the tests that link ko_test_fail_writes.
extern const char* const fail_writes_library;

enum class fail_mode { once, full };

// The variables that preload a shared library (given by its absolute path)
// into a program, for a shell command, ending in a space, each value quoted:
//   LD_PRELOAD='<the library's file name>' LD_LIBRARY_PATH='<its folder>'
// An LD_PRELOAD and an LD_LIBRARY_PATH of the test's own are kept after the
// library's. The library is named by its file name alone, found along
// LD_LIBRARY_PATH, which the loader splits at colons and semicolons only:
// it splits LD_PRELOAD at every space and colon too, with no way to quote
// one, so that a path with a space there would leave the library unloaded,
// and nothing said.
std::string preload_env(const std::string& library);

// The environment of a shell command that runs a program with the shim,
// to stand before the program's name, ending in a space, each value quoted:
//   LD_PRELOAD='<shim's file name>' LD_LIBRARY_PATH='<shim's folder>'
//   KO_FAIL_UNDER='<under>' [KO_FAIL_AT='<at>']
//   [KO_FAIL_MODE='full'] [KO_FAIL_SIGNAL='<signal>']
//   [KO_FAIL_COUNT_FILE='<count_file>'] [KO_FAIL_MKDIR='<mkdir_error>']
//   ASAN_OPTIONS='<the test's ASAN_OPTIONS>:verify_asan_link_order=0'
// at 0 leaves KO_FAIL_AT out (events are only counted); an empty signal,
// count file or mkdir error leaves its variable out; the first two are
// preload_env's for the shim. The first call makes sure that the shim loads
// into a program started so, and every call throws std::runtime_error,
// saying why, when it does not: a test whose tool does not take effect
// fails.
std::string fail_writes_env(unsigned long at, const std::string& under,
                            fail_mode mode = fail_mode::once, const std::string& signal = "",
                            const std::string& count_file = "",
                            const std::string& mkdir_error = "");

// The number in a count file the shim wrote; -1 when there is none or it
// holds no number (the process did not end normally, or a variable was
// malformed).
long read_fail_count(const std::string& count_file);

} // namespace ko_test
