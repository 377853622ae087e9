/*
 * Replaces every global operator new and delete with malloc and free, counting each request and
 * each block still alive in plain file-scope variables. A test arms either a countdown of
 * successful allocations or a trigger on one block size. When the countdown reaches zero, that
 * single allocation gives null: the throwing forms turn it into std::bad_alloc, the nothrow forms
 * return it. reset disarms but keeps the failed flag, so failed() can still be read after it.
 */
#include "failing_new.h"

#include <cstdlib>
#include <new>

namespace failing_new {
namespace {

// -1 means disarmed; 0 means the very next allocation fails.
long countdown = -1;
std::size_t trigger_size = 0;
bool armed_by_size = false;
long sized_skip = 0;
long sized_seen = 0;
bool has_failed = false;
long live = 0;
long asked = 0;

// A block of malloc, or nothing when the chosen allocation is this one.
void* allocate(std::size_t size) {
    ++asked;
    // Tested before the decrement: fail_after(0) fails the next allocation, fail_after(2) lets two
    // succeed and fails the third; setting -1 again lets only one fail.
    if (countdown == 0) {
        countdown = -1;
        has_failed = true;
        return nullptr;
    }
    if (countdown > 0)
        --countdown;
    // sized_seen grows only for blocks of the armed size; when it equals the skip, countdown 0
    // fails the allocation after this one, not this one. With skip -1 it never matches and just
    // counts.
    if (armed_by_size && size == trigger_size && sized_seen++ == sized_skip) {
        armed_by_size = false;
        countdown = 0;
    }
    // A zero-byte request still gets a distinct block from malloc.
    void* block = std::malloc(size != 0 ? size : 1);
    if (block)
        ++live;
    return block;
}

void release(void* block) {
    if (!block)
        return;
    --live;
    std::free(block);
}

void* allocate_or_throw(std::size_t size) {
    void* block = allocate(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

} // namespace

void fail_after(long count) {
    countdown = count;
    has_failed = false;
}

void fail_after_size(std::size_t size, long skip) {
    trigger_size = size;
    armed_by_size = true;
    sized_skip = skip;
    sized_seen = 0;
    has_failed = false;
}

long sized_allocations() {
    return sized_seen;
}

// has_failed is left as it is.
void reset() {
    countdown = -1;
    armed_by_size = false;
}

bool failed() {
    return has_failed;
}

long live_blocks() {
    return live;
}

long allocations() {
    return asked;
}

} // namespace failing_new

void* operator new(std::size_t size) {
    return failing_new::allocate_or_throw(size);
}
void* operator new[](std::size_t size) {
    return failing_new::allocate_or_throw(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return failing_new::allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return failing_new::allocate(size);
}
void operator delete(void* block) noexcept {
    failing_new::release(block);
}
void operator delete[](void* block) noexcept {
    failing_new::release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    failing_new::release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    failing_new::release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    failing_new::release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    failing_new::release(block);
}
