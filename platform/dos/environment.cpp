// Our copy of the environment.  It is taken from the block the PSP names at start and is
// kept, paragraph-aligned, in the form DOS wants for EXEC, so that a child's block is this
// area itself with the program path appended.
#include "base/text.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace dos {

namespace {

constexpr size_t area_size = 2048;
constexpr size_t path_size = 80;
// Room kept behind the entries for the extra NUL, the 0001h word and the program path.
constexpr size_t entries_capacity = area_size - 1 - 2 - path_size;

alignas(16) char area[area_size];
size_t used = 0;  // bytes of the entries, each with its zero; area[used] is the final zero
char program_file[path_size];

size_t name_length(const char* entry) {
    const char* equals = text_find(entry + (entry[0] == '=' ? 1 : 0), '=');
    return equals ? size_t(equals - entry) : text_length(entry);
}

// The entry whose name part is name[0..length), or null.
char* find(const char* name, size_t length) {
    for (size_t at = 0; at < used; at += text_length(area + at) + 1) {
        char* entry = area + at;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i) same = entry[i] == name[i];
        if (same && entry[length] == '=') return entry;
    }
    return nullptr;
}

}  // namespace

void environment_start() {
    uint16_t segment = far_read16(psp_segment, 0x2c);
    used = 0;
    area[0] = 0;
    if (segment == 0) return;
    uint16_t offset = 0;
    // Whole entries only; what does not fit is dropped.
    while (far_read8(segment, offset) != 0 && offset < 0x8000) {
        uint16_t length = 0;
        while (far_read8(segment, uint16_t(offset + length)) != 0) ++length;
        if (used + length + 1 <= entries_capacity) {
            for (uint16_t i = 0; i <= length; ++i) area[used + i] = char(far_read8(segment, uint16_t(offset + i)));
            used += length + 1;
        }
        offset = uint16_t(offset + length + 1);
    }
    area[used] = 0;
    ++offset;
    if (far_read16(segment, offset) == 0) return;  // DOS 2: no program path
    offset = uint16_t(offset + 2);
    for (size_t i = 0; i + 1 < path_size; ++i) {
        char c = char(far_read8(segment, uint16_t(offset + i)));
        program_file[i] = c;
        if (c == 0) return;
    }
    program_file[0] = 0;  // too long to be a DOS path
}

uint16_t environment_segment_for_child() {
    size_t at = used;
    area[at++] = 0;
    area[at++] = 1;
    area[at++] = 0;
    text_copy(area + at, program_file, path_size);
    return uint16_t(psp_segment + (offset_of(area) >> 4));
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
    size_t old_size = old ? text_length(old) + 1 : 0;
    if (used - old_size + length + 1 > entries_capacity) return false;
    if (!old) {
        text_copy(area + used, entry, length + 1);
        used += length + 1;
    } else {
        // In place: the entries behind it move by the difference.
        char* tail = old + old_size;
        size_t tail_size = size_t(area + used - tail);
        char* new_tail = old + length + 1;
        memmove(new_tail, tail, tail_size);
        for (size_t i = 0; i <= length; ++i) old[i] = entry[i];
        used = used - old_size + length + 1;
    }
    area[used] = 0;
    return true;
}

const char* env_entry(size_t index) {
    size_t at = 0;
    for (; at < used && index > 0; --index) at += text_length(area + at) + 1;
    return at < used ? area + at : nullptr;
}

bool program_path(char* buffer, size_t capacity) {
    if (program_file[0] == 0) return false;
    return text_copy(buffer, program_file, capacity);
}

}  // namespace platform
