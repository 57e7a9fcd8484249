#!/usr/bin/env python3
"""The DOS test tools in DOSBox, on a colour and a monochrome machine.

    tests/dos/test_tools.py BUILD_DIR

Two tiny programs, assembled here byte by byte, play the part of a program under test: one
reads a key with 21h/07h and exits with it as its status, one uses DESQview's services (two
time-slice calls, a cell written into the shadow buffer, the installation check, whose AL
becomes its status).  Without DESQview only the installation check is made: DOSBox takes
many seconds over an interrupt 15h AX=1000h that nothing answers.
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import dosbox_runner  # noqa: E402

FRAME = dosbox_runner.FRAME_SIZE

READ_KEY = bytes.fromhex("b407 cd21 b44c cd21")
DESQVIEW_CHECK = bytes.fromhex("b8012b b94544 ba5153 cd21 b44c cd21")
DESQVIEW_USER = bytes.fromhex(
    "b80010 cd15 cd15"            # mov ax,1000h; int 15h; int 15h
    "b4fe cd10"                   # mov ah,0FEh; int 10h
    "26c7060000411e"              # mov word [es:0],1E41h
    "0e07"                        # push cs; pop es
    "b8012b b94544 ba5153 cd21"   # the installation check
    "b44c cd21")                  # exit with AL

BATCH = r"""@echo off
ECHO first line
ECHO marker text
C:\DUMP.COM C:\SCREEN.BIN
C:\KEYDUMP.COM C:\KEYS.BIN
C:\KEY.COM < C:\IN.TXT
IF ERRORLEVEL 66 GOTO NOKEY
IF ERRORLEVEL 65 ECHO ok>C:\KEY.OK
:NOKEY
C:\DVCHECK.COM
IF ERRORLEVEL 255 ECHO absent>C:\DV.NO
C:\DVSTUB.COM
C:\DVTEST.COM
IF ERRORLEVEL 1 GOTO NODV
ECHO ok>C:\DV.OK
:NODV
C:\DVSTUB.COM /D C:\DV.BIN
exit
"""


# The memory walker against a resident program that takes 1 KB: the state it saves compares
# equal to itself and unequal once the resident program holds memory, and its own block is
# smaller by at least that kilobyte.
WALK_BATCH = r"""@echo off
C:\MEMWALK.COM > C:\BEFORE.TXT
C:\MEMWALK.COM /S C:\STATE.BIN
C:\MEMWALK.COM /C C:\STATE.BIN > C:\SAME.TXT
IF ERRORLEVEL 1 ECHO changed>C:\SAME.ST
C:\RESIDENT.COM
C:\MEMWALK.COM /C C:\STATE.BIN > C:\OTHER.TXT
IF ERRORLEVEL 1 ECHO changed>C:\OTHER.ST
C:\MEMWALK.COM > C:\AFTER.TXT
exit
"""


def said(drive, name):
    """The batch line `IF ... ECHO word>NAME` ran: DOSBox opens NAME for the redirection even
    when the condition is false, so only a file with the word in it counts."""
    path = os.path.join(drive, name)
    return os.path.exists(path) and os.path.getsize(path) > 0


def row_text(frame, row):
    return bytes(frame[2 * (row * 80 + c)] for c in range(80)).decode("cp437").rstrip()


class ToolsTest(unittest.TestCase):
    build_dir = None

    def run_machine(self, machine):
        work = tempfile.mkdtemp(prefix=f"kov-tools-{machine}-")
        drive = os.path.join(work, "c")
        os.makedirs(drive)
        build = dosbox_runner._find_build(self.build_dir)
        for tool in ("DUMP.COM", "KEYDUMP.COM", "DVSTUB.COM"):
            with open(os.path.join(build, tool), "rb") as source, open(os.path.join(drive, tool), "wb") as copy:
                copy.write(source.read())
        files = {"KEY.COM": READ_KEY, "DVTEST.COM": DESQVIEW_USER, "DVCHECK.COM": DESQVIEW_CHECK, "IN.TXT": b"A",
                 "RUN.BAT": BATCH.replace("\n", "\r\n").encode("ascii")}
        for name, content in files.items():
            with open(os.path.join(drive, name), "wb") as handle:
                handle.write(content)
        conf = os.path.join(work, "dosbox.conf")
        with open(conf, "w") as handle:
            handle.write(dosbox_runner._config(machine))
        dosbox_runner.run_dosbox(work, drive, conf, f"tools on {machine}")

        def read(name):
            path = os.path.join(drive, name)
            self.assertTrue(os.path.exists(path), f"{machine}: {name} was not written")
            with open(path, "rb") as handle:
                return handle.read()

        return read, (lambda name: said(drive, name))

    def check_machine(self, machine, mode):
        read, exists = self.run_machine(machine)

        screen = read("SCREEN.BIN")
        self.assertEqual(len(screen), FRAME)
        rows = [row_text(screen, r) for r in range(25)]
        self.assertIn("marker text", rows)
        marker = rows.index("marker text")
        self.assertEqual(rows[marker - 1], "first line")
        self.assertEqual(screen[4000], mode)
        self.assertEqual((screen[4001], screen[4002]), (marker + 1, 0), "cursor below the marker")
        self.assertEqual(screen[2 * (marker * 80) + 1], 0x07)
        self.assertLessEqual(screen[4003], screen[4004])

        # One frame, taken before the key was read: the marker is on it; the key came through.
        keys = read("KEYS.BIN")
        self.assertEqual(len(keys), FRAME)
        self.assertIn("marker text", [row_text(keys, r) for r in range(25)])
        self.assertTrue(exists("KEY.OK"), "the key program did not get 'A'")

        # Without the stand-in DOSBox says DESQview is absent; with it, present.
        self.assertTrue(exists("DV.NO"))
        self.assertTrue(exists("DV.OK"))
        dv = read("DV.BIN")
        self.assertEqual(len(dv), FRAME + 6)
        self.assertEqual(dv[0:2], b"A\x1e", "the cell written through 10h/FEh")
        self.assertTrue(all(dv[i:i + 2] == b" \x07" for i in range(2, 4000, 2)))
        self.assertEqual(dv[4000:4005], bytes(5))
        counts = [dv[4005 + 2 * i] | dv[4006 + 2 * i] << 8 for i in range(3)]
        self.assertEqual(counts, [2, 0, 0], "15h calls: AX=1000h, 101Ah, 1025h")

    def test_memory_walker(self):
        work = tempfile.mkdtemp(prefix="kov-tools-walk-")
        drive = os.path.join(work, "c")
        os.makedirs(drive)
        build = dosbox_runner._find_build(self.build_dir)
        for tool in ("MEMWALK.COM", "RESIDENT.COM"):
            with open(os.path.join(build, tool), "rb") as source, open(os.path.join(drive, tool), "wb") as copy:
                copy.write(source.read())
        with open(os.path.join(drive, "RUN.BAT"), "wb") as handle:
            handle.write(WALK_BATCH.replace("\n", "\r\n").encode("ascii"))
        conf = os.path.join(work, "dosbox.conf")
        with open(conf, "w") as handle:
            handle.write(dosbox_runner._config("svga_s3"))
        dosbox_runner.run_dosbox(work, drive, conf, "memory walker")

        def report(name):
            with open(os.path.join(drive, name), "rb") as handle:
                lines = handle.read().decode("ascii").splitlines()
            return dict((label, int(value)) for label, _, value in (line.rpartition(": ") for line in lines))

        self.assertEqual(open(os.path.join(drive, "SAME.TXT")).read().strip(), "memory as before")
        self.assertFalse(said(drive, "SAME.ST"), "status 0 when memory is as before")
        self.assertEqual(open(os.path.join(drive, "OTHER.TXT")).read().strip(), "memory changed")
        self.assertTrue(said(drive, "OTHER.ST"), "status 1 when memory changed")
        before, after = report("BEFORE.TXT"), report("AFTER.TXT")
        self.assertEqual(sorted(before), ["EMS free pages", "EMS handles", "XMS free KB", "XMS free handles",
                                          "chain blocks", "own block"])
        self.assertLessEqual(after["own block"], before["own block"] - 1024)
        self.assertGreater(after["chain blocks"], before["chain blocks"])
        self.assertGreater(before["XMS free KB"], 0)
        self.assertGreater(before["XMS free handles"], 0)
        self.assertGreater(before["EMS free pages"], 0)
        self.assertEqual({k: after[k] for k in after if k.startswith(("XMS", "EMS"))},
                         {k: before[k] for k in before if k.startswith(("XMS", "EMS"))})

    def test_colour(self):
        self.check_machine("svga_s3", 3)

    def test_monochrome(self):
        self.check_machine("hercules", 7)


if __name__ == "__main__":
    ToolsTest.build_dir = sys.argv.pop(1) if len(sys.argv) > 1 else "build/dos"
    unittest.main()
