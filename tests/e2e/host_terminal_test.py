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
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from host_resize_test import Window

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


TMUX_CASES = {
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
    run = Pty([kov], environment(TERM="dumb"), directory)
    run.pump(0.5)
    for keys in (b"echo hi\r", b"recall\r", b"\x1b", b"exit\r"):
        os.write(run.master, keys)
        run.pump(0.3)
    _, status = os.waitpid(run.pid, 0)
    os.close(run.master)
    if b"hi" not in run.output or b"KOV-I-Alldone" not in run.output:
        raise AssertionError(f"kov did not run: {run.output!r}")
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


PLAIN_CASES = {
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
    parser.add_argument("cases", nargs="*", help=", ".join([*TMUX_CASES, *PLAIN_CASES]))
    args = parser.parse_args()
    if not shutil.which("tmux"):
        print("FAIL host terminal: tmux is not installed (make test installs it)")
        return 1
    names = args.cases or [*TMUX_CASES, *PLAIN_CASES]
    failed = 0
    for name in names:
        failure = run_case(os.path.abspath(args.kov), name)
        print(f"{'FAIL' if failure else 'PASS'} {name}" + (f"\n{failure}" if failure else ""))
        failed += failure is not None
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
