#!/usr/bin/env python3
"""The swap file on a FAT disk image in DOSBox: after a session of programs and EXIT the
image's file system is whole (fsck.fat finds no lost clusters) and holds no swap file.

    tests/dos/swap_file_fat_test.py BUILD_DIR

DOSBox's driver for disk images loses the clusters of a file each time the file is created
again over itself, so the swap file must be made once a session and written over after.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import types
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import dosbox_runner  # noqa: E402

DO_NOTHING = bytes.fromhex("b8004c cd21")  # mov ax,4C00h; int 21h
PROGRAMS = 6


class SwapFileFatTest(unittest.TestCase):
    build_dir = None

    def test_image_whole_after_a_session(self):
        for tool in ("mkfs.fat", "fsck.fat", "mdir"):
            self.assertTrue(shutil.which(tool), f"{tool} is missing (dosfstools, mtools)")
        work = tempfile.mkdtemp(prefix="kov-swap-fat-")
        drive = os.path.join(work, "c")
        scenario = types.SimpleNamespace(
            name="swap file on a FAT image", env=[("TEMP", "A:\\")],
            dosbox={"xms": "false", "ems": "false"}, files={"NOTHING.COM": DO_NOTHING},
            before=["IMGMOUNT A C:\\FLOPPY.IMG -t floppy"],
            keys=b"c:\\nothing.com\r" * PROGRAMS + b"exit\r")
        drive, conf = dosbox_runner.prepare(scenario, self.build_dir, work)
        image = os.path.join(drive, "FLOPPY.IMG")
        subprocess.run(["mkfs.fat", "-C", image, "1440"], check=True, capture_output=True)
        dosbox_runner.run_dosbox(work, drive, conf, scenario.name)
        with open(os.path.join(drive, "STATUS.TXT")) as handle:
            self.assertEqual(handle.read().strip(), "S0")
        with open(os.path.join(drive, "SCREEN.BIN"), "rb") as handle:
            screen = handle.read()[:4000:2]
        self.assertNotIn(b"NOSWAP", screen, "KOV did not swap to the image at all")
        self.assertEqual(screen.count(b"KOV$c:\\nothing.com"), PROGRAMS)
        check = subprocess.run(["fsck.fat", "-n", image], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        listing = subprocess.run(["mdir", "-b", "-i", image, "::"], capture_output=True, text=True)
        self.assertEqual(listing.stdout.strip(), "", "a swap file was left on the disk")


if __name__ == "__main__":
    SwapFileFatTest.build_dir = sys.argv.pop(1) if len(sys.argv) > 1 else "build/dos"
    unittest.main()
