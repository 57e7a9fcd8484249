"""kov on a pseudo-terminal against the shells it is measured by, each pair side by side in one run.

    python3 bench/host_bench.py KOV [command-files|start-up|external ...]

command-files  20,000 lines of DEFINE SYMBOL and SAY in KOVSETUP.DAT, then EXIT, against bash
               running the same assignments and echoes; lines per second (goal: kov 2x bash).
start-up       kov until "KOV$" is on the terminal, against `dash -c :` to its end (goal: not
               slower).
external       1,000 runs of `true` typed into a command file, against the same 1,000 starts of
               the command processor made directly (goal: at most 1.10x).
relay          `seq 1 200000` and `cat` of a 20 MB file typed at kov, prompt to prompt, against
               the same program writing to a pseudo-terminal of its own (goal: at most 1.2x).
typed          `true` typed at kov 1,000 times, each once the prompt is back, against `/bin/true`
               typed at `dash -i` (goal: at most 1.05x).
memory         kov's resident size at its first prompt and after its first external command
               (goal: at most 200 KiB more).
soak           5,000 typed external commands in one session: kov's open descriptors and
               resident size every 1,000.

Every program writes to a pseudo-terminal whose output is read as fast as it comes, so neither
side is held up by a terminal that draws.  Each measurement is the median of a few rounds, the
two sides of a pair taking turns.
"""
import os
import pty
import select
import shutil
import signal
import statistics
import sys
import tempfile
import time

COMMAND_FILE_LINES = 20_000
# Symbols are redefined in turn: 10,000 distinct ones would not fit the 640 KiB heap, as they
# would not on DOS.
SYMBOL_NAMES = 500
EXTERNAL_RUNS = 1_000
TIMEOUT_SECONDS = 300


class PtyRun:
    """One program on a fresh pseudo-terminal; output is drained and kept for checks."""

    def __init__(self, argv, env=None, cwd=None):
        self.start = time.perf_counter()
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                if cwd:
                    os.chdir(cwd)
                os.execve(argv[0], argv, env if env is not None else os.environ)
            finally:
                os._exit(127)
        self.output = bytearray()
        self.status = None

    def _read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.master, 65536)
        except OSError:  # EIO: the child's side of the terminal is closed
            return False
        if not data:
            return False
        self.output += data
        return True

    def until(self, text):
        """Seconds from the start until text has appeared in the output."""
        deadline = self.start + TIMEOUT_SECONDS
        searched = 0
        while time.perf_counter() < deadline:
            at = self.output.find(text, max(0, searched - len(text)))
            if at >= 0:
                return time.perf_counter() - self.start
            searched = len(self.output)
            if not self._read(0.5):
                break
        raise RuntimeError(f"{text!r} never appeared; output ends {bytes(self.output[-200:])!r}")

    def wait(self):
        """Seconds from the start until the program has ended and its output is drained."""
        deadline = self.start + TIMEOUT_SECONDS
        while time.perf_counter() < deadline and self._read(0.5):
            pass
        _, self.status = os.waitpid(self.pid, 0)
        elapsed = time.perf_counter() - self.start
        os.close(self.master)
        return elapsed

    def kill(self):
        os.kill(self.pid, signal.SIGKILL)
        self.wait()


def kov_environment(home):
    # A PATH of its own, so the figures do not depend on the PATH of whoever runs them.
    env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "TERM": "xterm", "COMSPEC": "/bin/sh", "HOME": home}
    return env


def median_pair(rounds, first, second):
    a, b = [], []
    for _ in range(rounds):
        a.append(first())
        b.append(second())
    return statistics.median(a), statistics.median(b)


def command_files(kov, work):
    kov_dir = os.path.join(work, "kov")
    os.makedirs(kov_dir, exist_ok=True)
    half = COMMAND_FILE_LINES // 2
    with open(os.path.join(kov_dir, "kovsetup.dat"), "w") as f:
        for i in range(half):
            f.write(f"DEFINE SYMBOL S{i % SYMBOL_NAMES} VALUE{i}\nSAY line {i} of the command file\n")
        f.write("EXIT\n")
    script = os.path.join(work, "lines.sh")
    with open(script, "w") as f:
        for i in range(half):
            f.write(f"S{i % SYMBOL_NAMES}=\"VALUE{i}\"\necho line {i} of the command file\n")
    env = kov_environment(work)
    bash = shutil.which("bash")

    def run_kov():
        run = PtyRun([kov], env, kov_dir)
        elapsed = run.wait()
        if run.status != 0 or b"line %d of the command file" % (half - 1) not in run.output:
            raise RuntimeError("kov did not run the whole command file")
        return elapsed

    def run_bash():
        return PtyRun([bash, script], env, work).wait()

    kov_time, bash_time = median_pair(3, run_kov, run_bash)
    kov_rate, bash_rate = COMMAND_FILE_LINES / kov_time, COMMAND_FILE_LINES / bash_time
    print(f"command files: kov {kov_rate:,.0f} lines/s ({kov_time:.3f} s), bash {bash_rate:,.0f} lines/s "
          f"({bash_time:.3f} s); kov/bash {kov_rate / bash_rate:.2f}x (goal: at least 2x)")


def start_up(kov, work):
    kov_dir = os.path.join(work, "start")
    os.makedirs(kov_dir, exist_ok=True)
    env = kov_environment(work)
    dash = shutil.which("dash")

    def run_kov():
        run = PtyRun([kov], env, kov_dir)
        elapsed = run.until(b"KOV$")
        run.kill()
        return elapsed

    def run_dash():
        return PtyRun([dash, "-c", ":"], env, kov_dir).wait()

    kov_time, dash_time = median_pair(21, run_kov, run_dash)
    print(f"start-up: kov to its first prompt {kov_time * 1000:.2f} ms, dash -c : {dash_time * 1000:.2f} ms; "
          f"kov/dash {kov_time / dash_time:.2f}x (goal: at most 1x)")


def external(kov, work):
    kov_dir = os.path.join(work, "external")
    os.makedirs(kov_dir, exist_ok=True)
    with open(os.path.join(kov_dir, "kovsetup.dat"), "w") as f:
        f.write("true\n" * EXTERNAL_RUNS + "EXIT\n")
    env = kov_environment(work)
    # What kov hands the command processor: the word found in PATH, spelled as it is there.
    same = ["/bin/sh", "-c", "true"]

    def run_kov():
        return PtyRun([kov], env, kov_dir).wait()

    def run_direct():
        run = PtyRun([sys.executable, "-c",
                      "import os,sys,time\n"
                      f"argv={same!r}\n"
                      f"for _ in range({EXTERNAL_RUNS}):\n"
                      "    os.waitpid(os.posix_spawn(argv[0], argv, os.environ), 0)\n"], env, kov_dir)
        return run.wait()

    def empty_python():
        return PtyRun([sys.executable, "-c", "pass"], env, kov_dir).wait()

    kov_time, direct_time = median_pair(3, run_kov, run_direct)
    python_start = statistics.median(empty_python() for _ in range(5))
    direct_time -= python_start
    print(f"external commands: {EXTERNAL_RUNS} through kov {kov_time:.3f} s ({kov_time / EXTERNAL_RUNS * 1e3:.2f} ms each), "
          f"the same {' '.join(same)} started directly {direct_time:.3f} s ({direct_time / EXTERNAL_RUNS * 1e3:.2f} ms each); "
          f"kov/direct {kov_time / direct_time:.2f}x (goal: at most 1.10x)")


RELAY_LINES = 200_000
RELAY_FILE_BYTES = 20 << 20
TYPED_RUNS = 1_000
SOAK_RUNS = 5_000


class Typist(PtyRun):
    """An interactive program typed at: each command is written once the prompt is back."""

    def __init__(self, argv, env, cwd, prompt):
        super().__init__(argv, env, cwd)
        self.prompt = prompt
        self.wait_prompt()

    def wait_prompt(self):
        """Reads until the prompt appears in what came since the last one."""
        deadline = time.perf_counter() + TIMEOUT_SECONDS
        searched = 0
        while True:
            at = self.output.find(self.prompt, max(0, searched - len(self.prompt)))
            if at >= 0:
                # Only what follows the prompt is kept: the output of a flood is not searched again.
                del self.output[:at + len(self.prompt)]
                return
            searched = len(self.output)
            if time.perf_counter() > deadline or not self._read(0.5):
                raise RuntimeError(f"no prompt; output ends {bytes(self.output[-200:])!r}")

    def command(self, line):
        """Seconds from typing the line to the next prompt."""
        start = time.perf_counter()
        os.write(self.master, line)
        self.wait_prompt()
        return time.perf_counter() - start


def kov_typist(kov, work, env=None):
    return Typist([kov], env or kov_environment(work), work, b"KOV$")


def relay(kov, work):
    data = os.path.join(work, "relay.txt")
    with open(data, "w") as f:
        line = "a line of text that cat copies to the terminal, some seventy characters\n"
        f.write(line * (RELAY_FILE_BYTES // len(line)))
    env = kov_environment(work)
    for label, argv in ((f"seq 1 {RELAY_LINES}", ["/usr/bin/seq", "1", str(RELAY_LINES)]),
                        ("cat of 20 MB", ["/bin/cat", data])):
        typed = " ".join(argv).encode() + b"\r"
        session = kov_typist(kov, work)

        def through_kov():
            return session.command(typed)

        def direct():
            return PtyRun(argv, env, work).wait()

        kov_time, direct_time = median_pair(5, through_kov, direct)
        session.kill()
        print(f"relay, {label}: through kov {kov_time:.3f} s, the program on a pseudo-terminal {direct_time:.3f} s; "
              f"kov/direct {kov_time / direct_time:.2f}x (goal: at most 1.2x)")


def typed(kov, work):
    env = kov_environment(work)
    kov_session = kov_typist(kov, work)
    dash_session = Typist([shutil.which("dash"), "-i"], dict(env, PS1="DASH> "), work, b"DASH> ")
    kov_times, dash_times = [], []
    for _ in range(TYPED_RUNS):
        kov_times.append(kov_session.command(b"true\r"))
        dash_times.append(dash_session.command(b"/bin/true\n"))
    kov_session.kill()
    dash_session.kill()
    kov_each, dash_each = statistics.median(kov_times), statistics.median(dash_times)
    # What kov cannot do without: its command processor started and waited for, here from
    # this script with nothing typed or shown.
    processor = ["/bin/sh", "-c", "true"]
    starts = []
    for _ in range(TYPED_RUNS):
        began = time.perf_counter()
        os.waitpid(os.posix_spawn(processor[0], processor, env), 0)
        starts.append(time.perf_counter() - began)
    start_each = statistics.median(starts)
    print(f"typed external commands: kov `true` {kov_each * 1e6:,.0f} us each, dash -i `/bin/true` "
          f"{dash_each * 1e6:,.0f} us each (medians of {TYPED_RUNS}); kov/dash {kov_each / dash_each:.2f}x "
          f"(goal: at most 1.05x); `sh -c true` alone {start_each * 1e6:,.0f} us, kov/that {kov_each / start_each:.2f}x")


def kov_process(session):
    """The pid that is kov now: after its first command kov goes on in a child of its own."""
    pid = session.pid
    children = open(f"/proc/{pid}/task/{pid}/children").read().split()
    return int(children[0]) if children else pid


def kibibytes(pid, field, name="status"):
    with open(f"/proc/{pid}/{name}") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def memory(kov, work):
    session = kov_typist(kov, work)
    idle = kibibytes(session.pid, "VmRSS")
    idle_pss = kibibytes(session.pid, "Pss", "smaps_rollup")
    session.command(b"true\r")
    pid = kov_process(session)
    after = kibibytes(pid, "VmRSS")
    # The process left behind shares its pages with kov: the two proportional sizes add up to
    # what both hold.
    both_pss = kibibytes(pid, "Pss", "smaps_rollup") + (kibibytes(session.pid, "Pss", "smaps_rollup") if pid != session.pid else 0)
    behind = kibibytes(session.pid, "VmRSS") if pid != session.pid else 0
    session.kill()
    print(f"memory: kov resident {idle} KiB idle, {after} KiB after its first external command, "
          f"+{after - idle} KiB (goal: at most +200 KiB); proportional size of kov and the process left behind "
          f"{idle_pss} KiB idle, {both_pss} KiB after, +{both_pss - idle_pss} KiB; the process left behind "
          f"{behind} KiB resident (goal: a few dozen KiB)")


def soak(kov, work):
    session = kov_typist(kov, work)
    session.command(b"true\r")
    pid = kov_process(session)
    samples = []
    start = time.perf_counter()
    for run in range(1, SOAK_RUNS + 1):
        session.command(b"true\r")
        if run % 1000 == 0 or run == 1:
            samples.append((run, len(os.listdir(f"/proc/{pid}/fd")), kibibytes(pid, "VmRSS")))
    elapsed = time.perf_counter() - start
    session.kill()
    table = ", ".join(f"{run}: {fds} fds {rss} KiB" for run, fds, rss in samples)
    grew = samples[-1][1] != samples[0][1]
    print(f"soak: {SOAK_RUNS} typed external commands in one session, {elapsed:.1f} s; {table}; "
          f"descriptors {'GREW' if grew else 'steady'}, resident {samples[0][2]}..{max(s[2] for s in samples)} KiB")


BENCHES = {"command-files": command_files, "start-up": start_up, "external": external, "relay": relay,
           "typed": typed, "memory": memory, "soak": soak}


def main():
    kov = os.path.abspath(sys.argv[1])
    chosen = sys.argv[2:] or list(BENCHES)
    with tempfile.TemporaryDirectory(prefix="kov-bench-") as work:
        for name in chosen:
            BENCHES[name](kov, work)
            sys.stdout.flush()


if __name__ == "__main__":
    main()
