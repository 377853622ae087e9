// Raw heap blocks whose size changes: resize, free through the holding
// variable, and the report of a failed allocation.
#pragma once

// Gives a block of `size` bytes that keeps the contents of `block` up to the
// smaller of the two sizes. Size 0 frees `block` and gives null. When the
// heap has no room the failure is reported, null is given and `block` stays
// allocated and owned by the caller.
void* mem_realloc(void* block, unsigned size);

// Frees the block held in `*slot` and sets the slot to null; a slot holding
// null is left alone.
void mem_free(void** slot);

// The same for a slot of any pointer type.
template <class T> inline void mem_free(T** slot) {
    void* block = *slot;
    mem_free(&block);
    *slot = nullptr;
}

// Reports msg_no_memory with the requested size as a signed decimal int.
void report_out_of_memory(int size);
