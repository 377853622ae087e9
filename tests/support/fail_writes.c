/* ko_fail_writes: a test-only library, loaded with LD_PRELOAD, that makes the
 * file writes of a program fail on purpose, so that a test can show what the
 * program does on a full disk or when interrupted at any point of its
 * writing. tests/support/fail_writes.h describes the variables and builds
 * them for a shell command; in short:
 *
 *   KO_FAIL_UNDER=/abs/folder  only regular files under it count (required)
 *   KO_FAIL_AT=n               the n-th counted event (from 1) fails...
 *   KO_FAIL_MODE=once|full     ...alone, or with every later write
 *   KO_FAIL_SIGNAL=INT|TERM|HUP|QUIT|KILL  ...or raises the signal instead
 *                              (then no event fails, whatever the mode)
 *   KO_FAIL_COUNT_FILE=path    the number of events, written at normal exit
 *   KO_FAIL_MKDIR=EROFS|EACCES|EPERM|ENOSPC|EDQUOT  every folder made under
 *                              the folder fails with that error (no event)
 *
 * It is built without the sanitizers on purpose: it must load into any
 * program, and it only forwards calls. Every call here may run in a signal
 * handler or in several threads at once, so the path of a call takes no lock
 * and no allocation: the settings are read once at load and stay fixed, the
 * counter and the marks of descriptors that wrote are atomic, and the
 * descriptor's path is read into a stack buffer. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

typedef ssize_t (*write_fn)(int, const void*, size_t);
typedef ssize_t (*pwrite_fn)(int, const void*, size_t, off_t);
typedef ssize_t (*pwrite64_fn)(int, const void*, size_t, off64_t);
typedef ssize_t (*writev_fn)(int, const struct iovec*, int);
typedef int (*ftruncate_fn)(int, off_t);
typedef int (*ftruncate64_fn)(int, off64_t);
typedef int (*fsync_fn)(int);
typedef int (*fdatasync_fn)(int);
typedef int (*close_fn)(int);
typedef int (*mkdir_fn)(const char*, mode_t);

/* The settings, fixed by the constructor before main. */
static int g_active;                 /* KO_FAIL_UNDER given and every variable well formed */
static char g_under[PATH_MAX];       /* the folder, without a trailing '/' ("" for "/") */
static size_t g_under_length;
static unsigned long g_at;           /* 0: no event fails nor raises */
static int g_full;                   /* KO_FAIL_MODE=full */
static int g_signal;                 /* 0: fail; else the signal to raise */
static char g_count_file[PATH_MAX];  /* "" : none */
static char g_under_given[PATH_MAX]; /* the folder as given, without a trailing '/' */
static int g_mkdir_error;            /* 0: folders are made; else mkdir's errno under the folder */

static unsigned long g_events;       /* counted so far; only touched atomically */

/* Whether each descriptor wrote to its file (a counted write, pwrite or
 * writev) since it was opened: a failing close loses the last bytes only of
 * a file written through it. Marked atomically; a close unmarks it, so that
 * a descriptor number used again starts unmarked. A descriptor beyond the
 * table is taken as one that wrote. */
#define MARKED_DESCRIPTORS 4096
static unsigned char g_wrote[MARKED_DESCRIPTORS];

/* The next definitions (libasan's interceptors in a sanitized program, then
 * libc's). Looked up by the constructor; a call made before it (by another
 * library's constructor) looks its own up. */
static void *real_write, *real_pwrite, *real_pwrite64, *real_writev, *real_ftruncate,
    *real_ftruncate64, *real_fsync, *real_fdatasync, *real_close, *real_mkdir;

static void* next_definition(void** slot, const char* name) {
    if (*slot == NULL) {
        *slot = dlsym(RTLD_NEXT, name);
        if (*slot == NULL)
            abort(); /* libc defines every one: the call cannot be made at all */
    }
    return *slot;
}

#define REAL(name) ((name##_fn)next_definition(&real_##name, #name))

/* What an event does to its call. */
enum outcome { GO_ON, FAIL };

/* A message on standard error through the real write, so that it is never an
 * event itself. Used only while loading and at exit (snprintf). */
static void complain(const char* variable, const char* value, const char* problem) {
    char message[PATH_MAX + 256];
    int length = snprintf(message, sizeof message, "ko_fail_writes: %s=\"%s\" %s\n",
                          variable, value, problem);
    if (length > (int)sizeof message - 1)
        length = (int)sizeof message - 1;
    if (length > 0 && REAL(write)(2, message, (size_t)length) < 0) {
        /* nothing more to tell it with */
    }
}

/* A decimal number from 1 up, digits alone; 0 when it is not one. */
static unsigned long parse_event_number(const char* text) {
    unsigned long value = 0;
    if (*text == '\0')
        return 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9')
            return 0;
        if (value > (ULONG_MAX - 9) / 10)
            return 0;
        value = value * 10 + (unsigned long)(*text - '0');
    }
    return value;
}

/* The errno of a name KO_FAIL_MKDIR takes; 0 for another. */
static int parse_error_name(const char* name) {
    static const struct {
        const char* name;
        int error;
    } names[] = {{"EROFS", EROFS},
                 {"EACCES", EACCES},
                 {"EPERM", EPERM},
                 {"ENOSPC", ENOSPC},
                 {"EDQUOT", EDQUOT}};
    size_t i;
    for (i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (strcmp(name, names[i].name) == 0)
            return names[i].error;
    return 0;
}

/* A folder's path without its trailing '/' ("" for "/"). */
static char* strip_slashes(char* folder) {
    size_t length = strlen(folder);
    while (length > 0 && folder[length - 1] == '/')
        folder[--length] = '\0';
    return folder;
}

/* Reads the variables once. A malformed one leaves the whole shim inactive
 * (no event counted, none failed, no count file), so that a test's mistake
 * shows as a missing count file rather than as a half-applied setting. */
static void read_settings(void) {
    const char* under = getenv("KO_FAIL_UNDER");
    const char* at = getenv("KO_FAIL_AT");
    const char* mode = getenv("KO_FAIL_MODE");
    const char* signal_name = getenv("KO_FAIL_SIGNAL");
    const char* count_file = getenv("KO_FAIL_COUNT_FILE");
    const char* mkdir_error = getenv("KO_FAIL_MKDIR");

    if (under == NULL || *under == '\0')
        return; /* not asked for: the shim stays out of the way, silently */
    if (under[0] != '/' || strlen(under) >= sizeof g_under) {
        complain("KO_FAIL_UNDER", under, "is not an absolute path; the shim does nothing");
        return;
    }
    /* The kernel names a descriptor's file by its resolved path, so the folder
     * is resolved too (/tmp may be a link). A folder that does not exist yet
     * (the program makes it) is taken as written. */
    if (realpath(under, g_under) == NULL)
        strcpy(g_under, under);
    g_under_length = strlen(strip_slashes(g_under));
    strip_slashes(strcpy(g_under_given, under));

    if (at != NULL && (g_at = parse_event_number(at)) == 0) {
        complain("KO_FAIL_AT", at, "is not an event number from 1; the shim does nothing");
        return;
    }
    if (mode != NULL && strcmp(mode, "once") != 0) {
        if (strcmp(mode, "full") != 0) {
            complain("KO_FAIL_MODE", mode, "is not once or full; the shim does nothing");
            return;
        }
        g_full = 1;
    }
    if (signal_name != NULL) {
        if (strcmp(signal_name, "INT") == 0)
            g_signal = SIGINT;
        else if (strcmp(signal_name, "TERM") == 0)
            g_signal = SIGTERM;
        else if (strcmp(signal_name, "HUP") == 0)
            g_signal = SIGHUP;
        else if (strcmp(signal_name, "QUIT") == 0)
            g_signal = SIGQUIT;
        else if (strcmp(signal_name, "KILL") == 0)
            g_signal = SIGKILL;
        else {
            complain("KO_FAIL_SIGNAL", signal_name,
                     "is not INT, TERM, HUP, QUIT or KILL; the shim does nothing");
            return;
        }
    }
    if (mkdir_error != NULL && (g_mkdir_error = parse_error_name(mkdir_error)) == 0) {
        complain("KO_FAIL_MKDIR", mkdir_error,
                 "is not EROFS, EACCES, EPERM, ENOSPC or EDQUOT; the shim does nothing");
        return;
    }
    if (count_file != NULL) {
        if (*count_file == '\0' || strlen(count_file) >= sizeof g_count_file) {
            complain("KO_FAIL_COUNT_FILE", count_file, "is not a file's path; the shim does nothing");
            return;
        }
        strcpy(g_count_file, count_file);
    }
    g_active = 1;
}

/* Whether the descriptor names a regular file under the folder. Runs on every
 * intercepted call, possibly in a signal handler: fstat and readlink only,
 * into stack buffers. A deleted file reads as "<path> (deleted)" and still
 * counts, since it still is under the folder. */
static int counts(int fd) {
    struct stat status;
    char link[32] = "/proc/self/fd/";
    char path[PATH_MAX];
    char digits[16];
    size_t length = strlen(link), count = 0;
    unsigned int rest;
    ssize_t path_length;

    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    rest = (unsigned int)fd;
    do {
        digits[count++] = (char)('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    while (count > 0)
        link[length++] = digits[--count];
    link[length] = '\0';

    path_length = readlink(link, path, sizeof path - 1);
    if (path_length <= 0)
        return 0;
    path[path_length] = '\0';
    /* Under the folder: its path, then a '/' ("/a/b" is not under "/a/bc"). */
    return (size_t)path_length > g_under_length &&
           memcmp(path, g_under, g_under_length) == 0 && path[g_under_length] == '/';
}

/* Counts the call when it is an event and tells whether it must fail. A
 * signal is raised here, before the call goes on: the handler (or the end of
 * the process) then sees the files as they stand just before this event;
 * SIGKILL ends the process there and then, as the OOM killer would.
 * full mode: the n-th event fails whatever its kind; after it, only the
 * writes (write_like) fail, as on a disk that stays full, while truncations,
 * syncs and closes succeed. Errors are kept simple: every failure is ENOSPC. */
static enum outcome event(int fd, int write_like) {
    unsigned long number;
    int saved_errno = errno;
    if (!g_active || !counts(fd)) {
        errno = saved_errno;
        return GO_ON;
    }
    errno = saved_errno;
    if (write_like && fd < MARKED_DESCRIPTORS)
        __atomic_store_n(&g_wrote[fd], 1, __ATOMIC_SEQ_CST);
    number = __atomic_add_fetch(&g_events, 1, __ATOMIC_SEQ_CST);
    if (g_at == 0 || number < g_at)
        return GO_ON;
    if (g_signal != 0) {
        if (number == g_at)
            raise(g_signal);
        errno = saved_errno;
        return GO_ON;
    }
    if (number == g_at || (g_full && write_like))
        return FAIL;
    return GO_ON;
}

static ssize_t no_space(void) {
    errno = ENOSPC;
    return -1;
}

ssize_t write(int fd, const void* buffer, size_t size) {
    if (event(fd, 1) == FAIL)
        return no_space();
    return REAL(write)(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    if (event(fd, 1) == FAIL)
        return no_space();
    return REAL(pwrite)(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset) {
    if (event(fd, 1) == FAIL)
        return no_space();
    return REAL(pwrite64)(fd, buffer, size, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
    if (event(fd, 1) == FAIL)
        return no_space();
    return REAL(writev)(fd, parts, count);
}

int ftruncate(int fd, off_t length) {
    if (event(fd, 0) == FAIL)
        return (int)no_space();
    return REAL(ftruncate)(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    if (event(fd, 0) == FAIL)
        return (int)no_space();
    return REAL(ftruncate64)(fd, length);
}

int fsync(int fd) {
    if (event(fd, 0) == FAIL)
        return (int)no_space();
    return REAL(fsync)(fd);
}

int fdatasync(int fd) {
    if (event(fd, 0) == FAIL)
        return (int)no_space();
    return REAL(fdatasync)(fd);
}

/* Whether the descriptor wrote since it was opened; unmarks it. */
static int wrote_through(int fd) {
    if (fd < 0)
        return 0;
    if (fd >= MARKED_DESCRIPTORS)
        return 1;
    return __atomic_exchange_n(&g_wrote[fd], 0, __ATOMIC_SEQ_CST);
}

/* A failed close still closes, as Linux does when it reports a deferred
 * write error there: a program that retried the close would close another
 * descriptor, and a test must be able to see that it does not. And it loses
 * what was put off, as on a network file system or a full quota: a file
 * written through the descriptor is cut to half its size (its last bytes
 * are gone) before the real close; one only read or truncated through it
 * loses nothing. */
int close(int fd) {
    /* The path is read here, while the descriptor still names the file. */
    const enum outcome outcome = event(fd, 0);
    const int wrote = wrote_through(fd);
    struct stat status;
    int result;
    if (outcome == FAIL && wrote && fstat(fd, &status) == 0 &&
        REAL(ftruncate)(fd, status.st_size / 2) != 0) {
        /* a file that cannot be cut keeps its bytes; the close still fails */
    }
    result = REAL(close)(fd);
    if (outcome == FAIL)
        return (int)no_space();
    return result;
}

/* Whether a path begins with the folder and a '/'. */
static int begins_under(const char* path, const char* folder) {
    const size_t length = strlen(folder);
    return strncmp(path, folder, length) == 0 && path[length] == '/';
}

/* A folder made under the folder fails as on a read-only, forbidden or full
 * disk: its path, taken from the current folder when relative (into a stack
 * buffer), as given or as the folder resolves. No event: a folder holds no
 * bytes that a test would count. */
int mkdir(const char* path, mode_t mode) {
    char absolute[PATH_MAX];
    const char* full = path;
    if (g_active && g_mkdir_error != 0 && path[0] != '/') {
        const int saved_errno = errno;
        const size_t length = getcwd(absolute, sizeof absolute) != NULL ? strlen(absolute) : 0;
        errno = saved_errno;
        if (length > 0 && length + 1 + strlen(path) < sizeof absolute) {
            absolute[length] = '/';
            strcpy(absolute + length + 1, path);
            full = absolute;
        }
    }
    if (g_active && g_mkdir_error != 0 &&
        (begins_under(full, g_under) || begins_under(full, g_under_given))) {
        errno = g_mkdir_error;
        return -1;
    }
    return REAL(mkdir)(path, mode);
}

__attribute__((constructor)) static void load(void) {
    REAL(write);
    REAL(pwrite);
    REAL(pwrite64);
    REAL(writev);
    REAL(ftruncate);
    REAL(ftruncate64);
    REAL(fsync);
    REAL(fdatasync);
    REAL(close);
    REAL(mkdir);
    read_settings();
}

/* Runs on a normal exit only (exit or a return from main): a process ended by
 * a signal or by _exit leaves no count file, which a test can tell apart. */
__attribute__((destructor)) static void unload(void) {
    char line[32];
    int length, fd, ok;
    if (!g_active || g_count_file[0] == '\0')
        return;
    length = snprintf(line, sizeof line, "%lu\n",
                      __atomic_load_n(&g_events, __ATOMIC_SEQ_CST));
    fd = open(g_count_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    /* The real calls: the count file is no event, even inside the folder. */
    ok = fd >= 0 && REAL(write)(fd, line, (size_t)length) == length;
    if (fd >= 0 && REAL(close)(fd) != 0)
        ok = 0;
    if (!ok)
        complain("KO_FAIL_COUNT_FILE", g_count_file, "cannot be written; no count left");
}
