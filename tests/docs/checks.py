"""The report every check script of tests/docs ends with: one line a check, then the plain
closing line 'N passed, N failed'."""


def report(checks):
    """checks: (what, ok) pairs; prints them and returns the exit status."""
    for what, ok in checks:
        print(f"{'ok  ' if ok else 'FAIL'} {what}")
    failed = sum(1 for _, ok in checks if not ok)
    print(f"{len(checks) - failed} passed, {failed} failed")
    return 1 if failed else 0
