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

import json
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


class GeneratedHeaders:
    """What the generated entity headers ("_QMEntry.h") include.

    They live in the build tree, so their includes are derived the way the
    entity generator derives them: from the model file and the default base
    header that a `qm_generate_entities(...)` call names in the CMakeLists.txt
    of a checked tree or of a folder above it.
    A generated header includes its class's base header (the parent entity's
    class header, the entity's "baseHeader", or the default) and the quoted
    "cppInclude" headers of its own attributes."""

    CALL_RE = re.compile(r"qm_generate_entities\s*\((.*?)\)", re.S)

    def __init__(self, repo):
        self.includes = {}  # "_QMEntry.h" -> [include texts]
        self.class_headers = {}  # "_QMEntry.h" -> include text of QMEntry.h
        for directory in self._tree_and_ancestor_folders(repo):
            cmake = os.path.join(directory, "CMakeLists.txt")
            if not os.path.isfile(cmake):
                continue
            with open(cmake, encoding="utf-8") as handle:
                text = handle.read()
            for call in self.CALL_RE.finditer(text):
                words = call.group(1).split()
                options = dict(zip(words, words[1:]))
                model = options.get("MODEL", "").replace("${CMAKE_CURRENT_SOURCE_DIR}", directory)
                if os.path.isfile(model):
                    self._read_model(model, options.get("BASE_HEADER", ""))

    @staticmethod
    def _tree_and_ancestor_folders(repo):
        folders = set()
        for tree in TREES:
            parts = tree.split("/")
            for length in range(len(parts) + 1):
                folders.add(os.path.join(repo, *parts[:length]))
        return sorted(folders)

    def _read_model(self, path, default_base):
        with open(path, encoding="utf-8") as handle:
            entities = json.load(handle).get("entities", [])
        by_name = {entity.get("name"): entity for entity in entities}

        def header_of(entity):
            return entity.get("userInfo", {}).get("classHeader", "")

        for entity in entities:
            cls = entity.get("class")
            if not cls:
                continue
            info = entity.get("userInfo", {})
            parent = by_name.get(entity.get("parent"))
            while parent is not None and not parent.get("class"):
                parent = by_name.get(parent.get("parent"))
            if parent is not None:
                base = header_of(parent)
            else:
                base = info.get("baseHeader") or default_base
            texts = [base] if base else []
            for attribute in entity.get("attributes", []):
                extra = attribute.get("userInfo", {}).get("cppInclude", "")
                if extra and not extra.startswith("<"):
                    texts.append(extra.strip('"'))
            self.includes["_" + cls + ".h"] = texts
            if header_of(entity):
                self.class_headers["_" + cls + ".h"] = header_of(entity)


class IncludeResolver:
    """Turns the text of an include into the files of the checked trees it
    brings in: the file itself, or for a generated entity header its class's
    header and what the generated header includes."""

    def __init__(self, repo):
        self.repo = repo
        self.generated = GeneratedHeaders(repo)

    def _in_trees(self, path):
        for tree in TREES:
            if path.startswith(tree + "/"):
                return tree, path
        return None

    def _named(self, text):
        if text.startswith("QMCore/"):
            return self._in_trees("core/QMCore/" + text)
        if text.startswith("platform/"):
            return self._in_trees(text)
        return None

    def resolve(self, including_path, text):
        """Returns a list of (tree, path) for includes inside the checked trees."""
        named = self._named(text)
        if named:
            return [named]
        beside = os.path.normpath(os.path.join(os.path.dirname(including_path), text))
        if os.path.exists(os.path.join(self.repo, beside)):
            found = self._in_trees(beside)
            return [found] if found else []
        if text in self.generated.includes:
            targets = [self._named(self.generated.class_headers.get(text, ""))]
            targets += [self._named(extra) for extra in self.generated.includes[text]]
            return [target for target in targets if target]
        return []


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
                for target in resolver.resolve(path, match.group(2)):
                    yield path, number, target[0], target[1]


def check(repo, doc_path):
    """Returns (violations, summary)."""
    with open(os.path.join(repo, doc_path), encoding="utf-8") as handle:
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
        source = "tests" if folder is None else folder + ("/tests" if is_test else "")
        key = (source, target_folder)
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

SELF_TEST_CMAKE = (
    "qm_generate_entities(TARGET QMCore\n"
    "  MODEL ${CMAKE_CURRENT_SOURCE_DIR}/QMCore/Top/model.json\n"
    "  BASE_HEADER QMCore/Low/QMBase.h)\n")

# Thing's class lives in Mid on the default base; Gadget's lives in Low but
# derives from Thing, so its generated header includes Mid's QMThing.h.
SELF_TEST_MODEL = json.dumps({"entities": [
    {"name": "Thing", "class": "QMThing", "userInfo": {"classHeader": "QMCore/Mid/QMThing.h"}},
    {"name": "Gadget", "class": "QMGadget", "parent": "Thing",
     "userInfo": {"classHeader": "QMCore/Low/QMGadget.h"}},
]})

CORE = "core/QMCore/QMCore/"
STORE = "platform/objectstore/"

# A tree whose includes all run downwards (tests also to the top layer).
SELF_TEST_CLEAN = {
    "docs/ARCHITECTURE.md": SELF_TEST_DOC,
    "core/QMCore/CMakeLists.txt": SELF_TEST_CMAKE,
    CORE + "Top/model.json": SELF_TEST_MODEL,
    CORE + "Low/QMBase.h": '#include "platform/foundation/QMError.h"\n',
    CORE + "Side/B.h": '#include "QMCore/Low/QMBase.h"\n',
    CORE + "Mid/QMThing.h": '#include "_QMThing.h"\n#include <QMCore/Side/B.h>\n',
    CORE + "Mid/tests/ThingTest.cpp": '#include "QMCore/Top/Root.h"\n#include "Helper.h"\n',
    CORE + "Mid/tests/Helper.h": "#pragma once\n",
    CORE + "Top/Root.h": '#include <QMCore/Mid/QMThing.h>\n',
    CORE + "Top/Root.cpp": '#include "Root.h"\n',
    STORE + "Error.h": "#pragma once\n",
    STORE + "value/V.h": '#include "platform/objectstore/Error.h"\n',
    STORE + "context/Ctx.h": '#include "platform/objectstore/value/V.h"\n',
    STORE + "tests/T.cpp": '#include "platform/objectstore/context/Ctx.h"\n',
}

# (name, files changed from the clean tree, the lines the check must print)
SELF_TEST_CASES = [
    ("clean tree", {}, []),
    ("upward includes", {
        CORE + "Low/QMBase.h": '#include "QMCore/Mid/QMThing.h"\n',
        CORE + "Side/B.h": '#include "_QMThing.h"\n',
        CORE + "Low/QMGadget.h": '#include "_QMGadget.h"\n',
        CORE + "Side/tests/BTest.cpp": '#include "QMCore/Mid/QMThing.h"\n#include "QMCore/Top/Root.h"\n',
        STORE + "value/V.h": '#include "platform/objectstore/context/Ctx.h"\n',
    }, [
        CORE + "Low/QMBase.h:1: Low (base) includes Mid (higher layer model)",
        CORE + "Low/QMGadget.h:1: Low (base) includes Mid (higher layer model)",
        CORE + "Side/B.h:1: Side (base) includes Mid (higher layer model)",
        CORE + "Side/tests/BTest.cpp:1: Side (base) includes Mid (higher layer model)",
        STORE + "value/V.h:1: value (values) includes context (higher layer objects)",
    ]),
    ("folders in no layer or in two", {
        CORE + "Loose/D.h": "#pragma once\n",
        "docs/ARCHITECTURE.md": SELF_TEST_DOC.replace("| `Mid/` |", "| `Mid/`, `Low/` |"),
    }, [
        "docs/ARCHITECTURE.md: core/QMCore/QMCore/Low is in more than one layer",
        "docs/ARCHITECTURE.md: core/QMCore/QMCore/Loose is in no layer",
    ]),
    ("a tree without a table", {
        "docs/ARCHITECTURE.md": SELF_TEST_DOC.split("### Store")[0],
    }, [
        "docs/ARCHITECTURE.md: no layer table for platform/objectstore/",
    ]),
]


def write_tree(base, files):
    for path, text in files.items():
        full = os.path.join(base, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as handle:
            handle.write(text)


def self_test():
    failures = 0
    for name, changes, expected in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as repo:
            write_tree(repo, {**SELF_TEST_CLEAN, **changes})
            violations, _ = check(repo, "docs/ARCHITECTURE.md")
        if sorted(violations) != sorted(expected):
            failures += 1
            print(f"self-test '{name}' failed:")
            print("  expected:\n    " + "\n    ".join(sorted(expected)))
            print("  got:\n    " + "\n    ".join(sorted(violations)))
    if failures:
        return 1
    print(f"layers self-test: {len(SELF_TEST_CASES)} fixtures passed")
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
    violations, summary = check(repo, "docs/ARCHITECTURE.md")
    for line in violations:
        print(line)
    print(summary)
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
