#include <gtest/gtest.h>

#include <string>

#include "base/heap.h"
#include "core/messages.h"
#include "names/name_table.h"
#include "names/translate.h"
#include "tests/fake/fake_platform.h"

namespace {

class Translation : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        reset_name_tables();
        SET_COLOURS(1);
    }
    std::string logicals(const std::string& input) {
        char* result = TRANSLATE_LOGICALS(logical_table, input.c_str(), ":");
        std::string text = result;
        heap_free(result);
        return text;
    }
    std::string symbols(const std::string& input) { return TRANSLATE_SYMBOLS(symbol_table, input.c_str(), "'"); }
};

TEST_F(Translation, LogicalNames) {
    NAME_STORE(logical_table, "SYS", "C:\\SYSTEM");
    NAME_STORE(logical_table, "ROOT", "C:\\");
    NAME_STORE(logical_table, "C*OMPILER", "D:\\TC");
    NAME_STORE(logical_table, "ED", "C:\\TOOLS\\EDIT.EXE");
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"SYS:README.TXT", "C:\\SYSTEM\\README.TXT"},
        {"SYS:", "C:\\SYSTEM"},
        {"SYS", "C:\\SYSTEM"},
        {"sys:x", "C:\\SYSTEM\\x"},
        {"ROOT:X", "C:\\X"},                      // the value's own backslash serves
        {"ROOT:\\X", "C:\\\\X"},                  // a remainder is appended as it stands
        {"SYS:\\X", "C:\\SYSTEM\\\\X"},
        {"A:X.TXT", "A:X.TXT"},
        {"COPY  X   SYS:", "COPY X C:\\SYSTEM"},
        {"  SYS  ", "C:\\SYSTEM "},               // leading blanks go, a trailing run leaves one
        {"SYS ", "C:\\SYSTEM"},                   // a single trailing blank goes
        {"SYS::B", "C:\\SYSTEM\\:B"},             // only the first separator counts
        {"C:\\DOS", "D:\\TC\\\\DOS"},             // a one-letter abbreviation captures the drive
        {"COMP:X", "D:\\TC\\X"},
        {"ED FILE", "C:\\TOOLS\\EDIT.EXE FILE"},
        {":", ":"},
        {"::", "::"},
        {":X", ":X"},
        {":SYS:A", "C:\\SYSTEM\\A"},              // leading separators are passed over
        {"", ""},
        {"   ", ""},
        {"SYSTEM", "SYSTEM"},
    };
    for (const Case& c : cases) EXPECT_EQ(logicals(c.input), c.expected) << "'" << c.input << "'";
}

// A translation stops at 255 characters; nothing is written beyond.
TEST_F(Translation, LogicalsCutAt255) {
    std::string long_value(100, 'V');
    NAME_STORE(logical_table, "L", long_value.c_str());
    EXPECT_EQ(logicals("L L"), long_value + " " + long_value);
    std::string three = logicals("L L L:TAIL");
    EXPECT_EQ(three.size(), 255u);
    EXPECT_EQ(three, (long_value + " " + long_value + " " + long_value).substr(0, 255));
    std::string plain(300, 'p');
    EXPECT_EQ(logicals(plain), plain.substr(0, 255));
}

TEST_F(Translation, SymbolSubstitution) {
    NAME_STORE(symbol_table, "X", "HELLO");
    NAME_STORE(symbol_table, "A", "1");
    NAME_STORE(symbol_table, "B", "2");
    NAME_STORE(symbol_table, "DIR*ECTORY", "LISTING");
    NAME_STORE(symbol_table, "Q", "IT'S");
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"'X'", "HELLO"},
        {"'X", "HELLO"},
        {"'X Y", "HELLO Y"},
        {"A'X'B", "AHELLOB"},
        {"'x'", "HELLO"},
        {"'UNDEF'", ""},
        {"IT'S", "IT"},
        {"'A''B'", "12"},
        {"'A  B", "1  B"},
        {"''", ""},
        {"'DIR' 'DIREC' 'DI'", "LISTING LISTING "},
        {"'Q'", "IT'S"},                     // a value is not scanned again
        {"no quotes,  two blanks ", "no quotes,  two blanks "},
        {"", ""},
        {"'", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(symbols(c.input), c.expected) << c.input;
}

TEST_F(Translation, SymbolLimits) {
    std::string big(200, 'B');
    NAME_STORE(symbol_table, "BIG", big.c_str());
    NAME_STORE(symbol_table, "S", "small");
    // The second BIG would carry the result past 254: it is dropped, what follows still comes.
    EXPECT_EQ(symbols("'BIG' 'BIG' 'S' end"), big + "  small end");
    // A value that ends exactly at 254 fits.
    std::string fits(254 - 200, 'x');
    EXPECT_EQ(symbols(fits + "'BIG'"), fits + big);
    EXPECT_EQ(symbols(fits + "x'BIG'"), fits + "x");
    // Plain characters stop at 255.
    std::string plain(300, 'p');
    EXPECT_EQ(symbols(plain), plain.substr(0, 255));
    EXPECT_EQ(symbols("'BIG'" + plain), (big + plain).substr(0, 255));
}

// The result stays valid until the next call, even when that call is given it back.
TEST_F(Translation, LastResultCanBeFedBack) {
    NAME_STORE(symbol_table, "X", "'X' again");
    const char* first = TRANSLATE_SYMBOLS(symbol_table, "'X' more", "'");
    EXPECT_STREQ(first, "'X' again more");
    const char* second = TRANSLATE_SYMBOLS(symbol_table, first, "'");
    EXPECT_STREQ(second, "'X' again again more");
}

}  // namespace
