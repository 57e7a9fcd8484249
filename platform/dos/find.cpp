// Folder search through DOS find-first and find-next (21h/4Eh, 4Fh) into a disk transfer
// area of our own: the default one is the command tail in the PSP.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

using namespace dos;

namespace {

struct __attribute__((packed)) FindArea {
    uint8_t reserved[21];
    uint8_t attributes;
    uint16_t time, date;
    uint32_t size;
    char name[13];
};

constexpr uint8_t kDirectoryBit = 0x10;

// A .COM, .EXE or .BAT file.
bool runs(const char* name) {
    const char* dot = nullptr;
    for (const char* c = name; *c; ++c)
        if (*c == '.') dot = c;
    if (!dot || !dot[1] || !dot[2] || !dot[3] || dot[4]) return false;
    const char* kinds = "COMEXEBAT";
    for (int kind = 0; kind < 9; kind += 3)
        if (dot[1] == kinds[kind] && dot[2] == kinds[kind + 1] && dot[3] == kinds[kind + 2]) return true;
    return false;
}

}  // namespace

bool search_folder(const char* folder, FolderVisitor visit, void* context) {
    // Kept off the small stack: a search is never started inside another one, and the
    // visitor runs deep below it.
    static char pattern[80];
    size_t length = 0;
    for (; folder[length]; ++length) {
        if (length + 5 > sizeof pattern) return false;
        pattern[length] = folder[length];
    }
    if (length && pattern[length - 1] != '\\' && pattern[length - 1] != ':') pattern[length++] = '\\';
    const char* all = "*.*";
    for (size_t i = 0; i < 4; ++i) pattern[length + i] = all[i];

    // In our segment, as DOS wants it; needed only while this search runs.
    static FindArea find_area;
    call(0x21, 0x1a00, 0, 0, offset_of(&find_area));
    // Folders and plain files; hidden and system files stay out, as DIR leaves them out.
    bool found = call(0x21, 0x4e00, 0, kDirectoryBit, offset_of(pattern));
    if (!found) return ax() == 18 || ax() == 2;  // no file at all: an empty folder
    for (; found; found = call(0x21, 0x4f00)) {
        const char* name = find_area.name;
        if (name[0] == '.') continue;
        uint8_t kind = 0;
        if (find_area.attributes & kDirectoryBit)
            kind = entry_folder;
        else if (runs(name))
            kind = entry_program;
        visit(name, kind, context);
    }
    return true;
}

char folder_separator() { return '\\'; }
char path_list_separator() { return ';'; }

}  // namespace platform
