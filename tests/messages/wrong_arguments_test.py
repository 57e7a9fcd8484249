#!/usr/bin/env python3
"""A message given arguments its format does not take is a compile error.

Each case is one call in a small file that includes core/messages.h, compiled (syntax only)
with the compiler and flags given after "--": the calls that fit must compile, the others
must fail with the static check's own words, not with some other error.

Usage: wrong_arguments_test.py ROOT -- COMPILER [FLAGS...]
"""
import os
import subprocess
import sys
import tempfile

REFUSAL = "these arguments do not fit the message's format"

# (the call, whether it fits)
CASES = [
    ('report<Msg::HEAPLFT>(1ul, 2ul)', True),
    ('report<Msg::TIM>("Tue", "Dec", 22, 2026, 9, 5)', True),
    ('report<Msg::ENVFULL>(name)', True),
    ('report<Msg::CNF>()', True),
    ('write_message<Msg::VNF>(name)', True),
    ('format_message<Msg::Alldone>(area, sizeof area, "V", "Tue", "Dec", 22, 2026, 9, 5)', True),
    ('report<Msg::ENVFULL>(42)', False),                   # a number for %s
    ('report<Msg::HEAPLFT>(1u, 2u)', False),               # unsigned for %lu, one size on DOS
    ('report<Msg::HEAPLFT>(1l, 2l)', False),               # signed for %lu
    ('report<Msg::TIM>("Tue", "Dec", 22, 2026, 9, "5")', False),  # a text for %02d
    ('report<Msg::VERIFY>("DIR")', False),                 # one argument short
    ('report<Msg::CNF>("extra")', False),                  # one argument too many
    ('write_message<Msg::VNF>(7L)', False),
    ('format_message<Msg::Alldone>(area, sizeof area, "V", "Tue", 22, 2026, 9, 5)', False),
    ('report<HostMsg::STOPPED>(1, name)', True),
    ('report<HostMsg::STOPPED>(name, 1)', False),          # the host's own list is checked too
]

SOURCE = """#include "core/messages.h"
void planted(char* name) {{
    char area[80];
    (void)area;
    (void)name;
    {call};
}}
"""


def main():
    root = sys.argv[1]
    compiler = sys.argv[sys.argv.index("--") + 1:]
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for call, fits in CASES:
            path = os.path.join(scratch, "planted.cpp")
            with open(path, "w") as handle:
                handle.write(SOURCE.format(call=call))
            result = subprocess.run(compiler + ["-I", root, "-fsyntax-only", path],
                                    capture_output=True, text=True)
            refused = result.returncode != 0
            if fits and refused:
                print(f"FAIL {call}: should compile, but:\n{result.stderr}")
                failures += 1
            elif not fits and (not refused or REFUSAL not in result.stderr):
                print(f"FAIL {call}: should be refused by the static check, got exit "
                      f"{result.returncode}:\n{result.stderr}")
                failures += 1
            else:
                verdict = "refused" if refused else "compiles"
                print(f"ok   {verdict:8} {call}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
