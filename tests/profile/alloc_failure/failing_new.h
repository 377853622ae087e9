// A replacement of the global allocation functions that can make one chosen
// allocation fail with std::bad_alloc, and counts the blocks alive, so that a
// test can show that an owner leaks nothing when an allocation fails.
#pragma once

#include <cstddef>

namespace failing_new {

// The allocation after `count` more successful ones fails; a negative count
// lets every allocation succeed.
void fail_after(long count);
// The allocation right after the one of exactly `size` bytes that comes
// after `skip` others of that size fails.
void fail_after_size(std::size_t size, long skip);
// Allocations of the size last armed, since it was armed.
long sized_allocations();
// Lets every allocation succeed again.
void reset();
// True when the chosen allocation has failed since the last arming.
bool failed();
// Blocks allocated and not yet freed.
long live_blocks();
// Allocations asked for since the program started, failed ones included.
long allocations();

} // namespace failing_new
