#!/usr/bin/env python3
"""Shows screen dumps of the DOS tools as text.

A frame is 4005 bytes: 2000 cells of character and attribute (80x25, row by row), the video
mode, the cursor row and column (0-based) and the cursor's start and end scan lines.  A file
of several frames (KEYDUMP.COM) shows each in turn; extra bytes behind the last frame (the
DESQview stand-in's counts) are shown as 16-bit numbers.

    tools/dumpview.py SCREEN.BIN [--frame N] [--blank]

Each row is printed between bars with its number and the attributes it uses ("07:40" means
40 cells of light grey on black).  Characters are shown in code page 437; --blank keeps
trailing blank rows.
"""
import argparse
import sys

FRAME_SIZE = 4005
COLUMNS, ROWS = 80, 25


def cp437(byte):
    if byte == 0:
        return " "
    return bytes([byte]).decode("cp437")


def attribute_runs(cells):
    counts = {}
    for _, attribute in cells:
        counts[attribute] = counts.get(attribute, 0) + 1
    return " ".join(f"{attribute:02x}:{count}" for attribute, count in sorted(counts.items()))


def render(frame, keep_blank=False):
    lines = []
    mode, row, column, start, end = frame[4000:4005]
    lines.append(f"mode {mode:02x}h  cursor row {row + 1} column {column + 1} (1-based)  "
                 f"scan lines {start}-{end}")
    rows = []
    for r in range(ROWS):
        cells = [(frame[2 * (r * COLUMNS + c)], frame[2 * (r * COLUMNS + c) + 1]) for c in range(COLUMNS)]
        text = "".join(cp437(ch) for ch, _ in cells)
        rows.append((r, text, attribute_runs(cells)))
    last = ROWS - 1
    if not keep_blank:
        while last > 0 and not rows[last][1].strip():
            last -= 1
    for r, text, attributes in rows[: last + 1]:
        lines.append(f"{r + 1:2d}|{text}| {attributes}")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--frame", type=int, help="show only this frame (0-based)")
    parser.add_argument("--blank", action="store_true", help="keep trailing blank rows")
    args = parser.parse_args()
    with open(args.file, "rb") as handle:
        data = handle.read()
    count = len(data) // FRAME_SIZE
    if count == 0:
        print(f"{args.file}: {len(data)} bytes, not a screen frame", file=sys.stderr)
        return 1
    chosen = [args.frame] if args.frame is not None else range(count)
    for index in chosen:
        if count > 1:
            print(f"--- frame {index} of {count}")
        print(render(data[index * FRAME_SIZE:(index + 1) * FRAME_SIZE], args.blank))
    rest = data[count * FRAME_SIZE:]
    if rest:
        words = [rest[i] | rest[i + 1] << 8 for i in range(0, len(rest) - 1, 2)]
        print("after the frames: " + " ".join(f"{w} ({w:04x}h)" for w in words))
    return 0


if __name__ == "__main__":
    sys.exit(main())
