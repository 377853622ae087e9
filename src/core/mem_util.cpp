/*
 * Wraps std::realloc and std::free so that a zero size frees, a failed grow is reported with its
 * size, and a freed slot is nulled.
 */
#include "core/mem_util.h"

#include "core/message_table.h"

#include <cstdlib>

void* mem_realloc(void* block, unsigned size) {
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    void* grown = std::realloc(block, size);
    if (grown == nullptr)
        report_out_of_memory(static_cast<int>(size));
    return grown;
}

void mem_free(void** slot) {
    if (*slot == nullptr)
        return;
    std::free(*slot);
    *slot = nullptr;
}

void report_out_of_memory(int size) {
    report_error_int(msg_no_memory, size);
}
