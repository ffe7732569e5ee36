#!/usr/bin/env python3
"""Checks that the CMake files list their sources: every C++ source file
(.cpp, .cc) of the repository is named in some CMakeLists.txt or .cmake
file, no CMake file gathers files with file(GLOB ...), and every
translation (translations/quillmark_<language>.ts) is among the languages
cmake/QuillmarkTranslations.cmake builds. A new file nobody adds to a list
then fails the run instead of silently not being built.

A name counts relative to the folder of the CMake file that names it, or
after ${CMAKE_CURRENT_SOURCE_DIR}/ or ${PROJECT_SOURCE_DIR}/.

Usage:
  check-source-lists.py              check the repository, exit 1 on a finding
  check-source-lists.py --self-test  run the checker over made-up trees
"""

import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
import cmake_files  # noqa: E402
import cpp_sources  # noqa: E402

# The trees whose CMake files still gather their sources with file(GLOB):
# left out of both checks until they list them.
GLOBBED_TREES = ()

SOURCE_SUFFIXES = (".cpp", ".cc")

TRANSLATIONS_CMAKE = "cmake/QuillmarkTranslations.cmake"
TRANSLATION_RE = re.compile(r"^quillmark_(\w+)\.ts$")

ROOT_PREFIXES = ("${PROJECT_SOURCE_DIR}/", "${CMAKE_SOURCE_DIR}/")
HERE_PREFIXES = ("${CMAKE_CURRENT_SOURCE_DIR}/", "${CMAKE_CURRENT_LIST_DIR}/")
# Variables that name a source root for the files of several CMake files.
NAMED_ROOTS = {"${QMCORE_SOURCE_ROOT}/": "core/"}


def in_globbed_tree(path):
    return any(path == tree or path.startswith(tree + "/") for tree in GLOBBED_TREES)


def walk(repo):
    """Yields the repository-relative paths of the files outside the folders
    without sources, the CMake modules' folder included."""
    return cpp_sources.files(repo, walked=("cmake",))


def named_file(cmake, word):
    """The repository-relative path a CMake argument names, or None."""
    word = word.strip('"')
    for prefix in ROOT_PREFIXES:
        if word.startswith(prefix):
            return os.path.normpath(word[len(prefix):])
    for prefix, root in NAMED_ROOTS.items():
        if word.startswith(prefix):
            return os.path.normpath(root + word[len(prefix):])
    for prefix in HERE_PREFIXES:
        if word.startswith(prefix):
            word = word[len(prefix):]
            break
    if "$" in word or os.path.isabs(word):
        return None
    return os.path.normpath(os.path.join(os.path.dirname(cmake), word)).replace(os.sep, "/")


def check(repo):
    files = list(walk(repo))
    cmakes = [path for path in files if path.endswith((".cmake", "/CMakeLists.txt")) or path == "CMakeLists.txt"]
    named = set()
    languages = set()
    findings = []
    for cmake in cmakes:
        with open(os.path.join(repo, cmake), encoding="utf-8") as handle:
            text = handle.read()
        for command, arguments, line in cmake_files.commands(text):
            for word in arguments:
                if word.strip('"').endswith(SOURCE_SUFFIXES):
                    path = named_file(cmake, word)
                    if path:
                        named.add(path)
            if command == "file" and arguments and arguments[0] in ("GLOB", "GLOB_RECURSE") \
                    and not in_globbed_tree(cmake):
                findings.append(f"{cmake}:{line}: file({arguments[0]}) gathers files; list them")
            if cmake == TRANSLATIONS_CMAKE and command == "set" and arguments[:1] == ["QM_TRANSLATION_LANGUAGES"]:
                languages.update(arguments[1:])
    for path in files:
        if path.endswith(SOURCE_SUFFIXES) and path not in named and not in_globbed_tree(path):
            findings.append(f"{path}: named in no CMake file, so nothing builds it")
    translations = os.path.join(repo, "translations")
    if os.path.isdir(translations):
        for name in sorted(os.listdir(translations)):
            match = TRANSLATION_RE.match(name)
            if match and match.group(1) not in languages:
                findings.append(f"translations/{name}: {match.group(1)} is not in QM_TRANSLATION_LANGUAGES "
                                f"({TRANSLATIONS_CMAKE}), so no program loads it")
    return findings


# --- self-test -------------------------------------------------------------

SELF_TEST_CLEAN = {
    "CMakeLists.txt": "add_subdirectory(platform/text)\n",
    "platform/text/CMakeLists.txt":
        "set(TEXT_SOURCES\n  Layout.cpp\n  internal/Runs.cpp)\n"
        "qm_add_library(platform_text SOURCES ${TEXT_SOURCES})\n"
        "qm_add_test(platform_text_tests\n"
        "  SOURCES tests/LayoutTest.cpp ${PROJECT_SOURCE_DIR}/core/model/Store/tests/TestStore.cpp)\n",
    "platform/text/Layout.cpp": "",
    "platform/text/Layout.h": "",
    "platform/text/internal/Runs.cpp": "",
    "platform/text/tests/LayoutTest.cpp": "",
    "helper/CMakeLists.txt": 'add_executable(agent ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp "Tray Icon.cpp")\n',
    "helper/main.cpp": "",
    "helper/Tray Icon.cpp": "",
    "cmake/QuillmarkTranslations.cmake": "set(QM_TRANSLATION_LANGUAGES de fr)\n",
    "translations/quillmark.ts": "",
    "translations/quillmark_de.ts": "",
    "translations/quillmark_fr.ts": "",
    # The trees that still glob are left out, their globs too.
    "core/CMakeLists.txt": "set(QMCORE_SOURCE_ROOT ${CMAKE_CURRENT_SOURCE_DIR})\n",
    "core/model/CMakeLists.txt": "set(MODEL_SOURCES\n  ${QMCORE_SOURCE_ROOT}/model/Store/QMStore.cpp)\n",
    "core/model/Store/QMStore.cpp": "",
    "core/model/Store/tests/TestStore.cpp": "",
    # Built trees and scripts are no sources.
    "build-x/gen.cpp": "",
    "scripts/tool.cpp": "",
}

# (name, files changed from the clean tree, findings expected)
SELF_TEST_CASES = [
    ("clean tree", {}, []),
    ("sources no list names", {
        "platform/text/Glyphs.cpp": "",
        "platform/text/internal/Shaper.cpp": "",
        "platform/text/tests/xvfb/LayoutWindowTest.cpp": "",
        # A comment names nothing.
        "helper/CMakeLists.txt": "# Old.cpp went into main.cpp\n"
                                 'add_executable(agent ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp "Tray Icon.cpp")\n',
        "helper/Old.cpp": "",
    }, [
        "helper/Old.cpp: named in no CMake file, so nothing builds it",
        "platform/text/Glyphs.cpp: named in no CMake file, so nothing builds it",
        "platform/text/internal/Shaper.cpp: named in no CMake file, so nothing builds it",
        "platform/text/tests/xvfb/LayoutWindowTest.cpp: named in no CMake file, so nothing builds it",
    ]),
    ("a glob outside the trees that still glob", {
        "platform/text/CMakeLists.txt": SELF_TEST_CLEAN["platform/text/CMakeLists.txt"]
        + "if(ON)\n  file(GLOB TEXT_EXTRA CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/extra/*.cpp)\nendif()\n",
    }, [
        "platform/text/CMakeLists.txt:8: file(GLOB) gathers files; list them",
    ]),
    ("a translation no list names", {
        "translations/quillmark_pt_BR.ts": "",
    }, [
        "translations/quillmark_pt_BR.ts: pt_BR is not in QM_TRANSLATION_LANGUAGES "
        "(cmake/QuillmarkTranslations.cmake), so no program loads it",
    ]),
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
            found = check(repo)
        if sorted(found) != sorted(expected):
            failures += 1
            print(f"self-test '{name}' failed:")
            print("  expected:\n    " + "\n    ".join(sorted(expected)))
            print("  got:\n    " + "\n    ".join(sorted(found)))
    if failures:
        return 1
    print(f"source lists self-test: {len(SELF_TEST_CASES)} fixtures passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if argv[1:]:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = check(repo)
    for line in found:
        print(line)
    skipped = ", ".join(tree + "/" for tree in GLOBBED_TREES) or "none"
    print(f"source lists: {len(found)} findings (trees that still glob, left out: {skipped})")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
