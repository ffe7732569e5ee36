#!/usr/bin/env python3
"""Checks that the core framework and the object store include only downwards.

The layer tables live in docs/ARCHITECTURE.md under "## Layers": one table per
tree, lowest layer first, each row naming a layer and its folders. A file may
include its own layer and the layers below. A file in a `tests/` folder may
also include the tree's top layer (tests open a store through the composition
root); a `tests/` folder at a tree's root tests the whole tree and may include
anything in it. Every folder of a tree must sit in exactly one layer.

Usage:
  check-layers.py               check the repository, exit 1 on a violation
  check-layers.py --graph TREE  print the folder include graph of one tree
  check-layers.py --self-test   run the checker over made-up trees
"""

import os
import re
import sys
import tempfile

# The trees the tables describe, as they are named in the section headings.
TREES = ("core/QMCore/QMCore", "platform/objectstore")

# Files at a tree's root (not in any sub-folder) belong to this pseudo-folder.
ROOT_FOLDER = "."

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".mm")

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
HEADING_RE = re.compile(r"^###\s+.*`([^`]+?)/?`")
CELL_FOLDER_RE = re.compile(r"`([^`]+?)/?`")


class LayerTable:
    """The layers of one tree, lowest first: name, folder set."""

    def __init__(self, tree):
        self.tree = tree
        self.layers = []  # (name, [folders]) in table order
        self.rank_of = {}  # folder -> index of its layer
        self.duplicates = []  # folders named in more than one layer

    def add_layer(self, name, folders):
        index = len(self.layers)
        self.layers.append((name, folders))
        for folder in folders:
            if folder in self.rank_of and self.rank_of[folder] != index:
                self.duplicates.append(folder)
            else:
                self.rank_of[folder] = index

    def layer_name(self, folder):
        return self.layers[self.rank_of[folder]][0]

    @property
    def top(self):
        return len(self.layers) - 1


def parse_layer_tables(markdown_text):
    """Reads the tables of the "## Layers" section; returns {tree: LayerTable}."""
    tables = {}
    in_section = False
    current = None
    for line in markdown_text.splitlines():
        if line.startswith("## "):
            in_section = line.strip() == "## Layers"
            current = None
            continue
        if not in_section:
            continue
        heading = HEADING_RE.match(line)
        if heading:
            current = LayerTable(heading.group(1).rstrip("/"))
            tables[current.tree] = current
            continue
        if current is None or not line.startswith("|"):
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 2 or set(cells[0]) <= set("-: ") or cells[0].lower() == "layer":
            continue
        folders = [name.rstrip("/") for name in CELL_FOLDER_RE.findall(cells[1])]
        current.add_layer(cells[0], folders)
    return tables


def tree_folders(repo, tree):
    """The folders that need a layer: the tree's sub-folders, and its root
    when it holds source files of its own. A `tests/` folder at the root
    tests the whole tree and needs none."""
    base = os.path.join(repo, tree)
    folders = set()
    for entry in os.listdir(base):
        path = os.path.join(base, entry)
        if os.path.isdir(path):
            if entry != "tests":
                folders.add(entry)
        elif entry.endswith(SOURCE_SUFFIXES):
            folders.add(ROOT_FOLDER)
    return folders


def source_files(repo, tree):
    base = os.path.join(repo, tree)
    for directory, subdirs, files in os.walk(base):
        subdirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), repo)


def place_of(tree, path):
    """(folder, is_test) of a repository-relative path inside `tree`;
    folder None marks the root `tests/` folder."""
    parts = path[len(tree) + 1:].split("/")
    is_test = "tests" in parts[:-1]
    if len(parts) == 1:
        return ROOT_FOLDER, False
    if parts[0] == "tests":
        return None, True
    return parts[0], is_test


class IncludeResolver:
    """Turns the text of an include into the tree and folder it names."""

    def __init__(self, repo):
        self.repo = repo
        # Generated entity headers ("_QMEntry.h") are the machine half of a
        # hand-written class; they count with the folder of that class.
        self.class_headers = {}
        for tree in TREES:
            for path in source_files(repo, tree):
                name = os.path.basename(path)
                self.class_headers.setdefault(name, []).append(path)

    def resolve(self, including_path, text):
        """Returns (tree, path) or None for includes outside the checked trees."""
        candidates = []
        if text.startswith("QMCore/"):
            candidates.append("core/QMCore/" + text)
        elif text.startswith("platform/"):
            candidates.append(text)
        else:
            beside = os.path.normpath(os.path.join(os.path.dirname(including_path), text))
            if os.path.exists(os.path.join(self.repo, beside)):
                candidates.append(beside)
            base = os.path.basename(text)
            if base.startswith("_") and text == base:
                found = self.class_headers.get(base[1:], [])
                if len(found) == 1:
                    candidates.append(found[0])
        for candidate in candidates:
            for tree in TREES:
                if candidate.startswith(tree + "/"):
                    return tree, candidate
        return None


def scan_includes(repo, tree, resolver):
    """Yields (path, line number, included tree, included path)."""
    for path in source_files(repo, tree):
        with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as handle:
            for number, line in enumerate(handle, start=1):
                match = INCLUDE_RE.match(line)
                if not match:
                    continue
                if match.group(1) == "<" and not match.group(2).startswith("QMCore/"):
                    continue
                target = resolver.resolve(path, match.group(2))
                if target is not None:
                    yield path, number, target[0], target[1]


def check(repo, doc_path):
    """Returns (violations, summary)."""
    with open(doc_path, encoding="utf-8") as handle:
        tables = parse_layer_tables(handle.read())
    resolver = IncludeResolver(repo)
    violations = []
    checked = 0
    for tree in TREES:
        table = tables.get(tree)
        if table is None:
            violations.append(f"{doc_path}: no layer table for {tree}/")
            continue
        for folder in sorted(set(table.duplicates)):
            violations.append(f"{doc_path}: {tree}/{folder} is in more than one layer")
        present = tree_folders(repo, tree)
        for folder in sorted(present - set(table.rank_of)):
            violations.append(f"{doc_path}: {tree}/{folder} is in no layer")
        for folder in sorted(set(table.rank_of) - present):
            violations.append(f"{doc_path}: {tree}/{folder} is in a layer but does not exist")
        for path, number, target_tree, target in scan_includes(repo, tree, resolver):
            if target_tree != tree:
                continue
            checked += 1
            folder, is_test = place_of(tree, path)
            target_folder, _ = place_of(tree, target)
            if folder is None or target_folder is None:
                continue
            if folder not in table.rank_of or target_folder not in table.rank_of:
                continue  # reported above as a folder in no layer
            rank = table.rank_of[folder]
            target_rank = table.rank_of[target_folder]
            if target_rank <= rank or (is_test and target_rank == table.top):
                continue
            violations.append(
                f"{path}:{number}: {folder} ({table.layer_name(folder)}) includes "
                f"{target_folder} (higher layer {table.layer_name(target_folder)})")
    summary = (f"layers: {checked} includes in {len(TREES)} trees checked, "
               f"{len(violations)} violations")
    return violations, summary


def folder_graph(repo, tree):
    """{(folder, included folder): count} over the files of one tree."""
    resolver = IncludeResolver(repo)
    edges = {}
    for path, _, target_tree, target in scan_includes(repo, tree, resolver):
        if target_tree != tree:
            continue
        folder, is_test = place_of(tree, path)
        target_folder, _ = place_of(tree, target)
        if folder == target_folder:
            continue
        key = (f"{folder}{'/tests' if is_test else ''}", target_folder)
        edges[key] = edges.get(key, 0) + 1
    return edges


# --- self-test -------------------------------------------------------------

SELF_TEST_DOC = """# Architecture

## Layers

### Core (`core/QMCore/QMCore/`)

| layer | folders | may include |
|---|---|---|
| base | `Low/`, `Side/` | platform only |
| model | `Mid/` | base |
| root | `Top/` | everything |

### Store (`platform/objectstore/`)

| layer | folders | may include |
|---|---|---|
| values | `.`, `value/` | nothing |
| objects | `context/` | values |

## Build
"""


def write_tree(base, files):
    for path, text in files.items():
        full = os.path.join(base, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as handle:
            handle.write(text)


def self_test():
    core = "core/QMCore/QMCore/"
    store = "platform/objectstore/"
    clean = {
        "docs/ARCHITECTURE.md": SELF_TEST_DOC,
        core + "Low/A.h": '#include "platform/foundation/QMError.h"\n',
        core + "Side/B.h": '#include "QMCore/Low/A.h"\n',
        core + "Mid/C.h": '#include "QMCore/Side/B.h"\n#include "_QMThing.h"\n',
        core + "Mid/QMThing.h": "#pragma once\n",
        core + "Mid/tests/CTest.cpp": '#include "QMCore/Top/Root.h"\n#include "Helper.h"\n',
        core + "Mid/tests/Helper.h": "#pragma once\n",
        core + "Top/Root.h": '#include <QMCore/Mid/C.h>\n',
        core + "Top/Root.cpp": '#include "Root.h"\n',
        store + "Error.h": "#pragma once\n",
        store + "value/V.h": '#include "platform/objectstore/Error.h"\n',
        store + "context/Ctx.h": '#include "platform/objectstore/value/V.h"\n',
        store + "tests/T.cpp": '#include "platform/objectstore/context/Ctx.h"\n',
    }
    upward = dict(clean)
    upward[core + "Low/A.h"] = '#include "QMCore/Mid/C.h"\n'
    upward[core + "Mid/C.h"] = '#include "_QMRoot.h"\n'
    upward[core + "Top/QMRoot.h"] = "#pragma once\n"
    upward[core + "Side/tests/BTest.cpp"] = '#include "QMCore/Mid/C.h"\n'
    upward[store + "value/V.h"] = '#include "platform/objectstore/context/Ctx.h"\n'
    unplaced = dict(clean)
    unplaced[core + "Loose/D.h"] = "#pragma once\n"
    unplaced["docs/ARCHITECTURE.md"] = SELF_TEST_DOC.replace("`Mid/` |", "`Mid/`, `Low/` |")

    expectations = [
        ("clean tree", clean, []),
        ("upward includes", upward, [
            f"{core}Low/A.h:1: Low (base) includes Mid (higher layer model)",
            f"{core}Mid/C.h:1: Mid (model) includes Top (higher layer root)",
            f"{core}Side/tests/BTest.cpp:1: Side (base) includes Mid (higher layer model)",
            f"{store}value/V.h:1: value (values) includes context (higher layer objects)",
        ]),
        ("folders without a single layer", unplaced, [
            "in more than one layer: Low",
            "in no layer: Loose",
        ]),
    ]
    failures = 0
    for name, files, expected in expectations:
        with tempfile.TemporaryDirectory() as repo:
            write_tree(repo, files)
            doc = os.path.join(repo, "docs/ARCHITECTURE.md")
            violations, _ = check(repo, doc)
        if name == "folders without a single layer":
            got = sorted(
                ("in more than one layer: " + v.split("/")[-1].split(" ")[0])
                if "more than one layer" in v else
                ("in no layer: " + v.split("/")[-1].split(" ")[0])
                for v in violations)
        else:
            got = sorted(violations)
        if got != sorted(expected):
            failures += 1
            print(f"self-test '{name}' failed:\n  expected {sorted(expected)}\n  got      {got}")
    if failures:
        return 1
    print(f"layers self-test: {len(expectations)} fixtures passed")
    return 0


def main(argv):
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) == 3 and argv[1] == "--graph":
        tree = argv[2].rstrip("/")
        for (source, target), count in sorted(folder_graph(repo, tree).items()):
            print(f"{source} -> {target} {count}")
        return 0
    if len(argv) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    violations, summary = check(repo, os.path.join(repo, "docs/ARCHITECTURE.md"))
    for line in violations:
        print(line)
    print(summary)
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
