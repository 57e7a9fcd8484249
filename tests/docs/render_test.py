#!/usr/bin/env python3
"""Checks the screenshot renderer on a dump made here: colours of cells, dots of glyphs, the cursor.

The PNG is decoded independently of the renderer (zlib and the PNG chunk layout only).
"""
import os
import struct
import sys
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import render_dump  # noqa: E402

BLUE, YELLOW, RED, WHITE, GREY, BLACK = (0, 0, 0xAA), (0xFF, 0xFF, 0x55), (0xAA, 0, 0), \
    (0xFF, 0xFF, 0xFF), (0xAA, 0xAA, 0xAA), (0, 0, 0)


def decode_png(data):
    """Returns (width, height, rows of RGB tuples) for an 8-bit indexed or RGB PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    position, chunks = 8, {}
    while position < len(data):
        (length,) = struct.unpack_from(">I", data, position)
        kind = data[position + 4: position + 8]
        payload = data[position + 8: position + 8 + length]
        (crc,) = struct.unpack_from(">I", data, position + 8 + length)
        assert zlib.crc32(kind + payload) & 0xFFFFFFFF == crc, f"bad CRC in {kind}"
        chunks[kind] = chunks.get(kind, b"") + payload
        position += 12 + length
    width, height, depth, colour_type = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    assert depth == 8 and colour_type in (2, 3), (depth, colour_type)
    raw = zlib.decompress(chunks[b"IDAT"])
    per_pixel = 3 if colour_type == 2 else 1
    stride = width * per_pixel + 1
    assert len(raw) == stride * height
    palette = chunks.get(b"PLTE", b"")
    rows = []
    for y in range(height):
        line = raw[y * stride: (y + 1) * stride]
        assert line[0] == 0, "only filter type None is decoded here"
        if colour_type == 3:
            rows.append([tuple(palette[3 * i: 3 * i + 3]) for i in line[1:]])
        else:
            rows.append([tuple(line[1 + 3 * x: 4 + 3 * x]) for x in range(width)])
    return width, height, rows


def make_dump(cells, mode=3, cursor=(24, 79), scan=(0x20, 0)):
    """A frame of blank light-grey cells with the given {(row, column): (char, attribute)}."""
    frame = bytearray(b"\x20\x07" * 2000)
    for (row, column), (character, attribute) in cells.items():
        frame[2 * (row * 80 + column)] = character
        frame[2 * (row * 80 + column) + 1] = attribute
    frame += bytes([mode, cursor[0], cursor[1], scan[0], scan[1]])
    return bytes(frame)


def cell_pixels(rows, row, column):
    return [rows[row * 16 + line][column * 8: column * 8 + 8] for line in range(16)]


class RenderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.glyphs = render_dump.load_font()

    def render(self, frame, **options):
        return decode_png(render_dump.render_png(frame, self.glyphs, **options))

    def test_size_of_the_screen(self):
        width, height, _ = self.render(make_dump({}))
        self.assertEqual((width, height), (640, 400))

    def test_frame_corner_is_drawn_in_yellow_on_blue(self):
        # The pop-up's top-left corner, C9h in attribute 1Eh.
        _, _, rows = self.render(make_dump({(1, 9): (0xC9, 0x1E)}))
        cell = cell_pixels(rows, 1, 9)
        colours = {pixel for line in cell for pixel in line}
        self.assertEqual(colours, {BLUE, YELLOW})
        # A double corner's lines run to the right and bottom edges and never touch the top or left.
        self.assertIn(YELLOW, [line[7] for line in cell], "no dot on the right edge")
        self.assertIn(YELLOW, cell[15], "no dot on the bottom edge")
        self.assertNotIn(YELLOW, cell[0], "dot on the top edge")
        self.assertNotIn(YELLOW, [line[0] for line in cell], "dot on the left edge")

    def test_letter_has_dots_and_background(self):
        _, _, rows = self.render(make_dump({(0, 0): (ord("A"), 0x4F)}))
        cell = cell_pixels(rows, 0, 0)
        dots = sum(line.count(WHITE) for line in cell)
        self.assertGreater(dots, 10)
        self.assertEqual(dots + sum(line.count(RED) for line in cell), 128)
        # The blank cell beside it is all black.
        self.assertEqual({pixel for line in cell_pixels(rows, 0, 1) for pixel in line}, {BLACK})

    def test_blink_bit_is_not_a_bright_background(self):
        _, _, rows = self.render(make_dump({(3, 3): (ord(" "), 0x9F)}))
        self.assertEqual(cell_pixels(rows, 3, 3)[5][5], BLUE)

    def test_cursor_lines_are_drawn_in_the_cell_colour(self):
        frame = make_dump({(2, 5): (ord(" "), 0x07)}, cursor=(2, 5), scan=(14, 15))
        _, _, rows = self.render(frame)
        cell = cell_pixels(rows, 2, 5)
        self.assertEqual(set(cell[14] + cell[15]), {GREY})
        self.assertEqual(set(cell[13]), {BLACK})
        # Lines for an 8-line cell, as DOS sets the underline cursor, are scaled to the 16-line cell.
        _, _, rows = self.render(make_dump({}, cursor=(2, 5), scan=(6, 7)))
        cell = cell_pixels(rows, 2, 5)
        self.assertEqual([set(line) == {GREY} for line in cell[12:16]], [False, True, True, False])
        _, _, hidden = self.render(frame, cursor=False)
        self.assertEqual(set(cell_pixels(hidden, 2, 5)[15]), {BLACK})

    def test_monochrome_reverse_video(self):
        _, _, rows = self.render(make_dump({(0, 0): (ord(" "), 0x70)}, mode=7))
        self.assertEqual(cell_pixels(rows, 0, 0)[8][4], GREY)

    def test_scale_repeats_pixels(self):
        _, _, plain = self.render(make_dump({(0, 0): (ord("K"), 0x0E)}))
        width, height, scaled = self.render(make_dump({(0, 0): (ord("K"), 0x0E)}), scale=2)
        self.assertEqual((width, height), (1280, 800))
        for y in range(16):
            for x in range(8):
                self.assertEqual(scaled[2 * y + 1][2 * x + 1], plain[y][x], (y, x))


if __name__ == "__main__":
    unittest.main(verbosity=2)
