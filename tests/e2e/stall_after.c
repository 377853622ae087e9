/* A reader that stops reading once a file is there, for tests of a report
 * whose reader stalls at a given point of the run; preloaded into the
 * program under test (LD_PRELOAD). Its variables:
 *
 *   KO_STALL_AFTER=<path>  The first wait for descriptor 1 to take a write
 *       (a ppoll that asks for POLLOUT on it) once a file of that name
 *       exists finds descriptor 1 full: the shim first fills it, a pipe,
 *       until it takes nothing more, as a reader that stopped reading
 *       leaves it. The filling is NUL bytes, by which the test sees that the
 *       stall took effect.
 *   KO_STALL_SIGNAL=<n>  Then signal n is raised in the process, before the
 *       wait itself, which lets it in when the program blocks it until the
 *       wait (ppoll's mask) and is interrupted by it.
 *
 * Every other call goes straight to the C library's ppoll. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*ppoll_function)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*);

static int g_stalled;

static void fill(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return;
    char block[4096];
    memset(block, 0, sizeof block);
    while (write(fd, block, sizeof block) > 0) {
    }
    while (write(fd, block, 1) > 0) {
    }
    fcntl(fd, F_SETFL, flags);
}

static int asks_to_write_on_1(const struct pollfd* fds, nfds_t count) {
    for (nfds_t i = 0; i < count; ++i)
        if (fds[i].fd == 1 && (fds[i].events & POLLOUT) != 0)
            return 1;
    return 0;
}

int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask) {
    static ppoll_function real;
    if (real == NULL)
        real = (ppoll_function)dlsym(RTLD_NEXT, "ppoll");
    const char* after = getenv("KO_STALL_AFTER");
    if (!g_stalled && after != NULL && asks_to_write_on_1(fds, count) && access(after, F_OK) == 0) {
        g_stalled = 1;
        fill(1);
        const char* signal = getenv("KO_STALL_SIGNAL");
        if (signal != NULL)
            raise(atoi(signal));
    }
    return real(fds, count, timeout, mask);
}
