// SPLIT_FILESPEC on any file specification, against the splitting rule written out again;
// every part ends within its area.
#include <cstring>

#include "commands/cmdfile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Parts {
    std::string drive, directory, name, extension;
};

Parts split(const std::string& specification) {
    Parts parts;
    std::string rest = specification;
    size_t colon = rest.find(':');
    if (colon != std::string::npos) {
        parts.drive = rest.substr(0, std::min<size_t>(colon + 1, 2));
        rest = rest.substr(colon + 1);
    }
    size_t backslash = rest.rfind('\\');
    if (backslash != std::string::npos) {
        parts.directory = rest.substr(0, std::min<size_t>(backslash + 1, 129));
        rest = rest.substr(backslash + 1);
    }
    size_t dot = rest.find('.');
    parts.name = rest.substr(0, std::min<size_t>(dot, 8));
    if (dot != std::string::npos) parts.extension = rest.substr(dot, 4);
    return parts;
}

std::string part(const char* area, size_t size, const std::string& input) {
    size_t length = strnlen(area, size);
    FUZZ_CHECK(length < size, input, std::string(area, size));
    return std::string(area, length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string specification;
    for (size_t i = 0; i < size && specification.size() < 300; ++i)
        if (data[i]) specification += static_cast<char>(data[i]);

    // A heap copy of the exact size, so that a read past its end is seen.
    char* copy = new char[specification.size() + 1];
    std::memcpy(copy, specification.c_str(), specification.size() + 1);
    FileSpec* spec = new FileSpec;
    std::memset(spec, 0x5A, sizeof *spec);
    SPLIT_FILESPEC(copy, *spec);
    Parts expected = split(specification);
    std::string drive = part(spec->drive, sizeof spec->drive, specification);
    std::string directory = part(spec->directory, sizeof spec->directory, specification);
    std::string name = part(spec->name, sizeof spec->name, specification);
    std::string extension = part(spec->extension, sizeof spec->extension, specification);
    FUZZ_CHECK_EQ(drive, expected.drive, specification);
    FUZZ_CHECK_EQ(directory, expected.directory, specification);
    FUZZ_CHECK_EQ(name, expected.name, specification);
    FUZZ_CHECK_EQ(extension, expected.extension, specification);
    delete spec;
    delete[] copy;
    return 0;
}
