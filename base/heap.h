// The one heap of both builds: a first-fit allocator over an arena the platform hands over.
// Exhausted memory is a null result; the caller reports it with NOMEM_ABORT.
#pragma once

#include <cstddef>
#include <cstdint>

void heap_init(void* arena, size_t size);

// Moves the end of the arena (DOS: the memory block shrinks and grows around EXEC, and a
// resident program may hold the memory above).  Never below the current top.
void heap_set_end(void* end);

void* heap_alloc(size_t size);
void heap_free(void* block);

// The address just past the highest block ever handed out and still in use.
uintptr_t heap_top();

// Bytes between the heap's top and the end of the arena.
uint32_t heap_bytes_left();

// Heap copies of texts; null when memory is exhausted.
char* heap_text(const char* text);
char* heap_text_n(const char* text, size_t length);
char* heap_text_concat(const char* first, const char* second);
