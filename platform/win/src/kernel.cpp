// Kernel services: last error, critical sections, waiting and debug output.
#include <chrono>
#include <mutex>
#include <thread>

#include "handlers.h"
#include "ko_win_standin.h"
#include "windows.h"

namespace {
// Kept per thread, so one thread's SetLastError is not seen by another.
thread_local DWORD g_last_error = 0;

std::recursive_mutex* lock_of(LPCRITICAL_SECTION cs) {
    return static_cast<std::recursive_mutex*>(cs->impl);
}
} // namespace

extern "C" {

DWORD WINAPI GetLastError() {
    return g_last_error;
}
void WINAPI SetLastError(DWORD code) {
    g_last_error = code;
}

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    // The section holds a heap-allocated recursive mutex: a thread that holds it can enter again
    // and must leave as many times. It must be initialized before any Enter, and
    // DeleteCriticalSection frees it.
    cs->impl = new std::recursive_mutex;
}
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    delete lock_of(cs);
    cs->impl = nullptr;
}
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) {
    lock_of(cs)->lock();
}
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    return lock_of(cs)->try_lock() ? TRUE : FALSE;
}
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    lock_of(cs)->unlock();
}

void WINAPI Sleep(DWORD milliseconds) {
    // The handler is taken as a copy and called outside the lock. Without a handler the thread
    // really sleeps.
    auto handler = ko_win::handlers::sleep();
    if (handler)
        handler(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD WINAPI GetTickCount() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Milliseconds of the steady clock, cut to 32 bits, so the value wraps after 2^32 ms, about
    // 49.7 days.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void WINAPI OutputDebugStringA(LPCSTR text) {
    auto handler = ko_win::handlers::debug_output();
    // Without a handler the text is dropped. A null text is passed on as empty.
    if (handler)
        handler(text ? text : "");
}

} // extern "C"
