#!/usr/bin/env python3
"""Packs the DOS distribution, KOV.ZIP, as a FreeDOS package.

    tools/make_dist.py [--com build/dos/KOV.COM] [--out build/dist/KOV.ZIP]

APPINFO/KOV.LSM, BIN/KOV.COM, DOC/KOV/ (KOV.TXT, README.TXT, FILE_ID.DIZ, the sample
KOVSETUP.DAT, LICENSE) and SOURCE/KOV/SOURCES.ZIP, the source tree.  KOV_SITE in the
environment names the site the LSM gives.

KOV.TXT is docs/manual.md as a DOS text file: plain text wrapped to 79 columns, CR LF line
ends, code page 437.  KOV.LSM describes the package the way FreeDOS package files do.  The
archive's time stamps are those of the last commit, so the same tree packs the same bytes.
"""
import argparse
import datetime
import io
import os
import re
import subprocess
import sys
import textwrap
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WIDTH = 79
VERSION = "3.5.1QX/BC"


# ---- Markdown to plain text ---------------------------------------------------------------

def plain_inline(text):
    """Drops the inline markup: code spans keep their text as it stands, emphasis its words.

    Code spans stand aside as place-holders while the emphasis goes, so that bold or italics
    around code (**`;`**) lose their markers too, and a star inside code stays."""
    spans = []

    def aside(match):
        spans.append(match.group(0)[1:-1])
        return f"\x03{len(spans) - 1}\x04"

    text = re.sub(r"`[^`]*`", aside, text)
    text = re.sub(r"\[([^\]]+)\]\([^)]*\)", r"\1", text)  # a link keeps its words
    text = text.replace("\\*", "\x01").replace("\\|", "\x02").replace("\\_", "_")
    text = re.sub(r"\*\*(.+?)\*\*", r"\1", text)
    text = re.sub(r"(?<![\w*])\*(?=\S)(.+?)(?<=\S)\*(?![\w*])", r"\1", text)
    text = text.replace("\x01", "*").replace("\x02", "|")
    return re.sub(r"\x03(\d+)\x04", lambda match: spans[int(match.group(1))], text)


def wrap(text, indent="", hanging=None):
    hanging = indent if hanging is None else hanging
    return textwrap.wrap(text, WIDTH, initial_indent=indent, subsequent_indent=hanging,
                         break_long_words=True, break_on_hyphens=False) or [indent.rstrip()]


def table_cells(line):
    line = line.strip().replace("\\|", "\x02")
    if line.startswith("|"):
        line = line[1:]
    if line.endswith("|"):
        line = line[:-1]
    return [plain_inline(cell.strip().replace("\x02", "\\|")) for cell in line.split("|")]


def render_table(rows, indent="  "):
    """Columns side by side; the widest columns are narrowed (their cells wrapped) to fit."""
    header, body = rows[0], rows[1:]
    columns = len(header)
    rows = [row + [""] * (columns - len(row)) for row in [header] + body]
    gap = 2
    widths = [max(len(row[c]) for row in rows) for c in range(columns)]
    room = WIDTH - len(indent) - gap * (columns - 1)
    while sum(widths) > room:
        widest = max(range(columns), key=lambda c: widths[c])
        widths[widest] -= 1
    lines = []
    for number, row in enumerate(rows):
        wrapped = [textwrap.wrap(cell, widths[c], break_on_hyphens=False) or [""] for c, cell in enumerate(row)]
        for part in range(max(len(cell) for cell in wrapped)):
            fields = [(cell[part] if part < len(cell) else "").ljust(widths[c]) for c, cell in enumerate(wrapped)]
            lines.append((indent + (" " * gap).join(fields)).rstrip())
        if number == 0:
            lines.append((indent + (" " * gap).join("-" * width for width in widths)).rstrip())
    return lines


def markdown_to_text(markdown):
    lines = markdown.splitlines()
    out = []
    paragraph = []

    def blank():
        if out and out[-1] != "":
            out.append("")

    def flush():
        if paragraph:
            out.extend(wrap(plain_inline(" ".join(paragraph))))
            paragraph.clear()

    i = 0
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if not stripped:
            flush()
            blank()
            i += 1
            continue
        heading = re.match(r"(#{1,6})\s+(.*)", line)
        if heading:
            flush()
            level, title = len(heading.group(1)), plain_inline(heading.group(2))
            blank()
            if level == 1:
                out.append(title.upper())
                out.append("=" * len(title))
            elif level == 2:
                out.append(title)
                out.append("-" * len(title))
            else:
                out.append(title)
            out.append("")
            i += 1
            continue
        if line.startswith("    ") and not paragraph:
            # A code block runs to the first line that is neither indented nor blank.
            block = []
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                block.append(lines[i][4:] if lines[i].strip() else "")
                i += 1
            while block and not block[-1]:
                block.pop()
            for code in block:
                text = ("    " + code).rstrip()
                if len(text) > WIDTH:
                    out.extend(wrap(code, "    ", "      "))
                else:
                    out.append(text)
            out.append("")
            continue
        if stripped.startswith("|"):
            flush()
            rows = []
            while i < len(lines) and lines[i].strip().startswith("|"):
                if not re.fullmatch(r"\|?[\s:|-]+\|?", lines[i].strip()):
                    rows.append(table_cells(lines[i]))
                i += 1
            blank()
            out.extend(render_table(rows))
            out.append("")
            continue
        item = re.match(r"(\s*)([-*]|\d+\.)\s+(.*)", line)
        if item:
            flush()
            depth = len(item.group(1))
            marker = "-" if item.group(2) in "-*" else item.group(2)
            text = [item.group(3)]
            i += 1
            while i < len(lines) and lines[i].strip() and lines[i].startswith(" " * (depth + 2)) \
                    and not re.match(r"\s*([-*]|\d+\.)\s", lines[i]):
                text.append(lines[i].strip())
                i += 1
            lead = "  " + " " * depth + marker + " "
            out.extend(wrap(plain_inline(" ".join(text)), lead, " " * len(lead)))
            continue
        if stripped.startswith(": "):
            # A definition: the term stands on the line before, the text is indented under it.
            flush()
            text = [stripped[2:]]
            i += 1
            while i < len(lines) and lines[i].startswith("  ") and lines[i].strip():
                text.append(lines[i].strip())
                i += 1
            out.extend(wrap(plain_inline(" ".join(text)), "    "))
            continue
        if paragraph == [] and i + 1 < len(lines) and lines[i + 1].startswith(": "):
            out.extend(wrap(plain_inline(stripped)))
            i += 1
            continue
        paragraph.append(stripped)
        i += 1
    flush()
    while out and not out[-1]:
        out.pop()
    return "\n".join(out) + "\n"


def dos_text(text):
    """CR LF line ends and code page 437; a character the code page lacks is an error."""
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp437")


# ---- The package description ---------------------------------------------------------------

# Where the package is published; `make dist SITE=...` names another place.
SITE = os.environ.get("KOV_SITE") or "https://github.com/kov-developers/kov"


def commit_date():
    try:
        stamp = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], capture_output=True,
                               text=True, check=True).stdout.strip()
        return datetime.datetime.fromtimestamp(int(stamp), datetime.timezone.utc)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return datetime.datetime.now(datetime.timezone.utc)


def lsm(date, site=SITE):
    fields = [
        ("Title", "KOV"),
        ("Version", VERSION),
        ("Entered-date", date.strftime("%Y-%m-%d")),
        ("Description", "Interactive command line in front of COMMAND.COM: line editing, a "
                        "20-line history with a pop-up recall list, symbols, logical names, "
                        "command files and coloured status messages."),
        ("Summary", "Command-line editor and interpreter for DOS"),
        ("Keywords", "shell, command line, history, recall, symbols, logical names"),
        ("Author", "The KOV developers"),
        ("Maintained-by", "The KOV developers"),
        ("Primary-site", site),
        ("Original-site", site),
        ("Platforms", "DOS (386 or later, real mode); FreeDOS, MS-DOS, DOSBox"),
        ("Copying-policy", "MIT License"),
    ]
    lines = ["Begin3"]
    for key, value in fields:
        label = f"{key}:".ljust(16)
        lines.extend(textwrap.wrap(value, WIDTH, initial_indent=label, subsequent_indent=" " * 16))
    lines.append("End")
    return "\n".join(lines) + "\n"


# The ten lines of 45 columns at most that file lists of DOS archives show.
FILE_ID = f"""KOV {VERSION}: an interactive command
line for DOS (386 or later). Line editing,
a 20-line history with a pop-up recall
list, symbols, logical names, command files
and coloured status messages. Swaps itself
to XMS, EMS or disk and keeps 2 KB while a
program runs. MIT licence; sources inside.
"""

TITLE = f"KOV {VERSION}: an interactive command line for DOS"
README = rf"""{TITLE}
{"=" * len(TITLE)}

KOV runs in front of the DOS command processor. It edits and remembers your command
lines, expands symbols and logical names, runs a few built-in commands and hands every
other command to the program named by COMSPEC. It needs a 386 or later and DOS in real
mode (FreeDOS, MS-DOS, DOSBox). KOV is free software under the MIT licence (LICENSE).

What the package holds
----------------------

  APPINFO\KOV.LSM         the package description
  BIN\KOV.COM             the program
  DOC\KOV\KOV.TXT         the user manual
  DOC\KOV\README.TXT      this file
  DOC\KOV\FILE_ID.DIZ     the short description for file lists
  DOC\KOV\KOVSETUP.DAT    a sample start-up file
  DOC\KOV\LICENSE         the licence
  SOURCE\KOV\SOURCES.ZIP  the sources (built on Linux with g++ -m16)

Installing
----------

On FreeDOS, install the package with its package manager, which unpacks it into the
FreeDOS directory (BIN is on the PATH there):

  FDNPKG INSTALL KOV.ZIP

By hand, on any DOS: copy BIN\KOV.COM into a directory of your choice, for example
C:\KOV, or one that is on the PATH. To start with the sample start-up file, copy
DOC\KOV\KOVSETUP.DAT beside KOV.COM and edit it: KOV runs it at start (the manual,
section 10, says where else it looks).

Starting
--------

By hand: type KOV (or C:\KOV\KOV) at the DOS prompt; EXIT leaves it.

At every start: put the same line at the end of AUTOEXEC.BAT (FDAUTO.BAT on FreeDOS),
after the lines that set PATH and the drivers:

  C:\KOV\KOV

Memory
------

While a DOS program runs, KOV moves itself out of the way and keeps 2 KB of conventional
memory. It goes to extended memory when an XMS driver is loaded, so load HIMEM first, in
CONFIG.SYS (FDCONFIG.SYS on FreeDOS):

  DEVICE=C:\DOS\HIMEM.SYS

(FreeDOS: DEVICE=C:\FREEDOS\BIN\HIMEMX.EXE). Without XMS it uses EMS, else a swap file
in the directory named by TEMP, else in KOV.COM's own directory. SET KOVSWAP=XMS, EMS,
FILE or NONE before starting KOV chooses one. The manual (DOC\KOV\KOV.TXT) tells the rest.
"""


def source_files():
    """The files of the source tree: those git knows, else every file outside build/."""
    try:
        listed = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], capture_output=True,
                                check=True).stdout.decode("utf-8").split("\0")
        names = [name for name in listed if name and os.path.isfile(os.path.join(ROOT, name))]
    except (OSError, subprocess.CalledProcessError):
        names = []
    if not names:
        for folder, dirs, files in os.walk(ROOT):
            dirs[:] = [d for d in dirs if d not in ("build", ".git", "__pycache__")]
            names.extend(os.path.relpath(os.path.join(folder, name), ROOT) for name in files)
    return sorted(name.replace(os.sep, "/") for name in names)


def zip_bytes(members, stamp):
    """A zip archive of (name, data), deflated, with one time stamp, as DOS's tools read it."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in members:
            info = zipfile.ZipInfo(name, stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS, so unzip keeps the names as they are
            info.external_attr = 0x20  # the archive attribute
            archive.writestr(info, data)
    return buffer.getvalue()


def sources_zip(stamp):
    members = []
    for name in source_files():
        with open(os.path.join(ROOT, name), "rb") as handle:
            members.append(("kov/" + name, handle.read()))
    return zip_bytes(members, stamp)


def build(com_path, out_path, site=SITE):
    with open(com_path, "rb") as handle:
        com = handle.read()
    with open(os.path.join(ROOT, "docs", "KOVSETUP.DAT"), "rb") as handle:
        setup = handle.read()
    if b"\r\n" not in setup or setup.replace(b"\r\n", b"").count(b"\n"):
        raise SystemExit("docs/KOVSETUP.DAT must have CR LF line ends")
    with open(os.path.join(ROOT, "docs", "manual.md"), encoding="utf-8") as handle:
        manual = dos_text(markdown_to_text(handle.read()))
    longest = max(len(line) for line in manual.split(b"\r\n"))
    if longest > WIDTH:
        raise SystemExit(f"KOV.TXT has a line of {longest} characters")
    with open(os.path.join(ROOT, "LICENSE"), encoding="ascii") as handle:
        licence = dos_text(handle.read())

    date = commit_date()
    # DOS dates start in 1980 and count seconds in twos.
    stamp = (max(date.year, 1980), date.month, date.day, date.hour, date.minute, date.second // 2 * 2)
    # The layout of a FreeDOS package, unpacked into the FreeDOS directory by its package
    # manager, which refuses a package with a file that is already there: so nothing lies at
    # the top, where FILE_ID.DIZ of two packages would collide.
    members = [
        ("APPINFO/KOV.LSM", dos_text(lsm(date, site))),
        ("BIN/KOV.COM", com),
        ("DOC/KOV/KOV.TXT", manual),
        ("DOC/KOV/README.TXT", dos_text(README)),
        ("DOC/KOV/FILE_ID.DIZ", dos_text(FILE_ID)),
        ("DOC/KOV/KOVSETUP.DAT", setup),
        ("DOC/KOV/LICENSE", licence),
        ("SOURCE/KOV/SOURCES.ZIP", sources_zip(stamp)),
    ]
    os.makedirs(os.path.dirname(os.path.abspath(out_path)), exist_ok=True)
    with open(out_path, "wb") as handle:
        handle.write(zip_bytes(members, stamp))
    return members


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--com", default=os.path.join(ROOT, "build", "dos", "KOV.COM"))
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "dist", "KOV.ZIP"))
    parser.add_argument("--text", help="only convert the manual and write it here")
    args = parser.parse_args(argv)
    if args.text:
        with open(os.path.join(ROOT, "docs", "manual.md"), encoding="utf-8") as handle:
            data = dos_text(markdown_to_text(handle.read()))
        with open(args.text, "wb") as handle:
            handle.write(data)
        return 0
    if not os.path.isfile(args.com):
        print(f"make_dist: {args.com} not found; build it with make dos", file=sys.stderr)
        return 1
    members = build(args.com, args.out)
    for name, data in members:
        print(f"  {name:<22} {len(data):7d} bytes")
    print(f"wrote {os.path.relpath(args.out)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
