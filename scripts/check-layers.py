#!/usr/bin/env python3
"""Checks that the core framework, the object store, the kit, the main
application and the other programs include only downwards, and that their
folders include one another in no cycle.

The layer tables live in docs/ARCHITECTURE.md under "## Layers": one table per
tree, lowest layer first, each row naming a layer and its folders. A file may
include its own layer and the layers below. A file in a `tests/` folder may
also include the tree's top layer (tests open a store through the composition
root); a `tests/` folder at a tree's root tests the whole tree and may include
anything in it. Every folder of a tree must sit in exactly one layer.
Folders of one layer may include one another, but the folder graph (tests
left out) must have no cycle: a strongly connected set of two or more
folders fails the check, named with the includes that close it.

Usage:
  check-layers.py               check the repository, exit 1 on a violation
  check-layers.py --graph TREE  print the folder include graph of one tree
                                and its strongly connected sets
  check-layers.py --self-test   run the checker over made-up trees
"""

import json
import os
import re
import sys
import tempfile

# The trees that must have a table, as they are named in the section headings.
TREES = ("core/QMCore/QMCore", "platform/objectstore", "QMXKit/QMXKit", "Quillmark")

# The programs' source roots: one needs a table of its own once it has
# sub-folders of source (besides `tests/`); a single-file program needs none.
PROGRAM_ROOTS = ("Quillmark", "helper", "widgets", "widgets-extension", "share-extension",
                 "QMIntents", "QMIntentsExtension", "Quillmark_Safari_Extension",
                 "cli/Shellwork", "cli/quillmark2", "cli/signing")

# How an include names a file of the repository: the prefix of its text and
# the folder that prefix stands for.
INCLUDE_ROOTS = (("QMCore/", "core/QMCore/"), ("QMXKit/", "QMXKit/"),
                 ("Shellwork/", "cli/"), ("Quillmark/", ""), ("widgets/", ""), ("platform/", ""))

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

    def __init__(self, repo, trees=TREES):
        self.repo = repo
        self.trees = trees
        self.generated = GeneratedHeaders(repo)

    def _in_trees(self, path):
        for tree in self.trees:
            if path.startswith(tree + "/"):
                return tree, path
        return None

    def _named(self, text):
        for prefix, folder in INCLUDE_ROOTS:
            if text.startswith(prefix):
                return self._in_trees(folder + text)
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


def names_repository_file(text):
    return any(text.startswith(prefix) for prefix, _ in INCLUDE_ROOTS if prefix != "platform/")


def scan_includes(repo, tree, resolver):
    """Yields (path, line number, included tree, included path)."""
    for path in source_files(repo, tree):
        with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as handle:
            for number, line in enumerate(handle, start=1):
                match = INCLUDE_RE.match(line)
                if not match:
                    continue
                if match.group(1) == "<" and not names_repository_file(match.group(2)):
                    continue
                for target in resolver.resolve(path, match.group(2)):
                    yield path, number, target[0], target[1]


def has_source_folders(repo, tree):
    base = os.path.join(repo, tree)
    if not os.path.isdir(base):
        return False
    for entry in os.listdir(base):
        path = os.path.join(base, entry)
        if entry == "tests" or not os.path.isdir(path):
            continue
        if any(name.endswith(SOURCE_SUFFIXES) for _, _, files in os.walk(path) for name in files):
            return True
    return False


def trees_to_check(repo, tables):
    """The trees that must have a table, the programs grown into folders,
    and any other tree the document gives a table."""
    trees = list(TREES)
    trees += [root for root in PROGRAM_ROOTS if root not in trees and has_source_folders(repo, root)]
    trees += sorted(tree for tree in tables if tree not in trees)
    return trees


def folder_edges(repo, tree, resolver):
    """{(folder, included folder): [(path, line, included path)]} over the
    non-test files of one tree, the folder's own includes left out."""
    edges = {}
    for path, number, target_tree, target in scan_includes(repo, tree, resolver):
        if target_tree != tree:
            continue
        folder, is_test = place_of(tree, path)
        target_folder, _ = place_of(tree, target)
        if is_test or folder is None or folder == target_folder:
            continue
        edges.setdefault((folder, target_folder), []).append((path, number, target))
    return edges


def strongly_connected_sets(edges):
    """The strongly connected sets of two or more folders, each sorted,
    largest first (Tarjan's algorithm, iterative)."""
    successors = {}
    for source, target in edges:
        successors.setdefault(source, set()).add(target)
        successors.setdefault(target, set())
    index_of, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(successors):
        if start in index_of:
            continue
        work = [(start, iter(sorted(successors[start])))]
        index_of[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index_of:
                    index_of[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(successors[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index_of[child])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index_of[node]:
                members = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    members.append(member)
                    if member == node:
                        break
                if len(members) > 1:
                    found.append(sorted(members))
    return sorted(found, key=lambda members: (-len(members), members))


def cycle_report(tree, members, edges, table):
    """The cycle, and one line per include inside it that does not run to
    a lower layer: those are the includes that close it."""
    inside = set(members)
    lines = [f"{tree}: folders in a cycle: {' '.join(members)}"]
    for (source, target), sites in sorted(edges.items()):
        if source not in inside or target not in inside:
            continue
        if table.rank_of.get(target, 0) < table.rank_of.get(source, 0):
            continue
        path, number, included = sites[0]
        more = f" (and {len(sites) - 1} more)" if len(sites) > 1 else ""
        lines.append(f"  {path}:{number}: {source} includes {target} ({included}){more}")
    return "\n".join(lines)


def check(repo, doc_path):
    """Returns (violations, figures): figures one line per tree and a total."""
    with open(os.path.join(repo, doc_path), encoding="utf-8") as handle:
        tables = parse_layer_tables(handle.read())
    trees = trees_to_check(repo, tables)
    resolver = IncludeResolver(repo, tuple(trees))
    violations = []
    figures = []
    checked = 0
    for tree in trees:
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
        upward = 0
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
            upward += 1
            violations.append(
                f"{path}:{number}: {folder} ({table.layer_name(folder)}) includes "
                f"{target_folder} (higher layer {table.layer_name(target_folder)})")
        edges = folder_edges(repo, tree, resolver)
        cycles = strongly_connected_sets(edges)
        violations += [cycle_report(tree, members, edges, table) for members in cycles]
        largest = len(cycles[0]) if cycles else 0
        widest = max((len(folders) for _, folders in table.layers), default=0)
        figures.append(
            f"{tree}: {len(present)} folders in {len(table.layers)} layers (at most {widest} "
            f"in one), largest cycle {largest} folders, {upward} upward includes")
    figures.append(f"layers: {checked} includes in {len(trees)} trees checked, "
                   f"{len(violations)} violations")
    return violations, figures


def folder_graph(repo, tree):
    """{(folder, included folder): count} over the files of one tree; test
    files count as their folder's `tests/`."""
    resolver = IncludeResolver(repo, (tree,))
    edges = {}
    for path, _, target_tree, target in scan_includes(repo, tree, resolver):
        if target_tree != tree:
            continue
        folder, is_test = place_of(tree, path)
        target_folder, _ = place_of(tree, target)
        if folder == target_folder:
            continue
        # The tree's own tests/ folder, as a source and as a target.
        target_folder = "tests" if target_folder is None else target_folder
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

### Kit (`QMXKit/QMXKit/`)

| layer | folders | may include |
|---|---|---|
| configuration | `Configuration/` | the core |
| root | `DataModel/` | everything |

### Application (`Quillmark/`)

| layer | folders | may include |
|---|---|---|
| shared | `Windows/`, `desktop/` (data only) | the kit |
| panes | `Timeline/`, `Media/` | shared |
| program | `.` (main.cpp), `Shell/` | everything |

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
KIT = "QMXKit/QMXKit/"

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
    # A test may close a loop between folders: tests are no part of the graph.
    CORE + "Low/tests/LowTest.cpp": '#include "QMCore/Side/B.h"\n',
    KIT + "Configuration/Config.h": '#include "QMCore/Low/QMBase.h"\n',
    KIT + "DataModel/Kit.cpp": '#include "QMXKit/Configuration/Config.h"\n#include "QMCore/Top/Root.h"\n',
    # A program of one file needs no table.
    "helper/main.cpp": '#include "QMXKit/DataModel/Kit.h"\n',
    # The application names its files from the repository's root.
    "Quillmark/main.cpp": '#include "Quillmark/Shell/App.h"\n',
    "Quillmark/desktop/quillmark.desktop": "[Desktop Entry]\n",
    "Quillmark/Windows/Registry.h": '#include "QMXKit/Configuration/Config.h"\n',
    "Quillmark/Timeline/Timeline.h": '#include "Quillmark/Windows/Registry.h"\n',
    "Quillmark/Media/Media.h": '#include "Quillmark/Windows/Registry.h"\n',
    "Quillmark/Shell/App.h": '#include "Quillmark/Timeline/Timeline.h"\n#include "Quillmark/Media/Media.h"\n',
    "Quillmark/Timeline/tests/TimelineTest.cpp": '#include "Quillmark/Shell/App.h"\n',
    "Quillmark/tests/ProgramTest.cpp": '#include "Quillmark/Shell/App.h"\n',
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
        # An upward include that closes a loop is a cycle as well.
        "core/QMCore/QMCore: folders in a cycle: Low Mid Side\n"
        "  core/QMCore/QMCore/Low/QMBase.h:1: Low includes Mid (core/QMCore/QMCore/Mid/QMThing.h) (and 1 more)\n"
        "  core/QMCore/QMCore/Side/B.h:1: Side includes Low (core/QMCore/QMCore/Low/QMBase.h)\n"
        "  core/QMCore/QMCore/Side/B.h:1: Side includes Mid (core/QMCore/QMCore/Mid/QMThing.h)",
        "platform/objectstore: folders in a cycle: context value\n"
        "  platform/objectstore/value/V.h:1: value includes context (platform/objectstore/context/Ctx.h)",
    ]),
    ("folders in no layer or in two", {
        CORE + "Loose/D.h": "#pragma once\n",
        "docs/ARCHITECTURE.md": SELF_TEST_DOC.replace("| `Mid/` |", "| `Mid/`, `Low/` |"),
    }, [
        "docs/ARCHITECTURE.md: core/QMCore/QMCore/Low is in more than one layer",
        "docs/ARCHITECTURE.md: core/QMCore/QMCore/Loose is in no layer",
    ]),
    ("two folders of one layer including each other", {
        CORE + "Low/QMBase.h": '#include "platform/foundation/QMError.h"\n#include "QMCore/Side/B.h"\n',
    }, [
        "core/QMCore/QMCore: folders in a cycle: Low Side\n"
        "  core/QMCore/QMCore/Low/QMBase.h:2: Low includes Side (core/QMCore/QMCore/Side/B.h)\n"
        "  core/QMCore/QMCore/Side/B.h:1: Side includes Low (core/QMCore/QMCore/Low/QMBase.h)",
    ]),
    ("the kit including upwards", {
        KIT + "Configuration/Config.h": '#include "QMCore/Low/QMBase.h"\n#include "QMXKit/DataModel/Kit.h"\n',
        KIT + "DataModel/Kit.h": "#pragma once\n",
    }, [
        KIT + "Configuration/Config.h:2: Configuration (configuration) includes DataModel (higher layer root)",
        "QMXKit/QMXKit: folders in a cycle: Configuration DataModel\n"
        "  QMXKit/QMXKit/Configuration/Config.h:2: Configuration includes DataModel (QMXKit/QMXKit/DataModel/Kit.h)",
    ]),
    ("the application's panes including each other and upwards", {
        "Quillmark/Timeline/Timeline.h": '#include "Quillmark/Windows/Registry.h"\n#include "Quillmark/Media/Media.h"\n',
        "Quillmark/Media/Media.h": '#include "Quillmark/Timeline/Timeline.h"\n',
        "Quillmark/Windows/Registry.h": '#include "Quillmark/Shell/App.h"\n',
    }, [
        "Quillmark/Windows/Registry.h:1: Windows (shared) includes Shell (higher layer program)",
        "Quillmark: folders in a cycle: Media Shell Timeline Windows\n"
        "  Quillmark/Media/Media.h:1: Media includes Timeline (Quillmark/Timeline/Timeline.h)\n"
        "  Quillmark/Timeline/Timeline.h:2: Timeline includes Media (Quillmark/Media/Media.h)\n"
        "  Quillmark/Windows/Registry.h:1: Windows includes Shell (Quillmark/Shell/App.h)",
    ]),
    ("an application folder in no layer", {
        "Quillmark/Calendar/Calendar.h": '#include "Quillmark/Windows/Registry.h"\n',
    }, [
        "docs/ARCHITECTURE.md: Quillmark/Calendar is in no layer",
    ]),
    ("a program grown into folders without a table", {
        "cli/Shellwork/Main/ShellworkMain.cpp": '#include "Shellwork/Commands/Run.h"\n',
        "cli/Shellwork/Commands/Run.h": "#pragma once\n",
    }, [
        "docs/ARCHITECTURE.md: no layer table for cli/Shellwork/",
    ]),
    ("a tree without a table", {
        "docs/ARCHITECTURE.md": SELF_TEST_DOC.split("### Store")[0],
    }, [
        "docs/ARCHITECTURE.md: no layer table for platform/objectstore/",
        "docs/ARCHITECTURE.md: no layer table for QMXKit/QMXKit/",
        "docs/ARCHITECTURE.md: no layer table for Quillmark/",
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
        cycles = strongly_connected_sets(folder_edges(repo, tree, IncludeResolver(repo, (tree,))))
        for members in cycles:
            print(f"strongly connected ({len(members)} folders): {' '.join(members)}")
        if not cycles:
            print("strongly connected: none")
        return 0
    if len(argv) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    violations, figures = check(repo, "docs/ARCHITECTURE.md")
    for line in violations:
        print(line)
    for line in figures:
        print(line)
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
