#!/usr/bin/env python3
"""Checks that the system's primitives have one owner each: only the wall
clock reads the system's date and time, only the digest helpers call Qt's
hash, and only the Base64 reader calls Qt's Base64 decoder. Everything else
goes through them, so a test can set the time and a format's reading rules
live in one place.

Tests (files in a `tests/` folder) are left out: they may check a helper
against Qt's own functions.

Usage:
  check-primitives.py              check the repository, exit 1 on a use
                                   outside the owners
  check-primitives.py --self-test  run the checker over a made-up tree
"""

import os
import re
import sys
import tempfile

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".mm")

# Folders at the top of the repository that hold no source of the system.
SKIPPED_TOP_FOLDERS = ("docs", "files", "scripts", "cmake", "info")

# (what, pattern, the files allowed to use it, what to use instead)
PRIMITIVES = (
    ("the system's clock", re.compile(r"\bQDateTime::current\w+|\bQDate::currentDate\b|\bQTime::currentTime\b"),
     ("platform/foundation/WallClock.cpp",),
     "QMClock's shorthands (QMCore/Scheduling/QMClock.h), or platform::WallClock in platform code"),
    ("Qt's hash", re.compile(r"\bQCryptographicHash\b"),
     ("platform/foundation/Digests.h", "platform/foundation/Digests.cpp"),
     "platform/foundation/Digests.h, QMCore/Support/QMMD5.h or QMCore/Encryption/QMDataDigests.h"),
    ("Qt's Base64 decoder", re.compile(r"\bfromBase64(Encoding)?\b"),
     ("platform/foundation/Archives/QMBase64.cpp",),
     "QMBase64Decode (platform/foundation/Archives/QMBase64.h), or QMBase64DecodeLenient where a format asks for it"),
)

LINE_COMMENT_RE = re.compile(r"//.*$")


def source_files(repo):
    for directory, subdirs, files in os.walk(repo):
        relative = os.path.relpath(directory, repo)
        parts = [] if relative == "." else relative.split(os.sep)
        if parts and (parts[0].startswith(("build", ".")) or parts[0] in SKIPPED_TOP_FOLDERS):
            subdirs[:] = []
            continue
        if "tests" in parts or "node_modules" in parts:
            subdirs[:] = []
            continue
        subdirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(*parts, name) if parts else name


def code_lines(text):
    """(number, code) of each line, comments left out: a line comment, and
    block comments (as the system writes them, whole lines between)."""
    in_block = False
    for number, line in enumerate(text.splitlines(), start=1):
        if in_block:
            if "*/" not in line:
                continue
            line = line.split("*/", 1)[1]
            in_block = False
        while "/*" in line:
            before, after = line.split("/*", 1)
            if "*/" in after:
                line = before + after.split("*/", 1)[1]
            else:
                line = before
                in_block = True
        yield number, LINE_COMMENT_RE.sub("", line)


def violations(repo):
    found = []
    for path in source_files(repo):
        posix = path.replace(os.sep, "/")
        with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        for number, code in code_lines(text):
            for what, pattern, owners, instead in PRIMITIVES:
                if posix in owners:
                    continue
                match = pattern.search(code)
                if match:
                    found.append(f"{posix}:{number}: {match.group(0)} reads {what} directly; use {instead}")
    return found


def self_test():
    files = {
        "platform/foundation/WallClock.cpp": "QDateTime now() { return QDateTime::currentDateTimeUtc(); }\n",
        "platform/foundation/Archives/QMBase64.cpp": "auto r = QByteArray::fromBase64Encoding(t);\n",
        "core/A.cpp": "// QDateTime::currentDateTime() in a comment is fine\nint a;\n",
        "core/B.cpp": "/* QCryptographicHash\n   in a block comment */ int b;\n",
        "core/tests/CTest.cpp": "auto now = QDateTime::currentDateTimeUtc();\n",
        "build-x/D.cpp": "auto now = QDate::currentDate();\n",
        "core/E.cpp": "int e;\nauto now = QDate::currentDate(); // today\n",
        "core/F.h": "#include <QCryptographicHash>\n",
        "app/G.cpp": "auto bytes = QByteArray::fromBase64(text);\n",
        "app/H.cpp": "auto at = QDateTime::currentMSecsSinceEpoch(); /* why */\n",
    }
    expected = {
        ("core/E.cpp", 2, "QDate::currentDate"),
        ("core/F.h", 1, "QCryptographicHash"),
        ("app/G.cpp", 1, "fromBase64"),
        ("app/H.cpp", 1, "QDateTime::currentMSecsSinceEpoch"),
    }
    with tempfile.TemporaryDirectory() as repo:
        for path, text in files.items():
            full = os.path.join(repo, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as handle:
                handle.write(text)
        reported = set()
        for line in violations(repo):
            path, number, rest = line.split(":", 2)
            reported.add((path, int(number), rest.strip().split(" ", 1)[0]))
    if reported != expected:
        print("self-test failed")
        print("  missing:", sorted(expected - reported))
        print("  unexpected:", sorted(reported - expected))
        return 1
    print("self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if argv[1:]:
        print(__doc__)
        return 2
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = violations(repo)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} direct uses outside the owners")
        return 1
    print("primitives: clock, digests and Base64 read only through their owners")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
