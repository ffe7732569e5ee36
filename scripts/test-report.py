#!/usr/bin/env python3
"""Prints the failed and the slowest tests of a test run from GoogleTest's
JSON reports: a shard's own output is long, and a run's log may keep only
its ends, so the names and first failure lines are repeated here.

    scripts/test-report.py DIR [N]

DIR holds one report per test shard (GTEST_OUTPUT=json:...); N (the number
of slowest tests) defaults to 10.
"""
import json
import pathlib
import sys


def seconds(text):
    return float(text.rstrip("s") or 0)


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder = pathlib.Path(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    timings = []
    failed = []
    for report in sorted(folder.glob("*.json")):
        try:
            data = json.loads(report.read_text())
        except (OSError, ValueError) as error:
            print(f"{report}: unreadable report ({error})", file=sys.stderr)
            continue
        program = report.name.split(".")[0]
        for suite in data.get("testsuites", []):
            for test in suite.get("testsuite", []):
                name = f"{program} {suite['name']}.{test['name']}"
                timings.append((seconds(test.get("time", "0s")), name))
                for failure in test.get("failures", [])[:1]:
                    message = failure.get("failure", "").strip().splitlines()
                    failed.append((name, " / ".join(message[:3])))
    if not timings:
        print(f"no test reports in {folder}")
        return 0
    if failed:
        print(f"failed {len(failed)} tests:")
        for name, message in failed:
            print(f"  {name}")
            print(f"      {message}")
    timings.sort(reverse=True)
    total = sum(t for t, _ in timings)
    print(f"slowest {min(count, len(timings))} of {len(timings)} tests ({total:.0f} s in all):")
    for time, name in timings[:count]:
        print(f"  {time:7.2f} s  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
