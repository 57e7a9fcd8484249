// The screen model takes console output a row's run at a time; the cells and the cursor must
// come out as if every byte had been put on its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/screen_model.h"

namespace {

// The reference for write(): code 13 returns to column 0 of the same row, 10 feeds a line, and 7
// leaves cells and cursor alone. Every other byte is a glyph, including 9 and 27, so tab and
// escape get no special treatment.
void byte_by_byte(ScreenModel& model, const std::string& bytes) {
    for (unsigned char b : bytes) {
        if (b == 13)
            model.move_to(model.row(), 0);
        else if (b == 10)
            model.line_feed();
        else if (b != 7)
            model.write_glyph(b);
    }
}

struct Case {
    const char* name;
    int rows, columns;
    std::string bytes;
};

TEST(ScreenModel, WriteMatchesEachByteOnItsOwn) {
    // The small sizes put run boundaries at the edges: eight glyphs fill a row of eight exactly,
    // so the line end arrives just as the row is full, and 23 glyphs in five columns need five
    // rows where only three exist.
    const Case cases[] = {
        {"short text", 25, 80, "abc"},
        {"exactly one row, then a line end", 4, 8, "12345678\r\nnext"},
        {"a row and one more glyph", 4, 8, "123456789"},
        {"runs broken by every control byte", 4, 8, "ab\rcd\nef\ag\r\n\r\nhij"},
        {"scrolls past the last row", 3, 5, "aaaaabbbbbcccccdddddeee\r\nfff\nggg"},
        {"carriage return at the row's end", 3, 4, "abcd\rX"},
        {"one column", 3, 1, "abc\r\nd"},
        {"glyphs below 32 and above 127", 2, 6, std::string("\x01\x1b\xb0\xdb\xff", 5) + "\x09z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto runs = std::make_unique<ScreenModel>();
        auto single = std::make_unique<ScreenModel>();
        runs->resize(c.rows, c.columns);
        single->resize(c.rows, c.columns);
        runs->set_attribute(0x1E);
        single->set_attribute(0x1E);
        runs->write(c.bytes.data(), c.bytes.size());
        byte_by_byte(*single, c.bytes);
        EXPECT_EQ(runs->row(), single->row());
        EXPECT_EQ(runs->column(), single->column());
        // A mismatch ends the whole test at the first differing cell, so later cases are not run.
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.columns; ++col)
                ASSERT_EQ(runs->cell(r, col), single->cell(r, col)) << "row " << r << " column " << col;
    }
}

}  // namespace
