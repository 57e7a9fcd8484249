#!/usr/bin/env python3
"""KOV.COM's processor check, run on models of the processors DOSBox cannot be.

    tests/dos/processor_check_test.py BUILD_DIR

The bytes from the entry (a jump over the resident stub) to kov_processor_checked (from the
link map) are executed by a small interpreter of the 8086 instructions the check may use, on
three models of the FLAGS
register: an 8086 or 80186 (bits 12 to 15 always read as 1), a 286 in real mode (always 0)
and a 386 (bit 15 always 0, bits 12 to 14 kept).  A 386 must reach kov_processor_checked
with the stack as it was and the flags put back; the others must jump to code that writes
"KOV needs an 80386 or later" through DOS and ends with status 1.  An instruction the
interpreter does not know fails the test: the check is to stay this small.
"""
import os
import re
import sys
import unittest

ORIGIN = 0x100
START_FLAGS = 0x0202  # interrupts on, the reserved bit 1


def flags_as_read(model, value):
    value &= 0xFFFF
    if model == "8086":
        return value | 0xF000
    if model == "286":
        return value & 0x0FFF
    return value & 0x7FFF


def run(code, end, model):
    """(address where the check leaves its own code, registers, stack, flags)."""
    ip, ax, cx = ORIGIN, 0, 0
    flags = flags_as_read(model, START_FLAGS)
    stack = []
    zero = False

    def word(at):
        return code[at - ORIGIN] | code[at - ORIGIN + 1] << 8

    for _ in range(200):
        if not ORIGIN <= ip < end:
            return ip, ax, stack, flags
        op = code[ip - ORIGIN]
        if op == 0xFC:                      # cld
            ip += 1
        elif op == 0x9C:                    # pushf
            stack.append(flags)
            ip += 1
        elif op == 0x9D:                    # popf
            flags = flags_as_read(model, stack.pop())
            ip += 1
        elif op == 0x50:                    # push ax
            stack.append(ax)
            ip += 1
        elif op == 0x58:                    # pop ax
            ax = stack.pop()
            ip += 1
        elif op == 0x89 and code[ip - ORIGIN + 1] in (0xC1, 0xC8):  # mov cx,ax / mov ax,cx
            if code[ip - ORIGIN + 1] == 0xC1:
                cx = ax
            else:
                ax = cx
            ip += 2
        elif op in (0x25, 0x0D, 0x3D, 0xA9):  # and, or, cmp, test ax with a word
            operand = word(ip + 1)
            if op == 0x25:
                ax &= operand
                zero = ax == 0
            elif op == 0x0D:
                ax |= operand
                zero = ax == 0
            elif op == 0x3D:
                zero = ax == operand
            else:
                zero = (ax & operand) == 0
            ip += 3
        elif op == 0xE9:                    # jmp near: the entry's jump over the resident stub
            displacement = word(ip + 1)
            displacement -= 65536 if displacement > 32767 else 0
            ip += 3 + displacement
        elif op in (0x74, 0x75, 0xEB):      # je, jne, jmp short
            displacement = code[ip - ORIGIN + 1]
            displacement -= 256 if displacement > 127 else 0
            taken = op == 0xEB or (op == 0x74) == zero
            ip += 2 + (displacement if taken else 0)
        else:
            raise AssertionError(f"{model}: byte {op:02X}h at {ip:04X}h is no instruction the check may use")
    raise AssertionError(f"{model}: the check does not end")


def dos_exit_text(code, at):
    """The text that MOV AH,9 / MOV DX,text / INT 21h / MOV AX,4C01h / INT 21h at `at` writes."""
    part = code[at - ORIGIN:at - ORIGIN + 12]
    if part[0:2] != b"\xb4\x09" or part[2] != 0xBA or part[5:7] != b"\xcd\x21" or part[7:12] != b"\xb8\x01\x4c\xcd\x21":
        return None
    text_at = part[3] | part[4] << 8
    text = code[text_at - ORIGIN:]
    return text[:text.index(b"$")].decode("ascii")


class ProcessorCheck(unittest.TestCase):
    build_dir = None

    def load(self, name, map_name):
        with open(os.path.join(self.build_dir, name), "rb") as handle:
            code = handle.read()
        with open(os.path.join(self.build_dir, map_name)) as handle:
            match = re.search(r"^\s+0x([0-9a-f]+)\s+kov_processor_checked\b", handle.read(), re.M)
        self.assertIsNotNone(match, "the link map has no kov_processor_checked")
        return code, int(match.group(1), 16)

    def test_models(self):
        code, end = self.load("KOV.COM", "KOV.map")
        for model in ("8086", "286", "386"):
            with self.subTest(model=model):
                leaves_at, _, stack, flags = run(code, end, model)
                if model == "386":
                    self.assertEqual(leaves_at, end)
                    self.assertEqual(stack, [])
                    self.assertEqual(flags, flags_as_read(model, START_FLAGS))
                else:
                    self.assertNotEqual(leaves_at, end)
                    self.assertEqual(dos_exit_text(code, leaves_at), "KOV needs an 80386 or later\r\n")


if __name__ == "__main__":
    ProcessorCheck.build_dir = sys.argv.pop(1)
    unittest.main()
