// DOS paths on a POSIX file system: one drive, C:, whose root is the host's root; names
// matched without regard to case, the way DOS matches them.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/host.h"

namespace host {
namespace {

bool exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

// The names of a directory by their upper-case spelling, read again only when the directory
// changes: a command word is looked up along the whole PATH for every command, and reading
// every PATH directory each time costs more than the command.
struct Listing {
    timespec changed{};
    bool valid = false;
    std::multimap<std::string, std::string> names;  // upper case -> as stored, in reading order
};

// Kept by the directory's identity, not its name: "." names another directory after a CD.
const Listing* listing_of(const std::string& directory) {
    static std::map<std::pair<dev_t, ino_t>, Listing> listings;
    struct stat info;
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
    Listing& listing = listings[{info.st_dev, info.st_ino}];
    if (listing.valid && listing.changed.tv_sec == info.st_mtim.tv_sec && listing.changed.tv_nsec == info.st_mtim.tv_nsec)
        return &listing;
    DIR* reading = opendir(directory.c_str());
    if (!reading) return nullptr;
    listing.names.clear();
    while (dirent* entry = readdir(reading)) listing.names.emplace(upper(entry->d_name), entry->d_name);
    closedir(reading);
    listing.changed = info.st_mtim;
    listing.valid = true;
    return &listing;
}

// The entry of directory whose name equals name without regard to case; the exact spelling
// first.  Empty when there is none.
std::string find_entry(const std::string& directory, const std::string& name, bool executable_file) {
    std::string prefix = directory.empty() ? "" : (directory.back() == '/' ? directory : directory + "/");
    auto acceptable = [&](const std::string& path) {
        if (!executable_file) return exists(path);
        struct stat info;
        return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
    };
    // A path's names are mostly spelt as stored; a command word arrives in upper case, and
    // the PATH directories' listings tell which spellings exist, so only those are looked at.
    if (!executable_file && acceptable(prefix + name)) return name;
    const Listing* listing = listing_of(directory.empty() ? "." : directory);
    if (!listing) return executable_file && acceptable(prefix + name) ? name : "";
    auto range = listing->names.equal_range(upper(name));
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == name && acceptable(prefix + name)) return name;
    for (auto it = range.first; it != range.second; ++it)
        if (it->second != name && acceptable(prefix + it->second)) return it->second;
    return "";
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

}  // namespace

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
    bool found_so_far = true;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\\/", at);
        if (end == std::string::npos) end = text.size();
        std::string name = to_utf8(text.substr(at, end - at).c_str());
        at = end + 1;
        if (name.empty()) continue;
        if (name != "." && name != ".." && found_so_far) {
            std::string entry = find_entry(path, name, false);
            if (entry.empty())
                found_so_far = false;
            else
                name = entry;
        }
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
    if (is_path) {
        std::string path;
        int error = 0;
        if (!host_path(word.c_str(), path, error)) return lower(to_utf8(word.c_str()));
        if (path[0] != '/' && path.find('/') == std::string::npos) path = "./" + path;
        return path;
    }
    std::string name = to_utf8(word.c_str());
    const char* search = std::getenv("PATH");
    std::string directories = search ? search : "";
    size_t at = 0;
    while (at <= directories.size()) {
        size_t end = directories.find(':', at);
        if (end == std::string::npos) end = directories.size();
        std::string directory = directories.substr(at, end - at);
        at = end + 1;
        if (directory.empty()) directory = ".";
        std::string entry = find_entry(directory, name, true);
        if (!entry.empty()) return entry;
    }
    return lower(name);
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

}  // namespace platform
