#!/usr/bin/env python3
"""Programs that kov starts on the host behave as they do under a plain shell: each case runs
kov the way a user would, in a tmux window (a real terminal) or with its input or output
redirected, and checks what the user would see.

    host_terminal_test.py --kov PATH [CASE ...]

Exit status 0 when every case holds; each failure is printed with the screen or the output.
"""
import argparse
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unicodedata

from host_resize_test import TIMEOUT_SECONDS as TIMEOUT, Window

PASTE_BYTES = 1 << 20


def last_row(rows):
    filled = [row.rstrip() for row in rows if row.strip()]
    return filled[-1] if filled else ""


def at_prompt(rows):
    return last_row(rows) == "KOV$"


def ctrl_c_stops_a_flood(window, directory):
    window.wait_for(at_prompt, "the first prompt")
    window.type("yes")
    window.wait_for(lambda rows: sum(row.rstrip() == "y" for row in rows) > 10, "yes to fill the screen")
    window.tmux("send-keys", "-t", window.target, "C-c")
    window.wait_for(at_prompt, "the prompt after Ctrl-C", timeout=5)


def keys_typed_ahead_are_kept(window, directory):
    window.wait_for(at_prompt, "the first prompt")
    window.type("sleep 1")
    window.type("echo typed ahead")
    window.wait_for(lambda rows: any(row.rstrip() == "typed ahead" for row in rows), "the typed-ahead command's output")


def ctrl_c_stops_command_files(window, directory):
    """In a program of a command file, and between the lines of one that runs itself: the file
    ends with KOV-W-CFABT, its next lines never run, the prompt comes back with the symbols."""
    stopped = "KOV-W-CFABT, Command file {} stopped by Ctrl-C"
    with open(os.path.join(directory, "slow.cmd"), "w") as handle:
        handle.write("say STEP-A\nsleep 3\nsay STEP-B\n")
    with open(os.path.join(directory, "self.cmd"), "w") as handle:
        handle.write("say self\n@self.cmd\n")
    window.wait_for(at_prompt, "the first prompt")
    window.type('define symbol keep "OLD"')
    window.type("@slow.cmd")
    window.wait_for(lambda rows: any(row.rstrip() == "STEP-A" for row in rows), "the file's first line")
    time.sleep(0.3)
    window.tmux("send-keys", "-t", window.target, "C-c")
    window.wait_for(lambda rows: any(row.rstrip() == stopped.format("slow.cmd") for row in rows), "the file stopped")
    window.type("@self.cmd")
    window.wait_for(lambda rows: sum(row.rstrip() == "self" for row in rows) > 10, "the file running itself")
    window.tmux("send-keys", "-t", window.target, "C-c")
    window.wait_for(lambda rows: any(row.rstrip() == stopped.format("self.cmd") for row in rows), "the second file stopped")
    window.wait_for(at_prompt, "the prompt after Ctrl-C", timeout=5)
    window.type("say 'keep'")
    window.wait_for(lambda rows: any(row.rstrip() == "OLD" for row in rows), "the symbol kept")
    time.sleep(3)
    if any(row.rstrip() == "STEP-B" for row in window.rows()):
        raise AssertionError(f"the stopped file went on\n{window.screen()}")


def background_jobs_outlive_their_command(window, directory):
    job = os.path.join(directory, "job")
    with open(job, "w") as handle:
        handle.write("sleep 0.5\necho later from the job\ntouch done\n")
    os.chmod(job, 0o755)
    window.wait_for(at_prompt, "the first prompt")
    window.type("./job & echo started")
    window.wait_for(lambda rows: any(row.rstrip() == "started" for row in rows), "the command's own output")
    window.wait_for(lambda rows: os.path.exists(os.path.join(directory, "done")), "the job to finish its work")
    window.wait_for(lambda rows: any("later from the job" in row for row in rows), "what the job wrote later")
    window.type("say still here")
    window.wait_for(lambda rows: any(row.rstrip() == "still here" for row in rows), "kov after the job")


def a_large_paste_reaches_the_child(window, directory):
    paste = os.path.join(directory, "paste.txt")
    with open(paste, "w") as handle:
        line = 0
        while handle.tell() < PASTE_BYTES:
            handle.write(f"line {line:06d} of the paste, and some text to make it longer\n")
            line += 1
    window.wait_for(at_prompt, "the first prompt")
    # tee writes to the terminal as fast as it is given keys, so both ways are full at once;
    # its copy in a file tells what it got.
    window.type("tee pasted")
    time.sleep(0.3)
    window.tmux("load-buffer", paste)
    window.tmux("paste-buffer", "-t", window.target)
    window.tmux("send-keys", "-t", window.target, "C-d")
    window.wait_for(at_prompt, "the prompt after the paste", timeout=60)
    with open(paste, "rb") as one, open(os.path.join(directory, "pasted"), "rb") as other:
        if one.read() != other.read():
            raise AssertionError(f"the paste did not all reach the child\n{window.screen()}")


def children_see_the_whole_window(window, directory):
    window.wait_for(at_prompt, "the first prompt")
    window.type("tput cols")
    window.wait_for(lambda rows: any(row.rstrip() == "120" for row in rows), "tput cols to say 120")
    window.type("tput lines")
    window.wait_for(lambda rows: any(row.rstrip() == "40" for row in rows), "tput lines to say 40")
    # A child's rows are the window's width, and stay so in kov's picture of the screen.
    script = os.path.join(directory, "wide")
    with open(script, "w") as handle:
        handle.write("printf '%0110d|\\n' 7\n")
    os.chmod(script, 0o755)
    window.type("./wide")
    wide = "0" * 109 + "7|"
    window.wait_for(lambda rows: any(row.rstrip() == wide for row in rows), "a 111-column row from printf")
    window.resize(100, 40)
    # Redrawn from kov's picture: the row is cut at the new edge, not wrapped onto another.
    window.wait_for(lambda rows: any(row.rstrip() == wide[:100] for row in rows)
                    and not any(row.startswith(wide[100:]) for row in rows), "the row cut at 100 columns")
    window.type("say after the resize")
    window.wait_for(lambda rows: any(row.rstrip() == "after the resize" for row in rows), "SAY after the resize")


def kovs_own_lines_wrap_at_the_window(window, directory):
    window.wait_for(at_prompt, "the first prompt")
    # A line of 81 characters behind the tag, edited across where 80 columns would fold it.
    typed = "say " + "w" * 77
    window.tmux("send-keys", "-t", window.target, "-l", typed)
    window.tmux("send-keys", "-t", window.target, *["Left"] * 10)
    window.tmux("send-keys", "-t", window.target, "-l", "X")
    edited = "KOV$" + typed[:71] + "X" + typed[71:]
    window.wait_for(lambda rows: any(row.rstrip() == edited for row in rows), "the edited line on one 120-column row")
    window.tmux("send-keys", "-t", window.target, "Enter")
    window.wait_for(lambda rows: any(row.rstrip() == edited[8:] for row in rows), "SAY of the edited line")
    # SAY's own text wraps at the window's edge, not at 80 columns.
    window.type('define symbol s "' + "s" * 60 + '"')
    window.type("say 's''s''s'")
    window.wait_for(lambda rows: any(row.rstrip() == "s" * 120 for row in rows)
                    and any(row.rstrip() == "s" * 60 for row in rows), "SAY of 180 characters in rows of 120")
    # After a resize the new width holds.
    window.resize(70, 40)
    time.sleep(0.3)
    window.tmux("send-keys", "-t", window.target, "-l", typed)
    window.tmux("send-keys", "-t", window.target, *["Left"] * 10)
    window.tmux("send-keys", "-t", window.target, "-l", "X")
    window.wait_for(lambda rows: any(row.rstrip() == edited[:70] for row in rows)
                    and any(row.rstrip() == edited[70:] for row in rows), "the edited line folded at 70 columns")
    window.tmux("send-keys", "-t", window.target, "Enter")
    window.wait_for(lambda rows: any(row.rstrip() == edited[8:78] for row in rows), "SAY folded at 70 columns")


def a_line_typed_across_a_resize(window, directory):
    window.wait_for(at_prompt, "the first prompt")
    typed = "say " + "b" * 70
    window.tmux("send-keys", "-t", window.target, "-l", typed)
    window.wait_for(lambda rows: any(row.rstrip() == "KOV$" + typed for row in rows), "the line on one row")
    # Narrower than the line: it is shown again, folded at 50, and editing lands where it shows.
    window.resize(50, 20)
    window.wait_for(lambda rows: any(row.rstrip() == ("KOV$" + typed)[50:] for row in rows), "the line folded at 50")
    window.tmux("send-keys", "-t", window.target, "-l", "XY")
    window.tmux("send-keys", "-t", window.target, "Left")
    window.tmux("send-keys", "-t", window.target, "-l", "q")
    shown = "KOV$" + typed + "XqY"
    window.wait_for(lambda rows: any(row.rstrip() == shown[50:] for row in rows), "the edit after the fold")
    window.tmux("send-keys", "-t", window.target, "Enter")
    said = ("b" * 70 + "XqY")
    window.wait_for(lambda rows: any(row.rstrip() == said[50:] for row in rows)
                    and any(row.rstrip() == said[:50] for row in rows), "SAY of the edited line")


def frame_rows(rows, top, left, right):
    """The rows of a RECALL window whose corner is at the 0-based row and columns given, up to
    its bottom edge; None when its top edge is not there."""
    if len(rows) <= top or rows[top][left:right + 1] != "╔" + "═" * (right - left - 1) + "╗":
        return None
    found = [rows[top]]
    for row in rows[top + 1:]:
        found.append(row)
        if row[left:left + 1] == "╚":
            return found
    return None


def recall_fits_a_small_window(window, directory):
    window.wait_for(at_prompt, "the first prompt")
    for number in range(1, 16):
        window.type(f"say entry {number} " + "x" * (4 * number))
        window.wait_for(lambda rows, n=number: any(row.startswith(f"entry {n} ") for row in rows), f"entry {number}")
    window.type("seq 1 30")
    window.wait_for(lambda rows: any(row.rstrip() == "30" for row in rows) and at_prompt(rows), "seq's output")
    before = window.screen()
    window.type("recall")
    # The whole frame inside the window: from row 2, column 10 to the window's right edge, its
    # bottom edge on the last row; the newest nine of the sixteen entries show, as a window
    # cut at the bottom of 80x25 shows its first rows.
    window.wait_for(lambda rows: frame_rows(rows, 1, 9, 69) is not None, "the whole RECALL window")
    frame = frame_rows(window.rows(), 1, 9, 69)
    if len(frame) != 11 or frame[-1][9:70] != "╚" + "═" * 59 + "╝" or len(window.rows()[11].rstrip()) != 70:
        raise AssertionError(f"the RECALL window does not end on the last row\n{window.screen()}")
    for row in frame[1:-1]:
        if row[9] != "║" or row[69] != "║":
            raise AssertionError(f"a frame side is missing\n{window.screen()}")
    if frame[1][10:18] != "seq 1 30" or not frame[9][10:].startswith("say entry 8 "):
        raise AssertionError(f"the newest entries are not shown first\n{window.screen()}")
    window.tmux("send-keys", "-t", window.target, "End")
    window.tmux("send-keys", "-t", window.target, "Escape")
    window.wait_for(lambda rows: not any("╔" in row for row in rows), "the RECALL window to close")
    time.sleep(0.2)
    before_rows, after_rows = before.rstrip("\n").split("\n"), window.screen().rstrip("\n").split("\n")
    # What was under the window is back, one row higher: the next prompt came below.
    if after_rows[:-2] != before_rows[1:-1] or after_rows[-2:] != ["KOV$recall", "KOV$"]:
        raise AssertionError(f"the screen is not as it was before RECALL\nbefore:\n{before}\nafter:\n{window.screen()}")
    # End selects the last entry shown, inside the window; it comes back and runs again.
    window.type("recall")
    window.wait_for(lambda rows: frame_rows(rows, 1, 9, 69) is not None, "the RECALL window again")
    window.tmux("send-keys", "-t", window.target, "End")
    window.tmux("send-keys", "-t", window.target, "Enter")
    chosen = "say entry 8 " + "x" * 32
    window.wait_for(lambda rows: last_row(rows) == "KOV$" + chosen, "the last entry shown at the prompt")
    window.tmux("send-keys", "-t", window.target, "Enter")
    window.wait_for(lambda rows: last_row(rows) == "KOV$" and chosen[4:] in [row.rstrip() for row in rows],
                    "the entry run again")


def nothing_indents_the_next_prompt(window, directory):
    window.wait_for(at_prompt, "the first prompt")
    window.type("exit")
    window.wait_for(lambda rows: any("after kov" in row for row in rows), "the shell after kov")
    if not any(row.rstrip() == "after kov" for row in window.rows()):
        raise AssertionError(f"what follows kov does not start at the left edge\n{window.screen()}")


def script(directory, name, text):
    path = os.path.join(directory, name)
    with open(path, "w") as handle:
        handle.write("#!/bin/sh\n" + text)
    os.chmod(path, 0o755)
    return path


def pid_in(directory, name, timeout=5):
    path = os.path.join(directory, name)
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path):
            text = open(path).read().strip()
            if text:
                return int(text)
        time.sleep(0.05)
    raise AssertionError(f"no {name} was written")


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as handle:
            return handle.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as handle:
            return [int(child) for child in handle.read().split()]
    except OSError:
        return []


def started_kov(window):
    """The process the window's shell started kov as."""
    shell = int(window.tmux("display", "-p", "-t", window.target, "#{pane_pid}").strip())
    started = children(shell)
    if len(started) != 1:
        raise AssertionError(f"the window's shell has not one child: {started}")
    return started[0]


def has_row(text):
    return lambda rows: any(row.rstrip() == text for row in rows)


# Stops its whole process group, as vim does on Ctrl-Z, and says when it goes on.
STOPPER = "echo $$ > stopper.pid\necho before the stop\nkill -TSTP 0\necho going on again\n"


def a_program_that_stops_itself(window, directory):
    script(directory, "stopper", STOPPER)
    window.wait_for(at_prompt, "the first prompt")
    window.type("./stopper")
    window.wait_for(has_row("KOV-I-STOPPED, [1] ./stopper stopped: FG brings it back"), "the stop reported")
    window.wait_for(at_prompt, "the prompt after the stop")
    window.type("say keys reach kov")
    window.wait_for(has_row("keys reach kov"), "SAY after the stop")
    window.type("jobs")
    window.wait_for(has_row("[1]+ ./stopper"), "JOBS listing the stopped program")
    window.type("fg")
    window.wait_for(has_row("going on again"), "the program going on after FG")
    window.wait_for(at_prompt, "the prompt after the program ended")
    window.type("jobs")
    window.wait_for(has_row("KOV-I-NOJOBS, No stopped programs"), "JOBS with nothing stopped")
    window.type("fg")
    window.wait_for(lambda rows: last_row(rows) == "KOV$" and
                    sum(row.rstrip() == "KOV-I-NOJOBS, No stopped programs" for row in rows) == 2, "FG with none")


def a_program_stopped_from_outside(window, directory):
    # Below the shell that runs the command, which goes on waiting for it and never stops.
    script(directory, "sleeper", "echo $$ > sleeper.pid\nexec sleep 3\n")
    script(directory, "second", "sleep 30\n")
    window.wait_for(at_prompt, "the first prompt")
    window.type("./second")
    time.sleep(0.3)
    window.tmux("send-keys", "-t", window.target, "C-c")
    window.wait_for(at_prompt, "the prompt after Ctrl-C")
    window.type("./sleeper")
    os.kill(pid_in(directory, "sleeper.pid"), signal.SIGTSTP)
    window.wait_for(has_row("KOV-I-STOPPED, [1] ./sleeper stopped: FG brings it back"), "the stop reported")
    window.type("say keys reach kov")
    window.wait_for(has_row("keys reach kov"), "SAY after the stop")
    window.type("fg 2")
    window.wait_for(has_row("KOV-W-NOJOB, No stopped program [2]"), "FG of a number that is not a job")
    window.type("fg %1")
    window.wait_for(lambda rows: last_row(rows) == "KOV$" and not alive(pid_in(directory, "sleeper.pid")),
                    "the program to go on and end after FG")


def exit_ends_stopped_programs(window, directory):
    script(directory, "stopper", STOPPER)
    window.wait_for(at_prompt, "the first prompt")
    window.type("./stopper")
    window.wait_for(has_row("KOV-I-STOPPED, [1] ./stopper stopped: FG brings it back"), "the stop reported")
    stopped = pid_in(directory, "stopper.pid")
    window.type("exit")
    window.wait_for(has_row("KOV-W-JOBSLEFT, Programs are stopped: EXIT again ends them"),
                    "EXIT saying that programs are stopped")
    window.type("say still here")
    window.wait_for(has_row("still here"), "kov after the first EXIT")
    if not alive(stopped):
        raise AssertionError(f"the stopped program ended at the first EXIT\n{window.screen()}")
    window.type("exit")
    window.wait_for(lambda rows: window.status() is not None, "kov to end at the second EXIT")
    deadline = time.time() + 5
    while alive(stopped) and time.time() < deadline:
        time.sleep(0.05)
    if alive(stopped):
        os.kill(stopped, signal.SIGKILL)
        raise AssertionError("the stopped program outlived kov")
    if window.status() != 0:
        raise AssertionError(f"kov ended with status {window.status()}")


def kov_stopped_from_outside(window, directory):
    """kov under an interactive bash, stopped by kill -TSTP as bash sees it: bash has the
    terminal and every key, fg brings kov back as it was."""
    window.wait_for(lambda rows: last_row(rows) == "outer$", "the outer shell")
    window.type("./kov")
    window.wait_for(at_prompt, "kov's first prompt")
    window.type("true")
    window.wait_for(lambda rows: [row.rstrip() for row in rows].count("KOV$") == 1 and at_prompt(rows)
                    and has_row("KOV$true")(rows), "the prompt after a program")
    outer = children(int(window.tmux("display", "-p", "-t", window.target, "#{pane_pid}").strip()))
    kov = [child for shell in outer for child in children(shell)]
    if len(kov) != 1:
        raise AssertionError(f"kov is not the outer shell's one child: {kov}")
    os.kill(kov[0], signal.SIGTSTP)
    window.wait_for(lambda rows: last_row(rows) == "outer$", "the outer shell's prompt after the stop")
    window.type('echo "outer-${BASH_VERSINFO:+bash}"')
    window.wait_for(has_row("outer-bash"), "the outer shell to get the keys")
    window.type("fg")
    window.wait_for(at_prompt, "kov's prompt after fg")
    window.type("say back again")
    window.wait_for(has_row("back again"), "SAY after fg")
    window.type("exit")
    window.wait_for(lambda rows: last_row(rows) == "outer$", "the outer shell after kov")


def no_pseudo_terminal_for_programs(window, directory):
    """Too few descriptors for a pseudo-terminal: said once, and programs run all the same, on
    kov's own terminal, without kov ever copying itself."""
    window.wait_for(at_prompt, "the first prompt")
    for number in ("one", "two"):
        window.type(f"echo ran-{number}")
        window.wait_for(lambda rows, n=number: has_row(f"ran-{n}")(rows) and at_prompt(rows), f"program {number}")
    warning = "KOV-W-NOPTY, No pseudo-terminal for programs: Too many open files"
    rows = [row.rstrip() for row in window.rows()]
    if rows.count(warning) != 1 or any("EXTCMD" in row for row in rows):
        raise AssertionError(f"the missing terminal is not said once\n{window.screen()}")
    kov = started_kov(window)
    if children(kov):
        raise AssertionError(f"kov copied itself: {children(kov)}\n{window.screen()}")
    window.type("exit")
    window.wait_for(lambda rows: window.status() is not None, "kov to end")


def state(pid):
    try:
        with open(f"/proc/{pid}/stat") as handle:
            return handle.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def a_failed_poll_leaves_no_zombie(window, directory):
    """The relay's wait fails (fewer descriptors allowed than it watches): kov still waits
    for the program and reaps it."""
    script(directory, "talker", "sleep 0.5\necho first\nsleep 1\necho second\n")
    window.wait_for(at_prompt, "the first prompt")
    window.type("true")
    window.wait_for(lambda rows: has_row("KOV$true")(rows) and at_prompt(rows), "the prompt after a program")
    kov = children(started_kov(window))
    if len(kov) != 1:
        raise AssertionError(f"no kov below the process left behind: {kov}")
    kov = kov[0]
    soft = subprocess.run(["prlimit", f"--pid={kov}", "--nofile", "--output=SOFT", "--noheadings"],
                          capture_output=True, text=True, check=True).stdout.strip()
    window.type("./talker")
    time.sleep(0.2)
    subprocess.run(["prlimit", f"--pid={kov}", "--nofile=2:"], check=True)
    try:
        window.wait_for(has_row("second"), "the program's last line")
        time.sleep(0.5)
        zombies = [child for child in children(kov) if state(child) == "Z"]
    finally:
        subprocess.run(["prlimit", f"--pid={kov}", f"--nofile={soft}:"], check=True)
    if zombies:
        raise AssertionError(f"kov left its program unreaped: {zombies}\n{window.screen()}")
    window.type("say still here")
    window.wait_for(has_row("still here"), "kov after the failed wait")


# Rows of wide characters, a combining mark, an emoji, the euro, 256 colours, truecolor and
# renditions, each row shifted one more column, so that the RECALL window's left edge (column
# 10) cuts a wide character's left half on some rows and its right half on others.
RICH = ("i=0\nwhile [ $i -lt 26 ]; do\n  pad=$(printf '%*s' $((i % 5)) '' | tr ' ' x)\n"
        "  printf '%s\\346\\227\\245\\346\\234\\254\\350\\252\\236 e\\314\\201 \\360\\237\\230\\200 \\342\\202\\254 "
        "\\033[38;5;208mor\\033[48;2;10;200;30mtc\\033[0m \\033[3;9mit\\033[0m %d\\n' \"$pad\" $i\n"
        "  i=$((i+1))\ndone\n")


def coloured_rows(window):
    return window.tmux("capture-pane", "-p", "-e", "-t", window.target).rstrip("\n").split("\n")


def programs_cells_come_back_whole(window, directory):
    script(directory, "rich", RICH)
    window.wait_for(at_prompt, "the first prompt")
    window.type("./rich")
    window.wait_for(lambda rows: last_row(rows) == "KOV$" and any(row.endswith(" 25") for row in rows), "the rows")
    before = coloured_rows(window)
    window.type("recall")
    window.wait_for(lambda rows: any("╔" in row for row in rows), "the RECALL window")
    time.sleep(0.2)
    # The frame's left edge stands in column 10 on every row: a wide character it covers half
    # of leaves a blank, not half a glyph that pushes the edge aside.
    def display_column(row, character):
        column = 0
        for c in row:
            if c == character:
                return column
            if not unicodedata.combining(c):
                column += 2 if unicodedata.east_asian_width(c) in "WF" else 1
        return None
    shown = window.rows()
    edges = [display_column(row, "║") for row in shown if "║" in row]
    if not edges or any(column != 9 for column in edges):
        raise AssertionError(f"the frame's left edge moved: columns {edges}\n{window.screen()}")
    window.tmux("send-keys", "-t", window.target, "Escape")
    window.wait_for(lambda rows: not any("╔" in row for row in rows), "the RECALL window to close")
    time.sleep(0.2)
    after = coloured_rows(window)
    # What was under the window is back, one row higher: the next prompt came below.
    if after[:-2] != before[1:-1]:
        changed = [f"{a!r}\n  where it was {b!r}" for a, b in zip(after[:-2], before[1:-1]) if a != b]
        raise AssertionError("RECALL did not put back the program's cells:\n" + "\n".join(changed[:4]))
    # Drawn again from kov's screen after a resize, every cell as the program left it; the
    # line is shown again on a row of its own below.  Blanks differ at most in the foreground
    # they are written in, which shows nowhere: the renditions before and after the text go.
    window.resize(90, 25)
    window.wait_for(lambda rows: rows[-3:-1] == ["KOV$", "KOV$"] or rows[-2:] == ["KOV$", "KOV$"], "the redraw")
    time.sleep(0.3)
    redrawn = coloured_rows(window)
    edges = re.compile(r"^(\x1b\[[0-9;]*m)+|(\x1b\[[0-9;]*m)+$")
    def cells(row):
        return edges.sub("", edges.sub("", row).rstrip(" "))
    shown, kept = [cells(row) for row in redrawn[:-3]], [cells(row) for row in after[1:-2]]
    if shown != kept:
        changed = [f"{a!r}\n  where it was {b!r}" for a, b in zip(shown, kept) if a != b]
        raise AssertionError("the resize redraw lost the program's cells:\n" + "\n".join(changed[:4]))


def a_full_screen_program_resized(window, directory):
    with open(os.path.join(directory, "big.txt"), "w") as handle:
        handle.write("".join(f"big line {n}\n" for n in range(1, 501)))
    window.wait_for(at_prompt, "the first prompt")
    window.type("say before less")
    window.type("less big.txt")
    window.wait_for(has_row("big line 20"), "less's page")
    window.resize(70, 20)
    window.wait_for(lambda rows: len(rows) <= 21 and has_row("big line 15")(rows), "less's page at 70x20")
    window.tmux("send-keys", "-t", window.target, "q")
    # The main screen as it was, the prompt below the command: none of less's page stays.
    window.wait_for(lambda rows: last_row(rows) == "KOV$", "the prompt after less")
    time.sleep(0.3)
    rows = [row.rstrip() for row in window.rows()]
    at = rows.index("KOV$less big.txt") if "KOV$less big.txt" in rows else -1
    if at < 0 or "before less" not in rows[:at] or any(row.startswith("big line") for row in rows) \
            or [row for row in rows[at + 1:] if row] != ["KOV$"]:
        raise AssertionError(f"less's page is left after a resize\n{window.screen()}")


# The outer terminal's modes as tmux reports them, and as kov keeps them in a window of 25
# rows: cursor shown, main screen, no scroll region, normal cursor and keypad keys, no mouse
# reports, wrap on, no insert mode.
MODES = ("cursor #{cursor_flag} alternate #{alternate_on} region #{scroll_region_upper}-#{scroll_region_lower} "
         "cursor-keys #{keypad_cursor_flag} keypad #{keypad_flag} mouse #{mouse_any_flag} wrap #{wrap_flag} "
         "insert #{insert_flag}")
KOVS_MODES = "cursor 1 alternate 0 region 0-24 cursor-keys 0 keypad 0 mouse 0 wrap 1 insert 0"
# A program that switches all of them and ends so.
CARELESS = "printf '\\033[?25l\\033[?1049h\\033[3;10r\\033[?1h\\033=\\033[?1000h\\033[?7l\\033[4h'\n"


def modes(window):
    return window.tmux("display-message", "-p", "-t", window.target, MODES).strip()


def wait_for_modes(window, what):
    deadline = time.time() + TIMEOUT
    while time.time() < deadline and modes(window) != KOVS_MODES:
        time.sleep(0.05)
    if modes(window) != KOVS_MODES:
        raise AssertionError(f"{what}: the terminal is left with {modes(window)}\n{window.screen()}")


def modes_come_back_after_programs(window, directory):
    window.wait_for(at_prompt, "the first prompt")
    window.type("say before")
    window.type("tput civis")
    window.wait_for(lambda rows: last_row(rows) == "KOV$", "the prompt after tput civis")
    wait_for_modes(window, "after tput civis")
    script(directory, "careless", CARELESS)
    window.type("./careless")
    window.wait_for(lambda rows: last_row(rows) == "KOV$" and has_row("KOV$./careless")(rows), "the prompt after it")
    wait_for_modes(window, "after a program that left every mode on")
    # The main screen, as kov had it, with the prompt below.
    if not has_row("before")(window.rows()):
        raise AssertionError(f"the main screen is not back\n{window.screen()}")


def modes_come_back_when_kov_ends(how):
    def case(window, directory):
        window.wait_for(at_prompt, "the first prompt")
        script(directory, "careless", CARELESS + "echo $$ > careless.pid\nsleep 30\n")
        if how == "exit":
            script(directory, "careless", CARELESS)
        window.type("./careless")
        if how == "exit":
            window.wait_for(lambda rows: last_row(rows) == "KOV$", "the prompt after the program")
            window.type("exit")
        else:
            pid_in(directory, "careless.pid")
            time.sleep(0.2)
            kov = started_kov(window)
            # SIGTERM reaches kov through the process it was started as; SIGKILL gives kov no
            # say, and that process puts the terminal back.
            target = kov if how == "term" else children(kov)[0]
            os.kill(target, signal.SIGTERM if how == "term" else signal.SIGKILL)
        window.wait_for(lambda rows: any("after kov" in row for row in rows), "the shell after kov")
        wait_for_modes(window, f"after kov ended by {how}")
    return case


TMUX_CASES = {
    "resize-full-screen": (a_full_screen_program_resized, 80, 25),
    "rich-cells": (programs_cells_come_back_whole, 80, 25),
    "modes-programs": (modes_come_back_after_programs, 80, 25),
    "modes-exit": (modes_come_back_when_kov_ends("exit"), 80, 25),
    "modes-signal": (modes_come_back_when_kov_ends("term"), 80, 25),
    "modes-killed": (modes_come_back_when_kov_ends("kill"), 80, 25),
    "ctrl-c": (ctrl_c_stops_a_flood, 80, 25),
    "type-ahead": (keys_typed_ahead_are_kept, 80, 25),
    "ctrl-c-command-files": (ctrl_c_stops_command_files, 80, 25),
    "background": (background_jobs_outlive_their_command, 80, 25),
    "paste": (a_large_paste_reaches_the_child, 80, 25),
    "window": (children_see_the_whole_window, 120, 40),
    "wrap-wide": (kovs_own_lines_wrap_at_the_window, 120, 40),
    "resize-typing": (a_line_typed_across_a_resize, 100, 25),
    "recall-small": (recall_fits_a_small_window, 70, 12),
    "exit": (nothing_indents_the_next_prompt, 80, 25),
    "stop-self": (a_program_that_stops_itself, 80, 25),
    "stop-outside": (a_program_stopped_from_outside, 80, 25),
    "exit-stopped": (exit_ends_stopped_programs, 80, 25),
    "poll-error": (a_failed_poll_leaves_no_zombie, 80, 25),
}

# Cases that start kov from an interactive bash in the window.
OUTER_CASES = {
    "kov-stopped": (kov_stopped_from_outside, 80, 25),
}


def environment(**extra):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "COMSPEC": "/bin/sh", "TERM": "xterm-256color",
           "LANG": "C.UTF-8"}
    env.update(extra)
    return env


def redirected_input_reaches_the_child(kov, directory):
    """Input and output not a terminal: the child reads the rest of the input and sees its end,
    kov ends after it, and no control sequence is written."""
    try:
        result = subprocess.run([kov], input=b"cat\rsome input\n", capture_output=True, env=environment(),
                                cwd=directory, timeout=10)
    except subprocess.TimeoutExpired:
        raise AssertionError("kov did not end: its child never saw the end of the input")
    if b"some input" not in result.stdout:
        raise AssertionError(f"cat did not get the input: {result.stdout!r}")
    if b"\x1b" in result.stdout:
        raise AssertionError(f"control sequences written to a pipe: {result.stdout!r}")
    if result.returncode != 0:
        raise AssertionError(f"kov ended with status {result.returncode}")


class Pty:
    """A program on a pseudo-terminal of its own, its output kept."""

    def __init__(self, argv, env, directory):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.chdir(directory)
            os.execve(argv[0], argv, env)
        self.output = b""

    def pump(self, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    return
                if not data:
                    return
                self.output += data


def a_dumb_terminal_gets_no_controls(kov, directory):
    """TERM=dumb: no control sequence at all; an edit inside the line shows the line again on
    a fresh row, as it now stands; RECALL says it cannot show its window."""
    run = Pty([kov], environment(TERM="dumb"), directory)
    run.pump(0.5)
    for keys in (b"echo hi\r", b"say abc", b"\x1b[D", b"\x1b[D", b"X", b"\r", b"recall\r", b"exit\r"):
        os.write(run.master, keys)
        run.pump(0.3)
    deadline = time.time() + 10
    while os.waitpid(run.pid, os.WNOHANG) == (0, 0):
        if time.time() > deadline:
            os.kill(run.pid, signal.SIGKILL)
            os.waitpid(run.pid, 0)
            break
        run.pump(0.1)
    os.close(run.master)
    if b"hi" not in run.output or b"KOV-I-Alldone" not in run.output:
        raise AssertionError(f"kov did not run to its end: {run.output!r}")
    rows = run.output.replace(b"\n\r", b"\r\n").split(b"\r\n")
    if b"KOV$say aXbc" not in rows or b"aXbc" not in rows or any(b"abcX" in row for row in rows):
        raise AssertionError(f"the edited line is not shown as it stands: {run.output!r}")
    if b"KOV-W-NOCURSOR, RECALL needs a terminal that can move its cursor" not in rows:
        raise AssertionError(f"RECALL does not say it needs a cursor: {run.output!r}")
    if b"\x1b" in run.output:
        at = run.output.index(b"\x1b")
        raise AssertionError(f"control sequences for TERM=dumb: ...{run.output[max(0, at - 40):at + 20]!r}")


def kov_ends_when_its_terminal_hangs_up(kov, directory):
    """Under a shell that ignores the hang-up signal, kov is told by its terminal alone."""
    status_file = os.path.join(directory, "status")
    run = Pty(["/bin/sh", "-c", f"trap '' HUP; {kov}; echo $? > {status_file}"], environment(), directory)
    run.pump(0.5)
    os.write(run.master, b"echo started\r")
    run.pump(0.5)
    if b"started" not in run.output:
        raise AssertionError(f"kov did not start its child: {run.output!r}")
    try:
        kov_pids = open(f"/proc/{run.pid}/task/{run.pid}/children").read().split()
    except OSError:
        kov_pids = []
    os.close(run.master)
    deadline = time.time() + 5
    while time.time() < deadline and not (os.path.exists(status_file) and open(status_file).read().strip()):
        time.sleep(0.05)
    ended = os.path.exists(status_file) and open(status_file).read().strip()
    if not ended:
        for pid in kov_pids:
            try:
                os.kill(int(pid), signal.SIGKILL)
            except OSError:
                pass
    os.waitpid(run.pid, 0)
    if not ended:
        raise AssertionError("kov went on after its terminal hung up")


def a_flood_keeps_the_keys(kov, directory):
    """A background job that writes without end onto a terminal slower than the job: kov still
    reads and runs what is typed."""
    script(directory, "flood", "echo $$ > flood.pid\nexec yes\n")
    run = Pty([kov], environment(), directory)
    flood = None
    try:
        run.pump(0.5)
        os.write(run.master, b"./flood &\r")
        flood = pid_in(directory, "flood.pid")
        done = os.path.join(directory, "alive")
        deadline = time.time() + 8
        typed = False
        while time.time() < deadline and not os.path.exists(done):
            if not typed and time.time() > deadline - 7.5:
                os.write(run.master, b"touch alive\r")
                typed = True
            # A terminal that takes 64 KiB a tenth of a second, far less than yes writes.
            ready, _, _ = select.select([run.master], [], [], 0.1)
            if ready:
                os.read(run.master, 65536)
            time.sleep(0.1)
        if not os.path.exists(done):
            raise AssertionError("a command typed during a flood did not run")
    finally:
        if flood:
            os.kill(flood, signal.SIGKILL)
        os.kill(run.pid, signal.SIGHUP)
        run.pump(0.5)
        os.waitpid(run.pid, 0)
        os.close(run.master)


PLAIN_CASES = {
    "flood": a_flood_keeps_the_keys,
    "redirected": redirected_input_reaches_the_child,
    "dumb": a_dumb_terminal_gets_no_controls,
    "hang-up": kov_ends_when_its_terminal_hangs_up,
}


def run_case(kov, name):
    directory = tempfile.mkdtemp(prefix=f"kov-{name}-")
    shutil.copy(kov, os.path.join(directory, "kov"))
    copy = os.path.join(directory, "kov")
    window = None
    try:
        if name in TMUX_CASES:
            case, columns, rows = TMUX_CASES[name]
            window = Window(copy, directory, columns, rows)
            case(window, directory)
        elif name == "no-pty":
            # Room for kov's own descriptors, not for a pseudo-terminal's two.
            limited = script(directory, "limited", f"ulimit -n 6\nexec {copy}\n")
            window = Window(limited, directory)
            no_pseudo_terminal_for_programs(window, directory)
        elif name in OUTER_CASES:
            case, columns, rows = OUTER_CASES[name]
            window = Window("bash --norc --noprofile -i", directory, columns, rows, env=["PS1='outer$ '"])
            case(window, directory)
        else:
            PLAIN_CASES[name](copy, directory)
        return None
    except AssertionError as failure:
        return str(failure)
    finally:
        if window:
            window.close()
        shutil.rmtree(directory, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kov", required=True)
    parser.add_argument("cases", nargs="*", help=", ".join([*TMUX_CASES, *OUTER_CASES, "no-pty", *PLAIN_CASES]))
    args = parser.parse_args()
    if not shutil.which("tmux"):
        print("FAIL host terminal: tmux is not installed (make test installs it)")
        return 1
    names = args.cases or [*TMUX_CASES, *OUTER_CASES, "no-pty", *PLAIN_CASES]
    failed = 0
    for name in names:
        failure = run_case(os.path.abspath(args.kov), name)
        print(f"{'FAIL' if failure else 'PASS'} {name}" + (f"\n{failure}" if failure else ""))
        failed += failure is not None
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
