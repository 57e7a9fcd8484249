// DOS paths on a POSIX file system: one drive, C:, whose root is the host's root.  The file
// system tells upper from lower case, so every name is used in the case it was given: a
// name never stands for a file spelt in another case.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/posix/host.h"

namespace host {

bool host_path(const char* dos_path_text, std::string& result, int& error) {
    std::string text = dos_path_text;
    if (text.size() >= 2 && text[1] == ':') {
        if (text[0] != 'C' && text[0] != 'c') {
            error = 3;  // no such drive: DOS says the path is not found
            return false;
        }
        text.erase(0, 2);
    }
    bool absolute = !text.empty() && (text[0] == '\\' || text[0] == '/');
    std::string path = absolute ? "/" : "";
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\\/", at);
        if (end == std::string::npos) end = text.size();
        std::string name = to_utf8(text.substr(at, end - at).c_str());
        at = end + 1;
        if (name.empty()) continue;
        if (!path.empty() && path.back() != '/') path += '/';
        path += name;
    }
    result = path.empty() ? "." : path;
    return true;
}

std::string dos_path(const std::string& absolute_host_path) {
    std::string result = "C:";
    std::string converted = to_cp437(absolute_host_path);
    for (char c : converted) result += c == '/' ? '\\' : c;
    if (result.size() == 2) result += '\\';
    return result;
}

std::string resolve_command_word(const std::string& word) {
    bool is_path = word.find_first_of("\\/") != std::string::npos || (word.size() >= 2 && word[1] == ':');
    if (!is_path) return to_utf8(word.c_str());  // the shell searches PATH for it, in this case only
    std::string path;
    int error = 0;
    if (!host_path(word.c_str(), path, error)) return to_utf8(word.c_str());
    if (path[0] != '/' && path.find('/') == std::string::npos) path = "./" + path;
    return path;
}

}  // namespace host

namespace platform {

bool program_path(char* buffer, size_t capacity) {
    char target[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = 0;
    std::string path = host::dos_path(target);
    if (path.size() + 1 > capacity) return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

bool user_home_directory(char* buffer, size_t capacity) {
    const char* home = std::getenv("HOME");
    std::string path = home && home[0] == '/' ? host::dos_path(home) : "";
    if (path.size() + 1 > capacity) path.clear();
    if (capacity) std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace platform
