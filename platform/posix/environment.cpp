// The process environment, seen in CP437.  The entries are copied once; env_set changes the
// copy and the process environment together, so started programs see the change.
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/platform.h"
#include "platform/posix/host.h"

extern char** environ;

namespace {

// A deque keeps the other entries in place when one is added.
std::deque<std::string>& entries() {
    static std::deque<std::string> list = [] {
        std::deque<std::string> copy;
        for (char** entry = environ; entry && *entry; ++entry) copy.push_back(host::to_cp437(*entry));
        return copy;
    }();
    return list;
}

bool has_name(const std::string& entry, const char* name, size_t length) {
    return entry.size() > length && entry.compare(0, length, name, length) == 0 && entry[length] == '=';
}

}  // namespace

namespace platform {

const char* env_get(const char* name) {
    size_t length = std::strlen(name);
    for (const std::string& entry : entries())
        if (has_name(entry, name, length)) return entry.c_str() + length + 1;
    return nullptr;
}

bool env_set(const char* entry) {
    const char* equals = std::strchr(entry, '=');
    if (!equals || equals == entry) return false;
    size_t length = static_cast<size_t>(equals - entry);
    std::string name = host::to_utf8(entry, length, host::Controls::as_glyphs);
    std::string value = host::to_utf8(equals + 1);
    if (setenv(name.c_str(), value.c_str(), 1) != 0) return false;
    for (std::string& existing : entries()) {
        if (has_name(existing, entry, length)) {
            existing = entry;
            return true;
        }
    }
    entries().push_back(entry);
    return true;
}

const char* env_entry(size_t index) { return index < entries().size() ? entries()[index].c_str() : nullptr; }

}  // namespace platform
