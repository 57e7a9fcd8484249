#!/usr/bin/env python3
"""Renders a KOV screen dump to a PNG, the way a VGA text screen shows it.

A frame is 4005 bytes: 2000 cells of character and attribute (80x25, row by row, the character
a code page 437 byte), then the video mode, the cursor row and column (0-based) and the
cursor's start and end scan lines.  A file of several frames (KEYDUMP.COM) holds them back to
back; --frame picks one.

    tools/render_dump.py SCREEN.BIN OUT.PNG [--frame N] [--scale N] [--no-cursor] [--font PSF]

Glyphs come from an 8x16 PC console font (PSF 1 or 2, gzipped or not) such as the one the
Debian package console-data installs as /usr/share/consolefonts/default8x16.psf.gz.  A font
whose glyphs are not in code page 437 order is used through its Unicode table.  Colours are
the PC's 16: foreground in the low nibble, background in bits 4 to 6 (bit 7, blink, is shown
as a plain background).  Mode 7 (monochrome) is shown as an MDA screen: grey, bright white and
reverse video.  The PNG is written with zlib alone.
"""
import argparse
import gzip
import struct
import sys
import zlib

FRAME_SIZE = 4005
COLUMNS, ROWS = 80, 25
GLYPH_WIDTH, GLYPH_HEIGHT = 8, 16

FONT_CANDIDATES = (
    "/usr/share/consolefonts/default8x16.psf.gz",
    "/usr/share/consolefonts/default8x16.psfu.gz",
    "/usr/share/kbd/consolefonts/default8x16.psfu.gz",
    "/usr/share/kbd/consolefonts/default8x16.psf.gz",
)

# The VGA's default text palette; colour 6 is brown, not dark yellow.
PALETTE = (
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
)

# Code points that only a code page 437 font holds at these positions: the frame of the
# pop-up, the shades and the blocks.  Python's cp437 codec maps 00h-1Fh and 7Fh to control
# characters, so those are checked through the glyphs KOV never shows.
CP437_PROBES = {0xC9: 0x2554, 0xBB: 0x2557, 0xC8: 0x255A, 0xBC: 0x255D, 0xCD: 0x2550,
                0xBA: 0x2551, 0xB0: 0x2591, 0xB2: 0x2593, 0xDB: 0x2588, 0x41: 0x41}


class FontError(Exception):
    pass


def cp437_code_point(byte):
    return ord(bytes([byte]).decode("cp437"))


def _parse_psf(data):
    """Returns (glyphs, unicode_table): glyphs as lists of 16 row bytes, table code point -> index."""
    table = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        width, stride, offset = 8, height, 4
        glyphs = [data[offset + i * stride: offset + (i + 1) * stride] for i in range(count)]
        if mode & 6:
            position, index = offset + count * stride, 0
            while position + 1 < len(data) and index < count:
                (value,) = struct.unpack_from("<H", data, position)
                position += 2
                if value == 0xFFFF:
                    index += 1
                elif value != 0xFFFE:
                    table.setdefault(value, index)
    elif data[:4] == b"\x72\xb5\x4a\x86":
        _, _, header, flags, count, stride, height, width = struct.unpack_from("<8I", data)
        glyphs = [data[header + i * stride: header + (i + 1) * stride] for i in range(count)]
        if flags & 1:
            position, index = header + count * stride, 0
            while position < len(data) and index < count:
                lead = data[position]
                if lead == 0xFF:
                    index += 1
                    position += 1
                    continue
                if lead == 0xFE:
                    position += 1
                    continue
                size = 1 if lead < 0x80 else 2 if lead < 0xE0 else 3 if lead < 0xF0 else 4
                character = data[position: position + size].decode("utf-8", "replace")
                table.setdefault(ord(character[0]), index)
                position += size
    else:
        raise FontError("not a PSF font")
    if width != GLYPH_WIDTH or height != GLYPH_HEIGHT or len(glyphs) < 256:
        raise FontError(f"need 256 glyphs of 8x16, font has {len(glyphs)} of {width}x{height}")
    return [list(glyph) for glyph in glyphs], table


def load_font(path=None):
    """Returns 256 glyphs in code page 437 order, each 16 row bytes (bit 7 the leftmost dot)."""
    paths = [path] if path else list(FONT_CANDIDATES)
    for candidate in paths:
        try:
            with open(candidate, "rb") as handle:
                data = handle.read()
        except OSError:
            continue
        if data[:2] == b"\x1f\x8b":
            data = gzip.decompress(data)
        glyphs, table = _parse_psf(data)
        if not table:
            return glyphs[:256]  # no table to check against: taken as code page 437
        if all(table.get(code_point) == byte for byte, code_point in CP437_PROBES.items()):
            return glyphs[:256]
        ordered = []
        for byte in range(256):
            index = table.get(cp437_code_point(byte)) if byte >= 0x20 else None
            ordered.append(glyphs[index] if index is not None else glyphs[byte])
        missing = [byte for byte in CP437_PROBES if cp437_code_point(byte) not in table]
        if missing:
            raise FontError(f"{candidate} lacks code page 437 glyphs {[hex(b) for b in missing]}")
        return ordered
    raise FontError("no 8x16 console font found; install the Debian package console-data "
                    "(/usr/share/consolefonts/default8x16.psf.gz) or pass --font")


def frames_of(data):
    if len(data) < FRAME_SIZE:
        raise ValueError(f"a dump is {FRAME_SIZE} bytes, this one {len(data)}")
    return [data[i:i + FRAME_SIZE] for i in range(0, len(data) - FRAME_SIZE + 1, FRAME_SIZE)]


def _cell_colours(attribute, mode):
    """Foreground and background palette indices of an attribute."""
    if mode == 7:
        if attribute & 0x77 == 0x70:
            return 0, 7  # reverse video
        if attribute & 0x77 == 0:
            return 0, 0  # invisible
        return (15 if attribute & 0x08 else 7), 0
    return attribute & 0x0F, (attribute >> 4) & 0x07


def render_indices(frame, glyphs, cursor=True):
    """The screen as rows of palette indices, 640 by 400."""
    mode, cursor_row, cursor_column, cursor_start, cursor_end = frame[4000:4005]
    pixels = [bytearray(COLUMNS * GLYPH_WIDTH) for _ in range(ROWS * GLYPH_HEIGHT)]
    for row in range(ROWS):
        for column in range(COLUMNS):
            character, attribute = frame[2 * (row * COLUMNS + column): 2 * (row * COLUMNS + column) + 2]
            foreground, background = _cell_colours(attribute, mode)
            glyph = glyphs[character]
            for line in range(GLYPH_HEIGHT):
                bits = glyph[line]
                target = pixels[row * GLYPH_HEIGHT + line]
                x = column * GLYPH_WIDTH
                for dot in range(GLYPH_WIDTH):
                    target[x + dot] = foreground if bits & (0x80 >> dot) else background
    # Bit 5 of the start line hides the cursor, as on the CRTC.
    visible = cursor and not cursor_start & 0x20 and cursor_start <= cursor_end
    if visible and cursor_row < ROWS and cursor_column < COLUMNS:
        attribute = frame[2 * (cursor_row * COLUMNS + cursor_column) + 1]
        foreground, _ = _cell_colours(attribute, mode)
        if mode == 7:
            # The MDA counts 14 scan lines; stretch its cursor onto the 16-line cell.
            first = cursor_start * GLYPH_HEIGHT // 14
            last = (cursor_end + 1) * GLYPH_HEIGHT // 14 - 1
        elif cursor_end < 8:
            # Lines given for an 8-line cell, which the VGA BIOS scales as its cursor
            # emulation does: the underline 6-7 becomes 13-14.
            first = cursor_start * 2 + 1 if cursor_start else 0
            last = cursor_end * 2
        else:
            first, last = cursor_start, cursor_end
        first, last = min(first, GLYPH_HEIGHT - 1), min(last, GLYPH_HEIGHT - 1)
        for line in range(first, last + 1):
            target = pixels[cursor_row * GLYPH_HEIGHT + line]
            x = cursor_column * GLYPH_WIDTH
            target[x: x + GLYPH_WIDTH] = bytes([foreground]) * GLYPH_WIDTH
    return pixels


def _chunk(kind, payload):
    return (struct.pack(">I", len(payload)) + kind + payload
            + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))


def png_bytes(pixels, scale=1):
    """An 8-bit indexed PNG of rows of palette indices, each pixel repeated scale times."""
    height, width = len(pixels) * scale, len(pixels[0]) * scale
    raw = bytearray()
    for row in pixels:
        line = bytes(index for index in row for _ in range(scale)) if scale > 1 else bytes(row)
        for _ in range(scale):
            raw.append(0)  # filter type None
            raw += line
    palette = b"".join(bytes(colour) for colour in PALETTE)
    return (b"\x89PNG\r\n\x1a\n"
            + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
            + _chunk(b"PLTE", palette)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + _chunk(b"IEND", b""))


def render_png(frame, glyphs, scale=1, cursor=True):
    return png_bytes(render_indices(frame, glyphs, cursor), scale)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dump")
    parser.add_argument("png")
    parser.add_argument("--frame", type=int, default=-1, help="frame to render (0-based; default the last)")
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--font", help="PSF font file (8x16)")
    parser.add_argument("--no-cursor", action="store_true")
    args = parser.parse_args(argv)
    with open(args.dump, "rb") as handle:
        frames = frames_of(handle.read())
    try:
        glyphs = load_font(args.font)
    except FontError as error:
        print(f"render_dump: {error}", file=sys.stderr)
        return 2
    frame = frames[args.frame]
    with open(args.png, "wb") as handle:
        handle.write(render_png(frame, glyphs, args.scale, not args.no_cursor))
    return 0


if __name__ == "__main__":
    sys.exit(main())
