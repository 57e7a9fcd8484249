#!/usr/bin/env python3
"""Runs scenario files on one build and reports each.

    run_scenarios.py --build host|dos|freedos --build-dir DIR [-j N] [--keep DIR] FILE_OR_DIRECTORY...

"freedos" runs the DOS build on FreeDOS in QEMU, the scenarios that say "freedos:".

A directory stands for its *.scn files.  Prints a line per scenario, the failed checks and the
screen of each failed scenario, and ends with "N passed, N failed" (", N skipped" when some
scenario is not for this build or needs what this build lacks).  Exit status 1 on any failure.
"""
import argparse
import concurrent.futures
import glob
import os
import shutil
import sys
import tempfile
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import scenario as scenarios  # noqa: E402


def runner_for(build):
    if build == "host":
        import host_runner
        return host_runner
    if build == "freedos":
        import freedos_runner
        return freedos_runner
    import dosbox_runner
    return dosbox_runner


def dos_ready(build_dir, build="dos"):
    """Why the DOS build cannot run here, or None."""
    if not any(os.path.isfile(os.path.join(d, "KOV.COM")) for d in (build_dir, os.path.join(build_dir, "dos"))):
        return f"KOV.COM not found in {build_dir}: build the DOS program first"
    for program in ("qemu-system-i386", "mcopy", "mformat", "mkfs.fat") if build == "freedos" else ("dosbox",):
        if not shutil.which(program):
            return f"{program} is not installed"
    return None


def run_one(path, build, build_dir, keep):
    """(outcome, report lines) for one scenario file; outcome passed, failed or skipped."""
    try:
        scenario = scenarios.parse(path)
    except (scenarios.ScenarioError, OSError, ValueError) as error:
        return "failed", path, [f"    {error}"]
    if build not in scenarios.lanes(scenario):
        return "skipped", scenario.name, ["    not for this build"]
    if build == "freedos" and (scenario.machine != "svga_s3" or scenario.readonly):
        return "skipped", scenario.name, ["    needs a machine or drive the FreeDOS lane has not"]
    if build == "host" and scenario.desqview:
        return "skipped", scenario.name, ["    needs DESQview, which the host has not"]
    if keep:
        os.makedirs(keep, exist_ok=True)
        base = os.path.splitext(os.path.basename(path))[0]
        work_dir = tempfile.mkdtemp(prefix=base + "-", dir=keep)
    else:
        work_dir = tempfile.mkdtemp(prefix="kov-e2e-")
    try:
        result = runner_for(build).run(scenario, build_dir, work_dir)
    except Exception as error:  # a run that could not be made is a failure, with its reason
        detail = "".join(traceback.format_exception_only(type(error), error)).rstrip()
        return "failed", scenario.name, ["    " + line for line in detail.split("\n")]
    finally:
        if not keep:
            shutil.rmtree(work_dir, ignore_errors=True)
    failures = scenarios.evaluate(scenario, result, build)
    if result.get("error"):
        failures.insert(0, result["error"])
    if not failures:
        return "passed", scenario.name, []
    lines = ["    " + line for failure in failures for line in failure.split("\n")]
    lines.append("    final screen:")
    lines += ["      " + line for line in scenarios.render(scenarios.final_screen(result)).split("\n")]
    shape = scenarios.geometry(result)
    if shape:
        lines.append("      %dx%d, page %d" % shape)
    return "failed", scenario.name, lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", choices=("host", "dos", "freedos"), required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--keep", help="keep each run's directory under this one")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()

    files = []
    for path in args.paths:
        files += sorted(glob.glob(os.path.join(path, "*.scn"))) if os.path.isdir(path) else [path]
    if not files:
        print("no scenario files")
        print("0 passed, 1 failed")
        return 1
    if args.build in ("dos", "freedos"):
        reason = dos_ready(args.build_dir, args.build)
        if reason:
            for path in files:
                print(f"FAIL {path}\n    {reason}")
            print(f"0 passed, {len(files)} failed")
            return 1

    counts = {"passed": 0, "failed": 0, "skipped": 0}
    labels = {"passed": "PASS", "failed": "FAIL", "skipped": "SKIP"}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        jobs = [pool.submit(run_one, path, args.build, args.build_dir, args.keep) for path in files]
        for path, job in zip(files, jobs):
            outcome, name, lines = job.result()
            counts[outcome] += 1
            print(f"{labels[outcome]} {name} ({os.path.basename(path)})")
            if outcome == "failed":
                print("\n".join(lines))
            sys.stdout.flush()
    summary = f"{counts['passed']} passed, {counts['failed']} failed"
    if counts["skipped"]:
        summary += f", {counts['skipped']} skipped"
    print(summary)
    return 1 if counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
