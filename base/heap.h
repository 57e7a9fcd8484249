// The one heap of both builds: a first-fit allocator over an arena the platform hands over.
// Exhausted memory is a null result: a command reports it and changes nothing; only what
// the next line cannot be read or run without ends the program through NOMEM_ABORT.
#pragma once

#include <cstddef>
#include <cstdint>

void heap_init(void* arena, size_t size);

// Moves the end of the arena (DOS: the memory block shrinks and grows around EXEC, and a
// resident program may hold the memory above).  Never below the current top.
void heap_set_end(void* end);

void* heap_alloc(size_t size);
void heap_free(void* block);

// Bytes at the top that lasting allocations leave alone, so that reading, editing and
// running the next lines finds memory after the names and the environment took the rest.
void heap_set_reserve(size_t bytes);

// An allocation that outlives its command (a name, the environment): null where it would
// take the reserve, and the command fails with a message instead of the session.
void* heap_alloc_lasting(size_t size);

// The address just past the highest block ever handed out and still in use.
uintptr_t heap_top();

// Bytes between the heap's top and the end of the arena.
uint32_t heap_bytes_left();

// Heap copies of texts; null when memory is exhausted.
char* heap_text(const char* text);
char* heap_text_n(const char* text, size_t length);
char* heap_text_concat(const char* first, const char* second);
