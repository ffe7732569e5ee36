#!/usr/bin/env python3
"""Checks that every C++ source of the repository opens by saying what it
is for: its first line (a header's first line after `#pragma once`) is a
comment of words, not an empty comment or a placeholder (`//`, `/**/`,
`// TODO`, `// clang-format off`). A reader then sees a file's job without
reading its code.

Usage:
  check-openings.py              check the repository, exit 1 on a finding
  check-openings.py --self-test  run the checker over made-up trees
"""

import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
from cpp_sources import read, source_files  # noqa: E402


def opening_lines(text):
    """The lines from the first that is neither blank nor `#pragma once`."""
    lines = [line.strip() for line in text.splitlines()]
    for index, line in enumerate(lines):
        if line and line != "#pragma once":
            return lines[index:]
    return []


# Comment text that says nothing of the file: a tool's switch, a marker of
# work left, an editor's mode line.
PLACEHOLDER = re.compile(r"^(todo|fixme|xxx|tbd|clang-format\b|nolint|-\*-)", re.IGNORECASE)
# A licence or copyright line: the terms of a file, not its job.
LICENCE = re.compile(r"^(spdx-|copyright\b|\(c\)|©|licen[cs]ed under\b|this file is (part|licen))",
                     re.IGNORECASE)


def comment_lines(lines):
    """The lines of words of the comment the lines open with: its `//`
    lines, or a block comment's lines, each without its markers."""
    if lines[0].startswith("//"):
        for line in lines:
            if not line.startswith("//"):
                return
            yield line.lstrip("/").strip()
        return
    for line in lines:
        yield line.removeprefix("/*").split("*/", 1)[0].strip().lstrip("*").strip()
        if "*/" in line:
            return


def comment_words(lines):
    """The words of the comment the lines open with: its first line with
    words that is no licence line (a licence line alone says nothing of
    the file's job)."""
    words = [line for line in comment_lines(lines) if line]
    if lines[0].startswith("//") and lines[0].lstrip("/").strip() == "":
        return ""
    for line in words:
        if not LICENCE.match(line):
            return line
    return ""


def says_nothing(words):
    return len(re.findall(r"\w+", words)) < 2 or PLACEHOLDER.match(words) is not None


def check(repo):
    findings = []
    for path in source_files(repo):
        lines = opening_lines(read(repo, path))
        if not lines or not lines[0].startswith(("//", "/*")):
            findings.append(f"{path}: opens without a comment saying what it is for")
        elif says_nothing(comment_words(lines)):
            findings.append(f"{path}: opens with an empty or placeholder comment, not with what it is for")
    return findings


SELF_TEST_CLEAN = {
    "platform/text/Layout.h": "#pragma once\n// The layout of one paragraph.\n",
    "platform/text/Layout.cpp": "// Lines broken at the view's width.\n#include \"Layout.h\"\n",
    "platform/text/tests/LayoutTest.cpp": "/* The layout's lines. */\n",
    "platform/text/Runs.h": "#pragma once\n/*\n * The runs of one line.\n */\n",
    "build-x/gen.cpp": "int generated;\n",
    "scripts/tool.cpp": "int tool;\n",
}

SELF_TEST_CASES = [
    ("clean tree", {}, []),
    ("files that open with code", {
        "platform/text/Layout.cpp": "#include \"Layout.h\"\n// Lines broken at the view's width.\n",
        "platform/text/Layout.h": "#pragma once\n\nclass Layout;\n",
        "helper/main.mm": "\n\nint main() {}\n",
    }, [
        "helper/main.mm: opens without a comment saying what it is for",
        "platform/text/Layout.cpp: opens without a comment saying what it is for",
        "platform/text/Layout.h: opens without a comment saying what it is for",
    ]),
    ("empty and placeholder openings", {
        "platform/text/Layout.cpp": "//\n// Lines broken at the view's width.\n",
        "platform/text/Layout.h": "#pragma once\n/**/\nclass Layout;\n",
        "platform/text/Runs.h": "#pragma once\n/*\n */\nclass Runs;\n",
        "platform/text/Glyphs.cpp": "// TODO: say what this is\n",
        "platform/text/Fonts.cpp": "// clang-format off\n",
        "platform/text/Lines.cpp": "// Lines\n",
        "platform/text/Marks.cpp": "/* FIXME */\n",
        "platform/text/Licence.cpp": "// SPDX-License-Identifier: GPL-3.0-or-later\n#include <QString>\n",
        "platform/text/Owner.h": "#pragma once\n/*\n * Copyright (c) 2026 Someone\n */\nclass Owner;\n",
    }, [
        f"platform/text/{name}: opens with an empty or placeholder comment, not with what it is for"
        for name in ("Layout.cpp", "Layout.h", "Runs.h", "Glyphs.cpp", "Fonts.cpp", "Lines.cpp", "Marks.cpp",
                     "Licence.cpp", "Owner.h")
    ]),
    ("a licence line before the file's job", {
        "platform/text/Licence.cpp": "// SPDX-License-Identifier: GPL-3.0-or-later\n// Lines of a licence-free job.\n",
        "platform/text/Owner.h": "#pragma once\n/* Copyright (c) 2026 Someone\n * The owner of a text's runs. */\n",
    }, []),
]


def self_test():
    failures = 0
    for name, changes, expected in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as repo:
            for path, text in {**SELF_TEST_CLEAN, **changes}.items():
                full = os.path.join(repo, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as handle:
                    handle.write(text)
            findings = check(repo)
        if sorted(findings) != sorted(expected):
            failures += 1
            print(f"self-test '{name}' failed:\n  expected: {sorted(expected)}\n  got: {sorted(findings)}")
    if failures:
        return 1
    print(f"openings self-test: {len(SELF_TEST_CASES)} fixtures passed")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    findings = check(repo)
    for finding in findings:
        print(finding)
    print(f"openings: {len(findings)} sources open without saying what they are for")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
