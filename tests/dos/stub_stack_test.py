#!/usr/bin/env python3
"""How deep the resident stub's stack goes, in DOSBox.

    tests/dos/stub_stack_test.py BUILD_DIR

The stub's stack comes filled with a mark (stub.S).  KOV runs a do-nothing program once in
each way the stub works (swapped to XMS, to EMS, to a file, not swapped, and brought back in
a block of its own after a resident program took the memory above), then PARENT.COM, which
writes the stub's memory to a file while it runs: the mark left at the bottom of the stack
says how deep the first run went on every path, before, during and after its EXEC, and the
second up to its EXEC.  Half the stack must stay untouched in DOSBox, for what real machines
put on it (disk caches and other resident programs chained into interrupt 21h, the BIOS).
"""
import concurrent.futures
import os
import re
import sys
import tempfile
import types
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import dosbox_runner  # noqa: E402

MARK = 0xA5
DO_NOTHING = bytes.fromhex("b8004c cd21")  # mov ax,4C00h; int 21h
RUN_TWICE = b"c:\\nothing.com\rc:\\parent.com c:\\stack.bin\rexit\r"

# What the stub does, and how to make it do that.
PATHS = {
    "XMS": ({}, [], b""),
    "EMS": ({"xms": "false"}, [], b""),
    "swap file": ({"xms": "false", "ems": "false"}, [("TEMP", "C:\\TMP")], b""),
    "no swap": ({}, [("KOVSWAP", "NONE")], b""),
    "new block after a resident program": ({}, [], b"c:\\resident.com\r"),
}


def symbol(map_text, name):
    match = re.search(r"^\s+0x([0-9a-f]+)\s+" + re.escape(name) + r"$", map_text, re.M)
    if not match:
        raise AssertionError(f"KOV.map lacks {name}")
    return int(match.group(1), 16)


class StubStackTest(unittest.TestCase):
    build_dir = None

    def depth(self, label, settings, env, first):
        work = tempfile.mkdtemp(prefix="kov-stub-stack-")
        scenario = types.SimpleNamespace(name=f"stub stack, {label}", keys=first + RUN_TWICE, env=env,
                                         dosbox=settings, dirs=["TMP"], files={"NOTHING.COM": DO_NOTHING})
        dosbox_runner.run(scenario, self.build_dir, work)
        with open(os.path.join(work, "c", "STACK.BIN"), "rb") as handle:
            return handle.read()

    def test_half_the_stack_stays_untouched(self):
        build = dosbox_runner._find_build(self.build_dir)
        with open(os.path.join(build, "KOV.map")) as handle:
            map_text = handle.read()
        bottom, top = symbol(map_text, "stub_stack"), symbol(map_text, "stub_stack_top")
        size = top - bottom
        self.assertEqual(size, 512)
        with concurrent.futures.ThreadPoolExecutor(len(PATHS)) as pool:
            dumps = dict(zip(PATHS, pool.map(lambda item: self.depth(item[0], *item[1]), PATHS.items())))
        for label, memory in dumps.items():
            with self.subTest(label):
                self.assertEqual(len(memory), 2048)
                self.assertIn(b"KOV-F-SWAPLOST", memory, "the dump is not KOV's resident stub")
                stack = memory[bottom:top]
                untouched = len(stack) - len(stack.lstrip(bytes([MARK])))
                used = size - untouched
                print(f"stub stack, {label}: {used} of {size} bytes touched")
                self.assertGreater(used, 0, "the stack was never used: is this the stub's memory?")
                self.assertLessEqual(used, size // 2)


if __name__ == "__main__":
    StubStackTest.build_dir = sys.argv.pop(1) if len(sys.argv) > 1 else "build/dos"
    unittest.main()
