// Folder search on the host: the directory's names as they are spelt, in code page 437.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/posix/host.h"

namespace platform {

namespace {

// The name in code page 437, or false when it holds a character the line cannot hold
// (code page 437 lacks it, a control character, or bytes that are not UTF-8).
bool line_name(const char* utf8, std::string& result) {
    result.clear();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8);
    size_t length = std::char_traits<char>::length(utf8);
    size_t at = 0;
    while (at < length) {
        uint32_t codepoint = 0;
        size_t used = cp437::decode_utf8(bytes + at, length - at, codepoint);
        if (used == 0 || codepoint == 0xFFFD) return false;
        int byte = codepoint < 0x80 ? (codepoint >= 0x20 && codepoint != 0x7F ? int(codepoint) : -1)
                                    : cp437::line_byte(codepoint);
        if (byte < 0) return false;
        result += static_cast<char>(byte);
        at += used;
    }
    return true;
}

}  // namespace

bool search_folder(const char* folder, FolderVisitor visit, void* context) {
    std::string path;
    int error = 0;
    if (!*folder)
        path = ".";
    else if (!host::host_path(folder, path, error))
        return false;
    DIR* directory = opendir(path.c_str());
    if (!directory) return false;
    std::string name;
    while (dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.' && (!entry->d_name[1] || (entry->d_name[1] == '.' && !entry->d_name[2])))
            continue;
        if (!line_name(entry->d_name, name)) continue;
        std::string full = path + "/" + entry->d_name;
        struct stat facts;
        if (stat(full.c_str(), &facts) != 0) continue;
        uint8_t kind = 0;
        if (S_ISDIR(facts.st_mode))
            kind = entry_folder;
        else if (S_ISREG(facts.st_mode) && access(full.c_str(), X_OK) == 0)
            kind = entry_program;
        visit(name.c_str(), kind, context);
    }
    closedir(directory);
    return true;
}

char folder_separator() { return '/'; }
char path_list_separator() { return ':'; }

}  // namespace platform
