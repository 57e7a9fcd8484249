// Our copy of the environment, taken at start from the block the PSP names.  It lives on
// the heap, as large as its entries, so that it costs a child no memory it does not need.
// It is kept paragraph-aligned with room behind it for the 0001h word and the program path,
// so that it is itself the block every EXEC hands over.  The path of the program started
// goes behind that, in the room our own path leaves, and travels with the block while KOV
// is swapped out.
#include "base/heap.h"
#include "base/text.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace dos {

namespace {

constexpr size_t path_size = 80;
constexpr size_t slack = 64;  // spare room, so that a run of SET commands seldom moves the copy
constexpr size_t trailer = 2 + path_size;

void* block = nullptr;    // the heap block, entries at its first paragraph boundary
char* entries = nullptr;  // each entry ended by its zero, then one more zero
size_t used = 0;          // bytes of the entries, without the final zero
size_t capacity = 0;      // bytes from entries to the end of the block
char program_file[path_size];

size_t name_length(const char* entry) {
    const char* equals = text_find(entry + (entry[0] == '=' ? 1 : 0), '=');
    return equals ? size_t(equals - entry) : text_length(entry);
}

// The entry whose name part is name[0..length), or null.
char* find(const char* name, size_t length) {
    for (size_t at = 0; at < used; at += text_length(entries + at) + 1) {
        char* entry = entries + at;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i) same = entry[i] == name[i];
        if (same && entry[length] == '=') return entry;
    }
    return nullptr;
}

// Room for entries of `size` bytes, the final zero and the trailer.
bool reserve(size_t size) {
    size_t needed = size + 1 + trailer;
    if (needed <= capacity) return true;
    size_t wanted = needed + slack;
    void* fresh = heap_alloc_lasting(wanted + 15);
    if (!fresh) {
        wanted = needed;
        fresh = heap_alloc_lasting(wanted + 15);
        if (!fresh) return false;
    }
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(fresh) + 15) & ~uintptr_t(15));
    for (size_t i = 0; i < used; ++i) aligned[i] = entries[i];
    aligned[used] = 0;
    heap_free(block);
    block = fresh;
    entries = aligned;
    capacity = wanted;
    return true;
}

bool append(const char* entry, size_t length) {
    if (!reserve(used + length + 1)) return false;
    for (size_t i = 0; i < length; ++i) entries[used + i] = entry[i];
    used += length + 1;
    entries[used - 1] = 0;
    entries[used] = 0;
    return true;
}

}  // namespace

void environment_start() {
    reserve(0);
    uint16_t segment = far_read16(psp_segment, 0x2c);
    if (segment == 0) return;
    // No further than the block holds (its arena header says how large it is): a block
    // without its final zero must not lead us through the memory behind it.
    uint16_t header = uint16_t(segment - 1);
    uint8_t kind = far_read8(header, 0);
    uint16_t paragraphs = far_read16(header, 3);
    uint16_t end = (kind == 'M' || kind == 'Z') && paragraphs < 0x800 ? uint16_t(paragraphs << 4) : 0x8000;
    uint16_t offset = 0;
    char entry[256];
    // Entries of 256 bytes or more are dropped (DOS itself never makes them).
    while (far_read8(segment, offset) != 0) {
        uint16_t length = 0;
        while (far_read8(segment, uint16_t(offset + length)) != 0) {
            if (uint16_t(offset + length) >= end) return;
            if (length < sizeof(entry)) entry[length] = char(far_read8(segment, uint16_t(offset + length)));
            ++length;
        }
        if (length < sizeof(entry)) append(entry, length);
        offset = uint16_t(offset + length + 1);
    }
    ++offset;
    if (offset >= end || far_read16(segment, offset) == 0) return;  // DOS 2: no program path
    offset = uint16_t(offset + 2);
    for (size_t i = 0; i + 1 < path_size; ++i) {
        char c = char(far_read8(segment, uint16_t(offset + i)));
        program_file[i] = c;
        if (c == 0) return;
    }
    program_file[0] = 0;  // too long to be a DOS path
}

uint16_t environment_for_child(const char* program, uint16_t* paragraphs, uint16_t* program_offset) {
    size_t own = used + 3 + text_length(program_file) + 1;  // the entries, 0, 0001h, our path
    size_t total = own + text_length(program) + 1;
    if (!entries || (total > capacity && !reserve(total - 1 - trailer))) return 0;
    entries[used + 1] = 1;
    entries[used + 2] = 0;
    text_copy(entries + used + 3, program_file, path_size);
    text_copy(entries + own, program, total - own);
    *program_offset = uint16_t(own);
    *paragraphs = uint16_t((total + 15) >> 4);
    return offset_of(entries);
}

}  // namespace dos

namespace platform {

using namespace dos;

const char* env_get(const char* name) {
    char* entry = find(name, text_length(name));
    return entry ? entry + text_length(name) + 1 : nullptr;
}

bool env_set(const char* entry) {
    size_t length = text_length(entry);
    size_t name = name_length(entry);
    if (name == length) return false;
    char* old = find(entry, name);
    if (!old) return append(entry, length);
    // In place: the entries behind it move by the difference.
    size_t old_offset = size_t(old - entries);
    size_t old_size = text_length(old) + 1;
    size_t new_used = used - old_size + length + 1;
    if (!reserve(new_used > used ? new_used : used)) return false;
    old = entries + old_offset;
    char* tail = old + old_size;
    memmove(old + length + 1, tail, size_t(entries + used - tail));
    for (size_t i = 0; i <= length; ++i) old[i] = entry[i];
    used = new_used;
    entries[used] = 0;
    return true;
}

const char* env_entry(size_t index) {
    size_t at = 0;
    for (; at < used && index > 0; --index) at += text_length(entries + at) + 1;
    return at < used ? entries + at : nullptr;
}

bool program_path(char* buffer, size_t capacity) {
    if (program_file[0] == 0) return false;
    return text_copy(buffer, program_file, capacity);
}

}  // namespace platform
