#!/usr/bin/env python3
"""Checks what matters for KOV.COM: its size, its worst stack depth, and that the processor
check it starts with runs on an 8086.

The size comes from the .COM file (the tiny model allows 65278 bytes; the goal is 40 KB) and
from the link map (what the image, data and stack take, and the resident stub that stays in
memory with the PSP while a program runs: at most 2 KB).  The stack depth comes
from the call graph g++ writes with -fcallgraph-info=su: the deepest chain of frames from
dos_start, where calls through pointers and the assembly routines count as leaves.  The code
from _start (where the jump at 100h over the resident stub lands) to kov_processor_checked is
disassembled as 8086 code: every instruction must be one an 8086 has, without the operand- or
address-size prefixes of a 386.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

COM_LIMIT = 0xFF00 - 2
SIZE_GOAL = 40 * 1024
STUB_LIMIT = 2048


def parse_ci(directory):
    """Nodes (name -> frame bytes) and edges (name -> callees) of every .ci file."""
    frames, calls = {}, {}
    node = re.compile(r'node:\s*\{\s*title:\s*"([^"]+)"\s*label:\s*"([^"]*)"')
    edge = re.compile(r'edge:\s*\{\s*sourcename:\s*"([^"]+)"\s*targetname:\s*"([^"]+)"')
    for root, _, files in os.walk(directory):
        for name in files:
            if not name.endswith(".ci"):
                continue
            with open(os.path.join(root, name), errors="replace") as handle:
                text = handle.read()
            for match in node.finditer(text):
                title, label = match.groups()
                size = re.search(r"\\n(\d+) bytes \(", label)
                frames[title] = max(frames.get(title, 0), int(size.group(1)) if size else 0)
            for match in edge.finditer(text):
                calls.setdefault(match.group(1), set()).add(match.group(2))
    return frames, calls


def worst_depth(frames, calls, root):
    """Deepest stack from root: (bytes, chain, recursive functions met)."""
    called = set()
    for callees in calls.values():
        called |= callees
    indirect = "__indirect_call"
    calls = dict(calls)
    calls[indirect] = {name for name in frames if name not in called and name not in (root, indirect)}
    best, recursive = {}, set()
    on_path = set()

    # A result is kept only when no call in it went back to a function still on the path: a
    # result cut short by such a call depends on the path it was reached by.
    def visit(name):
        if name in best:
            return best[name] + (False,)
        if name in on_path:
            recursive.add(name)
            return (0, [], True)
        on_path.add(name)
        deepest, cut = (0, []), False
        for callee in sorted(calls.get(name, ())):
            depth = visit(callee)
            cut |= depth[2]
            if depth[0] > deepest[0]:
                deepest = depth[:2]
        on_path.discard(name)
        own = 0 if name == indirect else frames.get(name, 0) + 4
        result = (own + deepest[0], [name] + deepest[1])
        if not cut:
            best[name] = result
        return result + (cut,)

    sys.setrecursionlimit(100000)
    return visit(root)[:2] + (recursive,)


def map_symbol(map_text, symbol):
    match = re.search(r"^\s+0x([0-9a-f]+)\s+" + re.escape(symbol) + r"\b", map_text, re.M)
    return int(match.group(1), 16) if match else None


# What the processor check may use: 8086 instructions on 16-bit registers.
PROCESSOR_CHECK_MNEMONICS = {"cld", "pushf", "popf", "push", "pop", "mov", "and", "or", "test",
                             "cmp", "je", "jz", "jne", "jnz", "jmp", "nop"}
REGISTERS_8086 = {"ax", "bx", "cx", "dx", "si", "di", "bp", "sp", "cs", "ds", "es", "ss",
                  "al", "ah", "bl", "bh", "cl", "ch", "dl", "dh"}


def processor_check_problems(com, start, end):
    """Instructions from offset start to end (from the map, 100h-based) that an 8086 lacks;
    and the first instruction at 100h, which jumps over the resident stub to start."""
    with open(com, "rb") as handle:
        image = handle.read()
    problems = []
    if image[0] != 0xE9 or 0x103 + int.from_bytes(image[1:3], "little") & 0xFFFF != start:
        problems.append("100h: not a near jump to _start")
    code = image[start - 0x100:end - 0x100]
    with tempfile.NamedTemporaryFile(suffix=".bin") as part:
        part.write(code)
        part.flush()
        listing = subprocess.run(["objdump", "-D", "-b", "binary", "-m", "i8086", f"--adjust-vma={start:#x}",
                                  part.name], capture_output=True, check=True).stdout
    for line in listing.decode("ascii", "replace").splitlines():
        match = re.match(r"\s+([0-9a-f]+):\t[0-9a-f ]+\t(\S+)\s*(.*)$", line)
        if not match:
            continue
        address, mnemonic, operands = match.groups()
        registers = set(re.findall(r"%(\w+)", operands))
        if mnemonic not in PROCESSOR_CHECK_MNEMONICS or not registers <= REGISTERS_8086:
            problems.append(f"{address}: {mnemonic} {operands}".rstrip())
    if not problems and "pushf" not in listing.decode("ascii", "replace"):
        problems.append("no processor check found before kov_processor_checked")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--com", required=True)
    parser.add_argument("--map", required=True)
    parser.add_argument("--objects", required=True)
    parser.add_argument("--stack", type=int, required=True)
    parser.add_argument("--remove-on-failure", nargs="*", default=[],
                        help="files to delete when a check fails, so that the next build links again")
    args = parser.parse_args()

    failures = []
    size = os.path.getsize(args.com)
    print(f"KOV.COM: {size} bytes ({size / 1024:.1f} KB; goal {SIZE_GOAL // 1024} KB, limit {COM_LIMIT})")
    if size > COM_LIMIT:
        failures.append("KOV.COM is larger than a .COM can be")
    if size > SIZE_GOAL:
        print("warning: KOV.COM is over its 40 KB size goal")

    with open(args.map) as handle:
        map_text = handle.read()
    bss_start, stack_top = map_symbol(map_text, "__bss_start"), map_symbol(map_text, "__stack_top")
    if bss_start is None or stack_top is None:
        failures.append("link map lacks __bss_start or __stack_top")
    else:
        print(f"in memory before the heap: {stack_top} bytes with the PSP (image {size}, zeroed data "
              f"{stack_top - bss_start - args.stack}, stack {args.stack}); the heap starts at {stack_top:#06x}")

    checked, start = map_symbol(map_text, "kov_processor_checked"), map_symbol(map_text, "_start")
    if checked is None or start is None:
        failures.append("link map lacks _start or kov_processor_checked, the processor check's ends")
    else:
        problems = processor_check_problems(args.com, start, checked)
        print(f"processor check: {checked - start} bytes of 8086 code before the first 386 instruction")
        failures += [f"processor check: {problem} is not 8086 code" for problem in problems]

    stub_end = map_symbol(map_text, "__stub_end")
    if stub_end is None:
        failures.append("link map lacks __stub_end")
    else:
        print(f"resident while a program runs: {stub_end} bytes with the PSP (limit {STUB_LIMIT})")
        if stub_end > STUB_LIMIT:
            failures.append(f"the resident stub takes {stub_end} bytes with the PSP, over {STUB_LIMIT}")

    frames, calls = parse_ci(args.objects)
    if "dos_start" not in frames:
        failures.append("no call graph for dos_start (built without -fcallgraph-info?)")
    else:
        depth, chain, recursive = worst_depth(frames, calls, "dos_start")
        # An interrupt on our stack (a BIOS or DOS handler, a resident program) takes some too.
        reserve = 256
        print(f"worst stack depth: {depth} bytes + {reserve} for interrupts, of {args.stack}")
        print("  deepest chain: " + " > ".join(chain[:12]) + (" ..." if len(chain) > 12 else ""))
        if recursive:
            print("  cycles, each counted once: " + ", ".join(sorted(recursive)))
        if depth + reserve > args.stack:
            failures.append(f"stack of {args.stack} bytes is too small for {depth} + {reserve}")

    for failure in failures:
        print("error: " + failure)
    if failures:
        for path in args.remove_on_failure:
            if os.path.exists(path):
                os.remove(path)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
