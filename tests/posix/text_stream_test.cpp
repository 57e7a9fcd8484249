// The text mode every backend reads files in: CR LF arrives as LF, a lone CR stays, Ctrl-Z
// ends the file, a read error ends it too; through the shared decoder in blocks of every size,
// and through the POSIX backend's files.
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/text_stream.h"
#include "tests/posix/scratch_tree.h"

namespace {

// A file handed to the decoder in blocks of a given size; a read error after the last block
// when fails is set.
struct ScriptedFile : platform::TextStream {
    std::string contents;
    size_t block = 1;
    size_t position = 0;
    bool fails = false;
    int fills = 0;
};

int fill(platform::TextStream& stream, const uint8_t*& bytes) {
    ScriptedFile& file = static_cast<ScriptedFile&>(stream);
    ++file.fills;
    if (file.position == file.contents.size()) return file.fails ? -1 : 0;
    size_t length = std::min(file.block, file.contents.size() - file.position);
    bytes = reinterpret_cast<const uint8_t*>(file.contents.data()) + file.position;
    file.position += length;
    return static_cast<int>(length);
}

// Every byte up to the -1, and two reads more.
std::string read_all(platform::TextStream& stream) {
    std::string text;
    for (int c; (c = platform::text_stream_get(stream)) >= 0;) text += static_cast<char>(c);
    EXPECT_EQ(platform::text_stream_get(stream), -1);
    EXPECT_EQ(platform::text_stream_get(stream), -1);
    return text;
}

struct DecodeCase {
    std::string raw;
    std::string text;
};

const DecodeCase kCases[] = {
    {"", ""},
    {"one\r\ntwo\r\n", "one\ntwo\n"},
    {"one\ntwo", "one\ntwo"},
    {"a\rb", "a\rb"},           // a lone CR
    {"a\r", "a\r"},             // a CR last
    {"\r\r\n\n", "\r\n\n"},
    {"\n\r", "\n\r"},
    {"a\r\n\r\nb", "a\n\nb"},
    {"one\x1atwo", "one"},      // Ctrl-Z ends the file
    {"a\r\x1a\r\n", "a\r"},
    {"\x1a", ""},
    {std::string("a\0b\r\n", 5), std::string("a\0b\n", 4)},
    {"\xff\xfe\r\n", "\xff\xfe\n"},
};

TEST(TextStream, DecodesInBlocksOfEverySize) {
    for (const DecodeCase& c : kCases) {
        for (size_t block = 1; block <= c.raw.size() + 1; ++block) {
            ScriptedFile file;
            platform::text_stream_start(file, fill);
            file.contents = c.raw;
            file.block = block;
            EXPECT_EQ(read_all(file), c.text) << "block " << block << ": " << c.raw;
            EXPECT_EQ(file.state, platform::TextStream::ended) << c.raw;
        }
    }
}

TEST(TextStream, AReadErrorEndsTheFileAndIsNotRetried) {
    for (const DecodeCase& c : {DecodeCase{"ab\r\ncd", "ab\ncd"}, DecodeCase{"x\r", "x\r"}, DecodeCase{"", ""}}) {
        ScriptedFile file;
        platform::text_stream_start(file, fill);
        file.contents = c.raw;
        file.block = 2;
        file.fails = true;
        EXPECT_EQ(read_all(file), c.text) << c.raw;
        EXPECT_EQ(file.state, platform::TextStream::failed) << c.raw;
        int fills = file.fills;
        EXPECT_EQ(platform::text_stream_get(file), -1);
        EXPECT_EQ(file.fills, fills) << c.raw;
    }
}

TEST(TextStream, NothingIsReadAfterACtrlZ) {
    ScriptedFile file;
    platform::text_stream_start(file, fill);
    file.contents = "a\x1a" + std::string(100, 'b');
    file.block = 2;
    EXPECT_EQ(read_all(file), "a");
    EXPECT_EQ(file.fills, 1);
}

class HostFiles : public ScratchTree {
protected:
    std::string read(const std::string& dos_path, platform::Stream*& stream) {
        stream = platform::stream_open(dos_path.c_str());
        if (!stream) return "(not opened)";
        std::string text;
        for (int c; (c = platform::stream_get(stream)) >= 0;) text += static_cast<char>(c);
        return text;
    }
};

TEST_F(HostFiles, ReadInTextModeUnderTheNamesOwnCase) {
    // A CR LF across the backend's 4096-byte reads too.
    const DecodeCase cases[] = {
        {"one\r\ntwo\x1athree", "one\ntwo"},
        {std::string(4095, 'x') + "\r\ny", std::string(4095, 'x') + "\ny"},
        {std::string(4096, 'x') + "\r\n", std::string(4096, 'x') + "\n"},
        {"last\r", "last\r"},
    };
    for (const DecodeCase& c : cases) {
        file("Setup.Dat", c.raw);
        platform::Stream* stream = nullptr;
        EXPECT_EQ(read(dos("Setup.Dat"), stream), c.text) << c.raw.substr(0, 20);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(platform::stream_at_end(stream));
        EXPECT_FALSE(platform::stream_failed(stream));
        platform::stream_close(stream);
    }
}

TEST_F(HostFiles, WhatCannotBeOpenedSetsTheErrorNumber) {
    directory("Sub");
    ASSERT_EQ(mkfifo((root + "/Pipe").c_str(), 0644), 0);
    struct OpenCase {
        std::string path;
        int error;
    };
    const OpenCase cases[] = {
        {dos("MISSING.DAT"), 2},
        {dos("NOWHERE\\MISSING.DAT"), 2},
        {dos("Sub"), 5},  // a directory is not a file to read
        {dos("Pipe"), 5},  // nor a FIFO, which no writer holds open: refused, not waited on
        {dos("SUB"), 2},  // nor is it found under another spelling
        {"D:\\SETUP.DAT", 3},
    };
    for (const OpenCase& c : cases) {
        platform::set_error_number(0);
        EXPECT_EQ(platform::stream_open(c.path.c_str()), nullptr) << c.path;
        EXPECT_EQ(platform::error_number(), c.error) << c.path;
    }
}

}  // namespace
