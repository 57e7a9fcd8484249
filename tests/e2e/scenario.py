"""Scenario files: one run of KOV, its keys, and what the screen must show afterwards.

One directive a line; a "#" at the start of a line, or after two blanks, begins a comment.

    name: banner and exit
    builds: dos host            which builds run it (default both)
    machine: hercules           DOS machine (default svga_s3); on the host NO_COLOR=1
    desqview: yes               DOS only: run under the DESQview stand-in
    freedos: yes                DOS only: run on FreeDOS in QEMU too, keys typed on its
                                keyboard ("freedos: only": there alone, not in DOSBox;
                                "freedos: file": keys redirected from C:\\KEYS.TXT as in DOSBox)
    before: C:\\VMODE.COM 50     DOS only: a batch line run before KOV (may repeat)
    after: DIR C:\\TMP          DOS only: a batch line run after KOV ends, before the screen
                                is dumped (may repeat); its output is on the final screen
    program: KOV286.COM         DOS only: another program of the build in place of KOV.COM
    dosbox: xms=false ems=false DOS only: settings of DOSBox's [dos] section
    readonly: yes               DOS only: KOV runs from D:, a read-only CD-ROM drive
    frames: yes                 record the screen before each key read (implied by frame checks)
    env: KOVDIR=C:\\CMDS         one a line; "env: -COMSPEC" removes the variable
    dir: CMDS
    file: CMDS\\SETUP.CMD        the lines after it, indented by two blanks, are its content,
      say hello                 each ended by CR LF ("file: NAME raw": no line ends added,
                                write them as {x0D}{x0A})
    keys: dir{Enter}exit{Enter}  may repeat; {Enter} {Esc} {Tab} {BS} {Up} {Down} {Left} {Right}
                                {Home} {End} {Ins} {Del} {PgUp} {PgDn} {S-Tab} {F1}..{F10} {Ctrl-A}..{Ctrl-Z}
                                {Ctrl-Break} (FreeDOS: Ctrl-Pause on its keyboard),
                                {xHH}, and {{ for a "{"; host only: a character that code page
                                437 lacks (typed as its UTF-8), and {Paste}text{/Paste}, sent
                                as one bracketed paste (typed key by key on DOS)
    repeat 1-3: keys: say {n}{Enter}   any line, a file's content lines too: the line once
                                for each n from 1 to 3, {n} (or a format, {n:03}) its number
    exit: 0
    screen: final               or "screen: frame 3" (the screen before the 3rd key byte was
                                read; an extended key is read as two bytes), or "screen: dv"
                                (DESQview's shadow buffer); the checks below apply to it
    row 1 ~ ^KOV-I-Start        regular expression searched in the row's text
    row 3 = KOV$                the row's text exactly (trailing blanks dropped)
    row 4 !~ EXTCMD             must not match
    attr 1 1-12 0E              row 1, columns 1 to 12, all attribute 0Eh
    attr 1 text 0E              every non-blank cell of row 1 ("*" for every row)
    blank 2-25                  rows entirely blank
    cursor 3 5                  1-based row and column
    cursor-shape block          or underline, or hidden
    mode 03                     the video mode (hexadecimal) when the screen was taken
    geometry 80x50 page 0       DOS, final screen: the columns, rows and active page the BIOS
                                reports; rows 26 to 50 of such a screen can be checked too
    dv-slices >= 1              DOS under the DESQview stand-in: time slices given up while
                                waiting for keys, each between a stack switch and its return
    find ~ KOV-E-CNF            some row matches ("find !~" : no row matches)
    dos: row 3 = DIR            a check for one build only ("host: ..." likewise); "DOSBox:"
                                and "FreeDOS:" for the DOS build on one of its two machines

Rows and columns count from 1.  Row texts are code page 437 shown as Unicode, so a box
corner is written as itself.
"""
import re

FRAME_SIZE = 4005
ROWS, COLUMNS = 25, 80
TALL_ROWS = 50  # the most rows a DOS text screen shows (the final screen's dump reaches them)

SCANS = {
    "Home": 71, "Up": 72, "PgUp": 73, "Left": 75, "Right": 77, "End": 79, "Down": 80, "PgDn": 81,
    "Ins": 82, "Del": 83, "S-Tab": 15,
}
SCANS.update({f"F{n}": 58 + n for n in range(1, 11)})
SCANS["Ctrl-Break"] = 0  # the BIOS's key 0000h; typed as Ctrl-Pause on FreeDOS alone
PLAIN = {"Enter": 13, "Esc": 27, "Tab": 9, "BS": 8}


class ScenarioError(Exception):
    pass


class Terminal(bytes):
    """What only a terminal sends, as its bytes: a character outside code page 437, or a
    bracketed paste.  It is one key of the host's key list and has no DOS bytes."""


def paste_text(text):
    """A paste's UTF-8 bytes: its characters, {xHH} for a byte, {{ for a "{"."""
    out = bytearray()
    for token in re.findall(r"\{x[0-9A-Fa-f]{2}\}|\{\{|.", text, re.S):
        if token == "{{":
            out += b"{"
        elif len(token) == 5:
            out.append(int(token[2:4], 16))
        else:
            out += token.encode("utf-8")
    return bytes(out)


def parse_key_list(text, where=""):
    """The keys of a key text: DOS bytes, with Terminal items among them."""
    items = []
    for n, part in enumerate(re.split(r"\{Paste\}(.*?)\{/Paste\}", text)):
        if n % 2:
            items.append(Terminal(b"\x1b[200~" + paste_text(part) + b"\x1b[201~"))
            continue
        plain = ""
        for c in part:
            try:
                c.encode("cp437")
                plain += c
            except UnicodeEncodeError:
                items.append(parse_keys(plain, where))
                items.append(Terminal(c.encode("utf-8")))
                plain = ""
        items.append(parse_keys(plain, where))
    return [item for item in items if item]


def parse_keys(text, where="", names=True):
    """The DOS bytes of a key text: plain bytes, named keys in braces, {xHH}, {{."""
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c != "{":
            out += c.encode("cp437")
            i += 1
            continue
        if text.startswith("{{", i):
            out += b"{"
            i += 2
            continue
        end = text.find("}", i)
        if end < 0:
            raise ScenarioError(f"{where}unclosed {{ in {text!r}")
        word = text[i + 1:end]
        i = end + 1
        if re.fullmatch(r"x[0-9A-Fa-f]{2}", word):
            out.append(int(word[1:], 16))
        elif names and word in PLAIN:
            out.append(PLAIN[word])
        elif names and word in SCANS:
            out += bytes([0, SCANS[word]])
        elif names and re.fullmatch(r"Ctrl-[A-Za-z]", word):
            out.append(ord(word[5].upper()) - 64)
        else:
            raise ScenarioError(f"{where}unknown key {{{word}}}")
    return bytes(out)


def split_keys(keys):
    """The keys as the program reads them: one byte each, 0 and the scan code together."""
    result = []
    i = 0
    while i < len(keys):
        if keys[i] == 0 and i + 1 < len(keys):
            result.append(keys[i:i + 2])
            i += 2
        else:
            result.append(keys[i:i + 1])
            i += 1
    return result


def _range(text, where):
    m = re.fullmatch(r"(\d+)(?:-(\d+))?", text)
    if not m:
        raise ScenarioError(f"{where}bad range {text!r}")
    first = int(m.group(1))
    return first, int(m.group(2) or first)


class Check:
    """One expectation about one screen (or the exit status)."""

    def __init__(self, screen, kind, args, line, where):
        self.screen, self.kind, self.args, self.line = screen, kind, args, line
        self.where = where
        self.only = None  # the one build it applies to, or None for both

    def __repr__(self):
        return f"{self.where}{self.line}"


class Scenario:
    def __init__(self, path):
        self.path = path
        self.name = path
        self.builds = {"dos", "host"}
        self.machine = "svga_s3"
        self.env = []
        self.files = {}
        self.dirs = []
        self.keys = b""
        self.key_list = []  # the keys as the host sends them: DOS bytes and Terminal items
        self.frames = False
        self.desqview = False
        self.readonly = False
        self.dosbox = {}
        self.before = []
        self.after = []
        self.exit = None
        self.checks = []
        self.program = None
        self.freedos = set()  # empty: not run on FreeDOS; else yes, only, file


def _strip_comment(line):
    if line.lstrip().startswith("#"):
        return ""
    m = re.search(r"\s{2,}#", line)
    return (line[:m.start()] if m else line).rstrip()


REPEAT = re.compile(r"^(\s*)repeat (\d+)-(\d+): (.*)$")
NUMBER = re.compile(r"\{n(:[0-9<>^=+ -]*\d*[d]?)?\}")


def expand_repeats(lines):
    """Each line "repeat A-B: TEXT" (indented or not) stands for the lines TEXT with n = A to
    B, where {n} or a format such as {n:03} is the number; the line numbers of the lines it
    came from, for messages."""
    expanded, numbers = [], []
    for number, line in enumerate(lines, 1):
        m = REPEAT.match(line)
        if not m:
            expanded.append(line)
            numbers.append(number)
            continue
        indent, first, last, text = m.group(1), int(m.group(2)), int(m.group(3)), m.group(4)
        for n in range(first, last + 1):
            expanded.append(indent + NUMBER.sub(lambda f: format(n, (f.group(1) or ":")[1:]), text))
            numbers.append(number)
    return expanded, numbers


def parse(path, text=None):
    if text is None:
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
    scenario = Scenario(path)
    lines, line_numbers = expand_repeats(text.split("\n"))
    screen = "final"
    n = 0
    while n < len(lines):
        raw = lines[n]
        n += 1
        where = f"{path}:{line_numbers[n - 1]}: "
        line = _strip_comment(raw)
        if not line.strip():
            continue
        m = re.match(r"([a-z-]+):\s?(.*)$", line)
        if m and m.group(1) in ("name", "builds", "machine", "desqview", "frames", "env", "dir",
                                "file", "keys", "exit", "screen", "before", "program", "dosbox",
                                "after", "readonly", "freedos"):
            key, value = m.group(1), m.group(2).strip()
            if key == "name":
                scenario.name = value
            elif key == "builds":
                scenario.builds = set(value.split())
                if not scenario.builds <= {"dos", "host"}:
                    raise ScenarioError(f"{where}builds are dos and host")
            elif key == "machine":
                if value not in ("svga_s3", "hercules"):
                    raise ScenarioError(f"{where}machine is svga_s3 or hercules")
                scenario.machine = value
            elif key in ("desqview", "frames", "readonly"):
                setattr(scenario, key, value in ("yes", "on", "true", "1"))
            elif key == "env":
                if value.startswith("-"):
                    scenario.env.append((value[1:], None))
                elif "=" in value:
                    name, _, val = value.partition("=")
                    scenario.env.append((name, val))
                else:
                    raise ScenarioError(f"{where}env wants NAME=value or -NAME")
            elif key == "freedos":
                scenario.freedos = set(value.split())
                if not scenario.freedos or not scenario.freedos <= {"yes", "only", "file"}:
                    raise ScenarioError(f"{where}freedos is yes, only or file")
            elif key == "before":
                scenario.before.append(value)
            elif key == "program":
                scenario.program = value
            elif key == "dir":
                scenario.dirs.append(value)
            elif key == "dosbox":
                for setting in value.split():
                    name, equals, val = setting.partition("=")
                    if not equals or not name:
                        raise ScenarioError(f"{where}dosbox wants name=value settings")
                    scenario.dosbox[name] = val
            elif key == "after":
                scenario.after.append(value)
            elif key == "file":
                words = value.split()
                if not words or len(words) > 2 or (len(words) == 2 and words[1] != "raw"):
                    raise ScenarioError(f"{where}file wants a name and perhaps raw")
                content = []
                while n < len(lines) and lines[n].startswith("  "):
                    content.append(lines[n][2:])
                    n += 1
                if len(words) == 2:
                    data = parse_keys("".join(content), where, names=False)
                else:
                    data = b"".join(line.encode("cp437") + b"\r\n" for line in content)
                scenario.files[words[0]] = data
            elif key == "keys":
                # Blanks inside the keys count; only the one after the colon is dropped.
                items = parse_key_list(_strip_comment(m.group(2)), where)
                scenario.key_list += items
                for item in items:
                    if not isinstance(item, Terminal):
                        scenario.keys += item
                    elif "dos" not in scenario.builds:
                        continue
                    elif item.startswith(b"\x1b[200~"):
                        # DOS has no paste: the text is typed.
                        scenario.keys += item[6:-6].decode("utf-8").encode("cp437")
                    else:
                        raise ScenarioError(f"{where}a character outside code page 437 is for the host only")
            elif key == "exit":
                scenario.exit = int(value)
            elif key == "screen":
                if value in ("final", "dv"):
                    screen = value
                elif re.fullmatch(r"frame \d+", value):
                    screen = int(value.split()[1])
                    scenario.frames = True
                else:
                    raise ScenarioError(f"{where}screen is final, dv or frame N")
            continue
        text = line.strip()
        only = None
        m = re.match(r"(dos|host|DOSBox|FreeDOS): (.*)$", text)
        if m:
            only, text = m.group(1).lower(), m.group(2)
        check = _check(screen, text, where)
        check.only = only
        scenario.checks.append(check)
    return scenario


def _check(screen, line, where):
    m = re.fullmatch(r"row (\d+) (=|~|!~) ?(.*)", line)
    if m:
        row = int(m.group(1))
        if not 1 <= row <= TALL_ROWS:
            raise ScenarioError(f"{where}no row {row}")
        if m.group(2) != "=":
            re.compile(m.group(3))
        return Check(screen, "row" + m.group(2), (row, m.group(3)), line, where)
    m = re.fullmatch(r"find (~|!~) (.*)", line)
    if m:
        re.compile(m.group(2))
        return Check(screen, "find" + m.group(1), (m.group(2),), line, where)
    m = re.fullmatch(r"attr (\*|\d+) (text|\d+(?:-\d+)?) ([0-9A-Fa-f]{2})", line)
    if m:
        rows = None if m.group(1) == "*" else _range(m.group(1), where)  # None: every row
        columns = None if m.group(2) == "text" else _range(m.group(2), where)
        return Check(screen, "attr", (rows, columns, int(m.group(3), 16)), line, where)
    m = re.fullmatch(r"blank (\d+(?:-\d+)?)", line)
    if m:
        return Check(screen, "blank", (_range(m.group(1), where),), line, where)
    m = re.fullmatch(r"cursor (\d+) (\d+)", line)
    if m:
        return Check(screen, "cursor", (int(m.group(1)), int(m.group(2))), line, where)
    m = re.fullmatch(r"dv-slices >= (\d+)", line)
    if m:
        return Check("dv-counts", "slices", (int(m.group(1)),), line, where)
    m = re.fullmatch(r"cursor-shape (block|underline|hidden)", line)
    if m:
        return Check(screen, "shape", (m.group(1),), line, where)
    m = re.fullmatch(r"mode ([0-9A-Fa-f]{2})", line)
    if m:
        return Check(screen, "mode", (int(m.group(1), 16),), line, where)
    m = re.fullmatch(r"geometry (\d+)x(\d+) page (\d+)", line)
    if m:
        if screen != "final":
            raise ScenarioError(f"{where}geometry is known for the final screen only")
        return Check("geometry", "geometry", tuple(int(g) for g in m.groups()), line, where)
    raise ScenarioError(f"{where}cannot read {line!r}")


# ---------------------------------------------------------------- screens


# The PC's glyphs for the bytes 01h-1Fh and 7Fh, which Python's codec takes as controls.
LOW_GLYPHS = ("\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b"
              "\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f"
              "\u2194\u25b2\u25bc")


def glyph(byte):
    if byte == 0:
        return " "
    if byte < 32:
        return LOW_GLYPHS[byte - 1]
    if byte == 0x7F:
        return "\u2302"
    return bytes([byte]).decode("cp437")


def screen_rows(frame):
    """Rows held by a screen: 25, or up to 50 for a final DOS screen taken in a tall mode."""
    return (len(frame) - 5) // 160


def tail(frame):
    """Video mode, cursor row and column (0-based), cursor start and end scan lines."""
    return frame[len(frame) - 5:]


def shape_name(start):
    if start & 0x20:
        return "hidden"
    return "block" if start == 0 else "underline"


def row_text(frame, row):
    """Row (1-based) as Unicode text, trailing blanks dropped."""
    cells = frame[(row - 1) * 160:row * 160:2]
    return "".join(glyph(b) for b in cells).rstrip(" ")


def attribute(frame, row, column):
    return frame[(row - 1) * 160 + (column - 1) * 2 + 1]


def render(frame):
    """The screen as text, with row numbers, for a failure report."""
    lines = [f"{r:2}|{row_text(frame, r)}" for r in range(1, screen_rows(frame) + 1)]
    mode, crow, ccol, start, end = tail(frame)
    lines.append(f"   mode {mode:02X}h, cursor {crow + 1} {ccol + 1}, {shape_name(start)}")
    return "\n".join(lines)


# The checks each run takes: its build's, and its machine's ("dos" runs in DOSBox).
LANES = {"host": {"host"}, "dos": {"dos", "dosbox"}, "freedos": {"dos", "freedos"}}


def lanes(scenario):
    """The runs a scenario is for: host, dos (in DOSBox), freedos (the DOS build on FreeDOS)."""
    runs = set(scenario.builds)
    if "dos" in runs and scenario.freedos:
        runs.add("freedos")
        if "only" in scenario.freedos:
            runs.discard("dos")
    return runs


def evaluate(scenario, result, build=None):
    """The failed checks of a run, each as a text; empty when all hold."""
    failures = []
    if scenario.exit is not None and result.get("status") != scenario.exit:
        failures.append(f"exit: wanted {scenario.exit}, got {result.get('status')}")
    for check in scenario.checks:
        if check.only and build and check.only not in LANES.get(build, {build}):
            continue
        frame = _screen(result, check.screen)
        if frame is None:
            failures.append(f"{check!r}\n    no such screen ({check.screen}); "
                            f"{len(result.get('frames') or [])} frames recorded")
            continue
        problem = _failure(check, frame)
        if problem:
            failures.append(f"{check!r}\n    {problem}")
    return failures


def geometry(result):
    """(columns, rows, page) of the final screen as the BIOS reported them, or None."""
    tall = result.get("tall")
    if not tall:
        return None
    rows, columns, page = tall[FRAME_SIZE:FRAME_SIZE + 3]
    return columns, (rows + 1 if rows else ROWS), page


def final_screen(result):
    """The final screen with every row it shows: rows 26 to 50 join it in a tall mode."""
    final = result.get("final")
    shape = geometry(result)
    if final is None or shape is None or shape[1] <= ROWS:
        return final
    rows = min(shape[1], TALL_ROWS)
    cells = final[:4000] + result["tall"][:4000]
    return cells[:rows * 160] + final[4000:FRAME_SIZE]


def _screen(result, which):
    if which == "dv-counts":
        return result.get("dv")
    if which == "geometry":
        return geometry(result)
    if which == "final":
        return final_screen(result)
    if which == "dv":
        dv = result.get("dv")
        return dv[:FRAME_SIZE] if dv and len(dv) >= FRAME_SIZE else None
    frames = result.get("frames") or []
    return frames[which - 1] if 1 <= which <= len(frames) else None


def _failure(check, frame):
    kind, args = check.kind, check.args
    if kind == "slices":
        # The DESQview stand-in counts the calls after its frame: 1000h, 101Ah, 1025h.
        counts = [int.from_bytes(frame[FRAME_SIZE + 2 * i:FRAME_SIZE + 2 * i + 2], "little") for i in range(3)]
        if len(frame) < FRAME_SIZE + 6:
            return "no DESQview counts recorded"
        if counts[0] < args[0] or not counts[0] == counts[1] == counts[2]:
            return f"time slices given up {counts[0]}, stack switches {counts[1]} and {counts[2]}"
        return None
    if kind == "geometry":
        columns, rows, page = frame
        if (columns, rows, page) == args:
            return None
        return f"the BIOS reports {columns}x{rows} page {page}"
    if kind == "mode":
        mode = tail(frame)[0]
        return None if mode == args[0] else f"mode is {mode:02X}h"
    if kind in ("row=", "row~", "row!~", "attr", "blank"):
        last = args[0] if kind.startswith("row") else (args[0] or (1, 1))[1]
        if last > screen_rows(frame):
            return f"row {last} is not on this screen of {screen_rows(frame)} rows"
    if kind.startswith("row"):
        row, pattern = args
        text = row_text(frame, row)
        if kind == "row=":
            ok = text == pattern
        else:
            ok = (re.search(pattern, text) is not None) == (kind == "row~")
        return None if ok else f"row {row} is {text!r}"
    if kind.startswith("find"):
        rows = [row_text(frame, r) for r in range(1, screen_rows(frame) + 1)]
        hits = [r + 1 for r, text in enumerate(rows) if re.search(args[0], text)]
        if kind == "find~":
            return None if hits else "no row matches"
        return None if not hits else f"row {hits[0]} matches: {rows[hits[0] - 1]!r}"
    if kind == "attr":
        rows, columns, wanted = args
        first, last = rows or (1, screen_rows(frame))
        for row in range(first, last + 1):
            cols = range(columns[0], columns[1] + 1) if columns else range(1, COLUMNS + 1)
            for column in cols:
                character = frame[(row - 1) * 160 + (column - 1) * 2]
                if columns is None and character in (0, 32):
                    continue
                if attribute(frame, row, column) != wanted:
                    attrs = " ".join(f"{attribute(frame, row, c):02X}" for c in cols)
                    return (f"row {row} column {column} has {attribute(frame, row, column):02X}\n"
                            f"    row {row} is {row_text(frame, row)!r}\n    attributes: {attrs}")
        return None
    if kind == "blank":
        first, last = args[0]
        for row in range(first, last + 1):
            if row_text(frame, row).strip(" "):
                return f"row {row} is {row_text(frame, row)!r}"
        return None
    if kind == "cursor":
        at = (tail(frame)[1] + 1, tail(frame)[2] + 1)
        return None if at == args else f"cursor is at {at[0]} {at[1]}"
    if kind == "shape":
        start, end = tail(frame)[3:5]
        shape = shape_name(start)
        return None if shape == args[0] else f"cursor is {shape} ({start},{end})"
    return f"unknown check {kind}"
