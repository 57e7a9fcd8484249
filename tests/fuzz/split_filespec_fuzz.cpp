// SPLIT_FILESPEC on any file filespec, against the splitting rule written out again;
// every part ends within its area.
#include <cstring>

#include "commands/cmdfile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Parts {
    std::string drive, directory, name, extension;
};

// Each step cuts its part off the front of what is left, so the order matters: drive up to the
// first colon, directory up to the last backslash, name up to the first dot. "C:\A.B\FILE.TEXT"
// gives "C:", "\A.B\", "FILE" and ".TEX"; the dot in the directory is gone before the name is
// looked at.
Parts split(const std::string& filespec) {
    Parts parts;
    std::string rest = filespec;
    size_t colon = rest.find(':');
    if (colon != std::string::npos) {
        // Only the kept text is limited, not what is skipped: "ABC:X" gives the drive "AB", and
        // the rest is still "X".
        parts.drive = rest.substr(0, std::min<size_t>(colon + 1, 2));
        rest = rest.substr(colon + 1);
    }
    size_t backslash = rest.rfind('\\');
    if (backslash != std::string::npos) {
        parts.directory = rest.substr(0, std::min<size_t>(backslash + 1, 129));
        rest = rest.substr(backslash + 1);
    }
    size_t dot = rest.find('.');
    // Without a dot, find returns the largest size_t, so the limit of 8 decides.
    parts.name = rest.substr(0, std::min<size_t>(dot, 8));
    if (dot != std::string::npos) parts.extension = rest.substr(dot, 4);
    return parts;
}

// Reads one area without running past it: with no zero inside, strnlen returns size and the check
// fails.
std::string part(const char* area, size_t size, const std::string& input) {
    size_t length = strnlen(area, size);
    FUZZ_CHECK(length < size, input, std::string(area, size));
    return std::string(area, length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string filespec;
    // Zero bytes are left out because the C string would end there while the std::string went on.
    // Up to 300 characters are kept, enough to overrun the 129 of the directory.
    for (size_t i = 0; i < size && filespec.size() < 300; ++i)
        if (data[i]) filespec += static_cast<char>(data[i]);

    // A heap copy of the exact size, so that a read past its end is seen.
    char* copy = new char[filespec.size() + 1];
    std::memcpy(copy, filespec.c_str(), filespec.size() + 1);
    FileSpec* parts = new FileSpec;
    // A non-zero filling keeps a missing terminator from being hidden by memory that happens to be
    // zero.
    std::memset(parts, 0x5A, sizeof *parts);
    SPLIT_FILESPEC(copy, *parts);
    Parts expected = split(filespec);
    std::string drive = part(parts->drive, sizeof parts->drive, filespec);
    std::string directory = part(parts->directory, sizeof parts->directory, filespec);
    std::string name = part(parts->name, sizeof parts->name, filespec);
    std::string extension = part(parts->extension, sizeof parts->extension, filespec);
    FUZZ_CHECK_EQ(drive, expected.drive, filespec);
    FUZZ_CHECK_EQ(directory, expected.directory, filespec);
    FUZZ_CHECK_EQ(name, expected.name, filespec);
    FUZZ_CHECK_EQ(extension, expected.extension, filespec);
    delete parts;
    delete[] copy;
    return 0;
}
