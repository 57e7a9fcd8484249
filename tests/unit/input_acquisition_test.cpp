/*
 * Follows command lines from the keyboard or a command file through READ_CMD to the single
 * commands it delivers. A line is cleaned of comments and surplus blanks and split at semicolons,
 * and later calls hand out the rest before anything new is read. An active command file comes
 * before the keyboard; its end is a result of its own and clears the cmdfile globals. Tests at the
 * end drive READ_FILE_LINE and CLEAN_LINE directly, since line limits, failed reads and ownership
 * show best there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/heap.h"
#include "core/messages.h"
#include "input/acquisition.h"
#include "input/editor.h"
#include "input/history.h"
#include "tests/fake/fake_platform.h"
#include "tests/unit/shell_harness.h"

namespace {

// These markers let commands and other results stand in one list of strings, so a whole sequence
// of calls is compared at once.
const std::string kNone = "<no command>";
const std::string kEnd = "<end of file>";

// Empty slots are left out, and the first slot holds the newest entry, so expected lists read from
// newest to oldest.
std::vector<std::string> entries() {
    std::vector<std::string> result;
    for (const char* slot : command_history.slots)
        if (slot) result.push_back(slot);
    return result;
}

class InputAcquisition : public ::testing::Test {
protected:
    // Table tests also call this for each case, so it has to rebuild all the state a case depends
    // on, with no history, remainder or open file carried over.
    void SetUp() override {
        fake::reset();
        reset_shell();
        SET_COLOURS(1);
        fake::machine().environment = {"PROMPT=C>"};
        // Stands in for a character the host cannot give as a single byte; files with 7Fh in them
        // use it to provoke a refused line.
        fake::machine().refused_file_byte = 0x7F;
    }

    // One call: the command, or a marker for the other results.
    std::string next() {
        // The command buffer is looked at for RC_COMMAND alone. A result code not known here
        // becomes a text with its number, so it shows up in a failed comparison.
        int16_t result = READ_CMD(raw_line, sizeof raw_line, command);
        if (result == RC_COMMAND) return command;
        if (result == RC_NO_COMMAND) return kNone;
        if (result == RC_END_OF_FILE) return kEnd;
        return "<result " + std::to_string(result) + ">";
    }

    std::vector<std::string> next_n(size_t count) {
        std::vector<std::string> results;
        for (size_t i = 0; i < count; ++i) results.push_back(next());
        return results;
    }

    static void open_command_file(const std::string& contents) {
        fake::add_file("C:\\TEST.CMD", contents);
        cmdfile_stream = platform::stream_open("C:\\TEST.CMD");
        // A failed assertion leaves just this function, so the file is marked active last, once
        // the stream is known to exist.
        ASSERT_NE(cmdfile_stream, nullptr);
        cmdfile_name = heap_text("C:\\TEST.CMD");
        cmdfile_active = 1;
    }

    // Every result up to and including the end of the file.
    std::vector<std::string> run_file(const std::string& contents) {
        open_command_file(contents);
        std::vector<std::string> results;
        // The bound keeps a missed end of file from looping for ever; the result then lacks kEnd
        // and the comparison fails.
        for (int i = 0; i < 20; ++i) {
            results.push_back(next());
            if (results.back() == kEnd) break;
        }
        return results;
    }

    char raw_line[83];
    char command[83];
};

struct LineCase {
    std::string typed;
    std::vector<std::string> delivered;
};

TEST_F(InputAcquisition, KeyboardLinesAreCleanedAndSplit) {
    // Adjacent semicolons count as one, but a blank between them makes an empty command: "a;;b"
    // gives two results, "a; ;b" three. Quotes protect neither a semicolon nor an exclamation
    // mark. Leading spaces vanish while a leading tab becomes a blank, so "\tdir" arrives as "
    // dir".
    const LineCase cases[] = {
        {"dir", {"dir"}},
        {"dir ; type x.txt", {"dir ", "type x.txt"}},
        {"a;b", {"a", "b"}},
        {"a;;b", {"a", "b"}},
        {"a;", {"a", kNone}},
        {"a; ;b", {"a", kNone, "b"}},
        {" ; ;dir", {kNone, "dir"}},
        {";dir", {"dir"}},
        {";", {kNone}},
        {";;;", {kNone}},
        {"    ", {kNone}},
        {"! just a note", {kNone}},
        {"   dir   /w  ", {"dir /w "}},
        {"a\t \tb", {"a b"}},
        {"\tdir", {" dir"}},
        {"\t \t", {" "}},
        {"dir ! list it", {"dir "}},
        {"say \"x;y\"", {"say \"x", "y\""}},
        {"say 'a!b'", {"say 'a"}},
        {"a;b!c;d", {"a", "b"}},
        {"\xe4\xfc;\x81", {"\xe4\xfc", "\x81"}},
    };
    for (const LineCase& c : cases) {
        SetUp();
        fake::type(c.typed + "\r" + "after\r");
        EXPECT_EQ(next_n(c.delivered.size()), c.delivered) << c.typed;
        // Nothing of the line is left over: the next call reads the keyboard again.
        EXPECT_EQ(next(), "after") << c.typed;
    }
}

struct HistoryCase {
    std::string typed;
    size_t calls;
    std::vector<std::string> entries;  // newest first
};

TEST_F(InputAcquisition, LinesLeaveTheirHistoryEntries) {
    // A line with several commands is stored whole and then command by command. In "old;old" the
    // second "old" repeats the newest entry and adds nothing. A lone tab is stored as typed,
    // although it would be delivered as a blank.
    const HistoryCase cases[] = {
        {"a;b", 2, {"b", "a", "a;b", "old"}},
        {"dir", 1, {"dir", "old"}},
        {"dir ; type x.txt", 2, {"type x.txt", "dir ", "dir ; type x.txt", "old"}},
        {"   ", 1, {"old"}},
        {"! just a note", 1, {"old"}},
        {"\t", 1, {"\t", "old"}},
        {";", 1, {";", "old"}},
        {"old;old", 2, {"old", "old;old", "old"}},
    };
    for (const HistoryCase& c : cases) {
        SetUp();
        SAVCMD("old");
        fake::type(c.typed + "\r");
        next_n(c.calls);
        EXPECT_EQ(entries(), c.entries) << c.typed;
    }
}

TEST_F(InputAcquisition, BlankLineIntoAFullHistoryLeavesItExactly) {
    for (int i = 1; i <= 20; ++i) SAVCMD(("command " + std::to_string(i)).c_str());
    // Pointers are compared and not texts, so an entry that was dropped and saved again with the
    // same words would be noticed.
    char* before[kHistorySlots];
    for (int i = 0; i < kHistorySlots; ++i) before[i] = command_history.slots[i];
    fake::type("  ! nothing\r");
    EXPECT_EQ(next(), kNone);
    for (int i = 0; i < kHistorySlots; ++i) EXPECT_EQ(command_history.slots[i], before[i]) << i;
    EXPECT_EQ(command_history.spare, nullptr);
}

TEST_F(InputAcquisition, AFreshLineEmptiesTheRecallText) {
    recall_text.assign("old entry");
    fake::type("dir\r");
    next();
    EXPECT_TRUE(recall_text.empty());
}

struct FileCase {
    std::string name, contents;
    std::vector<std::string> delivered;
};

TEST_F(InputAcquisition, CommandFileLines) {
    // The lengths lie around the limit: 80 and 81 characters are run, 82 and 100 are not. A long
    // line is read to its end, so "next" still arrives whole.
    const std::string x100(100, 'x'), x81(81, 'x'), x80(80, 'x');
    // Some literals are broken after the hex escape because C++ would otherwise take the following
    // b or c as another hex digit.
    const FileCase cases[] = {
        {"two lines", "dir\ncd x\n", {"dir", "cd x", kEnd}},
        {"carriage returns", "dir\r\ncd x\r\n", {"dir", "cd x", kEnd}},
        {"last line without line feed", "dir\nlast", {"dir", "last", kEnd}},
        {"Ctrl-Z ends the file", "a\n\x1a" "b\n", {"a", kEnd}},
        {"Ctrl-Z inside a line", "a\nb\x1a" "c\n", {"a", "b", kEnd}},
        {"100 characters", x100 + "\nnext\n", {kNone, "next", kEnd}},
        {"82 characters", x81 + "x\nnext\n", {kNone, "next", kEnd}},
        {"exactly 81", x81 + "\nnext\n", {x81, "next", kEnd}},
        {"80", x80 + "\nnext\n", {x80, "next", kEnd}},
        {"long last line", x100, {kNone, kEnd}},
        {"a character the line cannot hold", "a\nb\x7f" "c\nd\n", {"a", kNone, "d", kEnd}},
        {"blank and comment lines", "\n! note\n   \ndir\n", {kNone, kNone, kNone, "dir", kEnd}},
        {"several commands", "a;b\nc\n", {"a", "b", "c", kEnd}},
        {"empty file", "", {kEnd}},
    };
    for (const FileCase& c : cases) {
        SetUp();
        fake::type("keyboard\r");  // read only if the file's end were missed
        EXPECT_EQ(run_file(c.contents), c.delivered) << c.name;
        EXPECT_EQ(cmdfile_active, 0) << c.name;
        EXPECT_EQ(cmdfile_stream, nullptr) << c.name;
        EXPECT_EQ(cmdfile_name, nullptr) << c.name;
        // The end of the file must be returned by itself, without going on to the keyboard in the
        // same call.
        EXPECT_EQ(fake::machine().keys_read, 0u) << c.name;
    }
}

// A line that is not run is reported with the file's name and its own number, counted over
// every line read, blank ones included.
TEST_F(InputAcquisition, LinesNotRunAreNamedByFileAndNumber) {
    // The lines are a, an empty one, 82 characters, b and the refused byte, so the reports name 3
    // and 5. Delivered commands write nothing, which puts the reports on rows 2 and 3.
    run_file("a\n\n" + std::string(82, 'x') + "\nb\n\x7f\n");
    EXPECT_EQ(fake::row(2), "KOV-W-LINSKIP, C:\\TEST.CMD line 3 not run: longer than a command line");
    EXPECT_EQ(fake::row(3), "KOV-W-LINSKIP, C:\\TEST.CMD line 5 not run: a character it cannot hold");
    // The low four bits of an attribute are the text colour; the background is masked off.
    EXPECT_EQ(message_colour(Msg::LINSKIP), fake::attribute(2, 1) & 0x0F);
}

TEST_F(InputAcquisition, CommandFileStoresOnlyTheCommandsOfMultiCommandLines) {
    // Neither "single" nor "a;b" as a whole is stored, unlike lines typed at the keyboard.
    run_file("single\n   \na;b\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(InputAcquisition, RemainderIsFinishedBeforeTheCommandFile) {
    fake::type("@f;x\r");
    EXPECT_EQ(next(), "@f");
    // Opened between the two calls, as if "@f" had just been run, while x is still waiting from
    // the typed line.
    open_command_file("from file\n");
    EXPECT_EQ(next(), "x");
    EXPECT_EQ(next(), "from file");
    EXPECT_EQ(next(), kEnd);
}

struct FileLineCase {
    std::string contents;
    int16_t limit;
    std::vector<std::string> lines;  // up to the -1; "<long>" and "<refused>" for lines not taken
};

TEST_F(InputAcquisition, ReadFileLineHonoursTheLimit) {
    // The limit includes the closing zero, so 5 takes "abcd" but not "abcde". Refusal wins over
    // length: a line with 7Fh and nine characters in all is reported as refused.
    const FileLineCase cases[] = {
        {"abcdefgh\nij\n", 5, {"<long>", "ij"}},
        {"abcde\nij\n", 5, {"<long>", "ij"}},
        {"abcd\nij\n", 5, {"abcd", "ij"}},
        {"abc\n\nij", 5, {"abc", "", "ij"}},
        {"abcdefgh", 5, {"<long>"}},
        {"\n", 82, {""}},
        // The stream refuses the byte 7Fh here, as the host refuses what is not UTF-8.
        {"a\x7f\nij\n", 5, {"<refused>", "ij"}},
        {"\x7f" "abcdefgh\n", 5, {"<refused>"}},
        {"ab\x7f", 5, {"<refused>"}},
    };
    for (const FileLineCase& c : cases) {
        SetUp();
        fake::add_file("C:\\L.TXT", c.contents);
        platform::Stream* stream = platform::stream_open("C:\\L.TXT");
        std::vector<std::string> lines;
        char buffer[83];
        for (int i = 0; i < 10; ++i) {
            int16_t result = READ_FILE_LINE(stream, buffer, c.limit);
            if (result == -1) break;
            if (result == RC_LINE_TOO_LONG || result == RC_LINE_REFUSED) {
                // The buffer is emptied for a line not taken, so no part of it can be mistaken for
                // a command.
                EXPECT_STREQ(buffer, "") << c.contents;
                lines.push_back(result == RC_LINE_TOO_LONG ? "<long>" : "<refused>");
                continue;
            }
            // A last line without a line feed also gives 0; the result 1 belongs to a line cut
            // short by a read error.
            EXPECT_EQ(result, 0) << c.contents;
            lines.push_back(buffer);
        }
        EXPECT_EQ(lines, c.lines) << c.contents;
        platform::stream_close(stream);
    }
}

struct FailingReadCase {
    std::string contents;
    size_t fails_at;
    std::vector<std::pair<int16_t, std::string>> results;  // up to the -1
};

TEST_F(InputAcquisition, ReadFileLineAfterAFailedRead) {
    // fails_at counts the bytes read before the error. At 4 the c has arrived and is handed over
    // with result 1; at 3 the second line has nothing yet, so -1 follows at once.
    const FailingReadCase cases[] = {
        {"ab\ncd\n", 4, {{0, "ab"}, {1, "c"}}},  // the line the error cut short, then the end
        {"ab\ncd\n", 3, {{0, "ab"}}},
        {"ab\ncd\n", 0, {}},
    };
    for (const FailingReadCase& c : cases) {
        SetUp();
        fake::add_file("C:\\L.TXT", c.contents);
        fake::machine().failing_reads["C:\\L.TXT"] = c.fails_at;
        platform::Stream* stream = platform::stream_open("C:\\L.TXT");
        ASSERT_NE(stream, nullptr);
        std::vector<std::pair<int16_t, std::string>> results;
        char buffer[83];
        for (int i = 0; i < 10; ++i) {
            int16_t result = READ_FILE_LINE(stream, buffer, 83);
            if (result == -1) break;
            results.emplace_back(result, buffer);
        }
        EXPECT_EQ(results, c.results) << c.fails_at;
        // The stream's failed state is what tells this end from an ordinary one, as both give -1.
        EXPECT_TRUE(platform::stream_failed(stream)) << c.fails_at;
        EXPECT_EQ(fake::machine().read_errors, 1) << c.fails_at;  // never read again
        platform::stream_close(stream);
    }
}

TEST_F(InputAcquisition, CleanLineAlwaysGivesAFreshText) {
    const char* inputs[] = {"", "dir", "  ", "!"};
    for (const char* input : inputs) {
        // Even an empty or comment line yields a heap block of its own, which the caller has to
        // free; the input is not handed back.
        char* cleaned = CLEAN_LINE(input);
        ASSERT_NE(cleaned, nullptr);
        EXPECT_NE(cleaned, input);
        heap_free(cleaned);
    }
}

TEST_F(InputAcquisition, ExhaustedHeapWhileCleaningStopsTheProgram) {
    fake::reset(2048);
    SET_COLOURS(1);
    while (heap_alloc(8)) {
    }
    try {
        CLEAN_LINE("dir");
        FAIL() << "no stop";
    } catch (const fake::ProgramExit& exit) {
        EXPECT_EQ(exit.status, 255);
    }
    bool named = false;
    // All rows are searched, so the check does not depend on where the report lands.
    for (int r = 1; r <= 25; ++r)
        if (fake::row(r).find("in routine CLEAN_LINE") != std::string::npos) named = true;
    EXPECT_TRUE(named);
}

}  // namespace
