#!/usr/bin/env python3
"""Checks that the core framework, the object store, the kit, the main
application and the other programs include only downwards, that their
folders include one another in no cycle, that no tree includes a higher
one, and that no folder grows past a reader's view.

The layer tables live in docs/ARCHITECTURE.md under "## Layers": one table per
tree, lowest layer first, each row naming a layer and its folders. A file may
include its own layer and the layers below. A file in a `tests/` folder may
also include the tree's top layer (tests open a store through the composition
root); a `tests/` folder at a tree's root tests the whole tree and may include
anything in it. Every folder of a tree must sit in exactly one layer.
Folders of one layer may include one another, but the folder graph (tests
left out) must have no cycle: a strongly connected set of two or more
folders fails the check, named with the includes that close it.

The core is a tree of libraries (LIBRARY_TREES): each library is a folder of
it, its feature folders are named with the library's folder in the table
("model/Store"), and a library's folders fill consecutive layers, one
library to a layer, so a library includes only the libraries below it.

The trees themselves are in an order (TREE_LEVELS: the platform libraries,
the core, the kit, the widgets framework and the intents, the programs),
read with the CMake link graph of their CMakeLists.txt files: a target may
link no target of a higher tree, and a file may include another tree only
where its own tree's targets link that tree, directly or through others.
A file in a `tests/` folder may include what any of its tree's targets
links, the test programs too; any other file what its tree's libraries and
programs link. Each platform folder is a tree of its own.

Each target (library, program, test or benchmark, bench/ included) links
what its own files include, directly or through the headers they include,
and nothing else: a link no file of it includes fails, so does a PUBLIC link
that none of its public headers (those another target includes) needs and a
PRIVATE one that such a header includes itself; and a file may include
another target's header, or an outside library's, only where its target
links it, directly or through what those links link PUBLIC (see "links by
need" below).

No folder may hold more sources directly in it than FOLDER_LIMITS allows
(folders inside a `tests/` folder are left out).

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

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
import cmake_files  # noqa: E402
import cpp_sources  # noqa: E402

# The trees that must have a table, as they are named in the section headings.
TREES = ("core", "platform/objectstore", "QMXKit/QMXKit", "Quillmark")

# Trees made of libraries, one folder each: their folders are named with
# their library's folder ("model/Store"), and each library's folders fill
# consecutive layers of the table, so a library includes only those below.
LIBRARY_TREES = ("core",)

# The programs' source roots: one needs a table of its own once it has
# sub-folders of source (besides `tests/`); a single-file program needs none.
PROGRAM_ROOTS = ("Quillmark", "helper", "widgets", "widgets-extension", "share-extension",
                 "QMIntents", "QMIntentsExtension", "Quillmark_Safari_Extension",
                 "cli/Shellwork", "cli/quillmark2", "cli/signing")

# How an include names a file of the repository: the prefix of its text and
# the folder that prefix stands for.
INCLUDE_ROOTS = (("core/", ""), ("QMXKit/", "QMXKit/"),
                 ("Shellwork/", "cli/"), ("Quillmark/", ""), ("widgets/", ""), ("platform/", ""),
                 ("QMIntents/", ""), ("QMIntentsExtension/", ""), ("widgets-extension/", ""),
                 ("share-extension/", ""), ("Quillmark_Safari_Extension/", ""), ("helper/", ""))

# Files at a tree's root (not in any sub-folder) belong to this pseudo-folder.
ROOT_FOLDER = "."

SOURCE_SUFFIXES = cpp_sources.SOURCE_SUFFIXES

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
    if tree in LIBRARY_TREES:
        folders = set()
        for library in sorted(os.listdir(os.path.join(repo, tree))):
            if os.path.isdir(os.path.join(repo, tree, library)):
                folders |= {f"{library}/{folder}" for folder in _folders_in(repo, f"{tree}/{library}")}
        return folders
    return _folders_in(repo, tree)


def _folders_in(repo, tree):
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
    return cpp_sources.source_files(repo, under=tree)


def place_of(tree, path):
    """(folder, is_test) of a repository-relative path inside `tree`;
    folder None marks the root `tests/` folder."""
    parts = path[len(tree) + 1:].split("/")
    is_test = "tests" in parts[:-1]
    if len(parts) == 1:
        return ROOT_FOLDER, False
    if parts[0] == "tests":
        return None, True
    if tree in LIBRARY_TREES:
        library, rest = parts[0], parts[1:]
        if len(rest) == 1 or rest[0] == "tests":
            return f"{library}/{ROOT_FOLDER}", is_test
        return f"{library}/{rest[0]}", is_test
    return parts[0], is_test


def library_violations(doc_path, tree, table):
    """A layer of a library tree holds the folders of one library, and each
    library's layers follow one another."""
    violations, seen, previous = [], [], None
    for name, folders in table.layers:
        libraries = sorted({folder.split("/")[0] for folder in folders})
        if len(libraries) > 1:
            violations.append(f"{doc_path}: layer {name} of {tree}/ holds folders of {', '.join(libraries)}")
            continue
        if not libraries or libraries[0] == previous:
            continue
        if libraries[0] in seen:
            violations.append(f"{doc_path}: the layers of {tree}/{libraries[0]} do not follow one another "
                              f"(layer {name})")
        seen.append(libraries[0])
        previous = libraries[0]
    return violations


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


def check(repo, doc_path, qt_header_roots=None):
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
        if tree in LIBRARY_TREES:
            violations += library_violations(doc_path, tree, table)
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
    across, crossed = tree_order_violations(repo)
    violations += across
    figures.append(f"trees: {crossed} includes between trees checked, {len(across)} against the trees' order")
    qt_modules = qt_header_modules(qt_header_roots or QT_HEADER_ROOTS)
    needless, figure = link_need_violations(repo, tree_roots(repo), qt_modules)
    violations += needless
    figures.append(figure)
    oversized, figure = folder_size_violations(repo)
    violations += oversized
    figures.append(figure)
    figures.append(f"layers: {checked} includes in {len(trees)} trees checked, "
                   f"{len(violations)} violations")
    return violations, figures


# --- the trees' order -------------------------------------------------------

# The trees, lowest level first. A target may link targets of its own level
# and below only; a file may include another tree only where a target of its
# own tree links a target of that tree, directly or through others (a test
# file: any target of its tree, the test programs too; any other file: the
# tree's libraries and programs). "platform/*" makes each platform folder a
# tree of its own, so the platform libraries include only what they link.
TREE_LEVELS = (
    ("platform", ("platform/*",)),
    ("core", ("core",)),
    ("kit", ("QMXKit",)),
    ("widgets and intents", ("widgets", "QMIntents")),
    ("programs", ("Quillmark", "helper", "cli", "widgets-extension", "share-extension",
                  "QMIntentsExtension", "Quillmark_Safari_Extension")),
)

CMAKE_VARIABLE_RE = re.compile(r"\$\{(\w+)\}")

# The keywords of the target-making commands: what follows each up to the
# next keyword. The first argument is the target's name.
TARGET_COMMANDS = {
    "qm_add_library": ("library", {"SOURCES", "LINKS", "INCLUDE_ROOT"}),
    "qm_add_core_library": ("library", {"SOURCES", "ENTITY_CLASSES", "LINKS"}),
    "qm_add_program": ("library", {"SOURCES", "LINKS", "IDENTIFIER", "DISPLAY_NAME"}),
    "qm_add_test": ("test", {"SOURCES", "LINKS", "SHARDS", "WITH_SESSION_BUS", "WIDGETS", "XVFB"}),
    "qm_add_xvfb_test": ("test", {"SOURCES", "LINKS", "SHARDS"}),
    "qm_add_benchmark": ("library", {"SOURCES", "LINKS"}),
}
# The commands that make programs (the others make libraries or tests).
PROGRAM_COMMANDS = {"qm_add_program", "qm_add_benchmark"}
# What every test program links besides its LINKS (qm_add_test).
IMPLICIT_TEST_LINKS = ["qm_test_support", "qm_test_main", "qm_test_main_widgets"]
LINK_SCOPES = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE"}
# A package's include folders named for a target: ${JAVASCRIPTCORE_INCLUDE_DIRS}.
PACKAGE_INCLUDE_DIRS_RE = re.compile(r"\$\{(\w+)_INCLUDE_DIRS\}")
LIBRARY_KINDS = {"STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "EXCLUDE_FROM_ALL"}


def tree_roots(repo):
    """{tree root: level index} of the trees that exist."""
    roots = {}
    for index, (_, patterns) in enumerate(TREE_LEVELS):
        for pattern in patterns:
            if pattern.endswith("/*"):
                parent = pattern[:-2]
                base = os.path.join(repo, parent)
                if os.path.isdir(base):
                    for entry in sorted(os.listdir(base)):
                        if os.path.isdir(os.path.join(base, entry)):
                            roots[f"{parent}/{entry}"] = index
            elif os.path.isdir(os.path.join(repo, pattern)):
                roots[pattern] = index
    return roots


class CMakeTarget:
    def __init__(self, name, tree, cmake, is_test, kind="library"):
        self.name, self.tree, self.cmake, self.is_test = name, tree, cmake, is_test
        self.kind = kind  # "library", "interface", "object", "program" or "test"
        self.links = []
        self.scoped_links = []  # (PUBLIC, PRIVATE or INTERFACE, link) as named
        self.sources = []  # repository-relative paths
        self.loaded = []  # libraries it loads on first use (QM_LOADED_LIBRARIES)
        self.packages = set()  # packages whose headers it sees without linking them
        self.implicit_links = []  # what its making command links besides its LINKS
        self.unincluded = []  # links it keeps without including them (QM_LINKED_WITHOUT_INCLUDES)
        self.include_folders = []  # repository folders its includes are looked up in
        self.header_only = []  # targets whose headers it includes without linking (QM_INCLUDED_WITHOUT_LINKS)


def cmake_targets(repo, roots, with_bench=False):
    """{name: CMakeTarget} of the CMakeLists.txt files inside the trees
    (and bench/ with `with_bench`). Variables set in a file, or in the
    CMakeLists.txt of a folder above it, are expanded in it; a target is a
    test target when a test command makes it or all its sources sit in a
    `tests/` folder."""
    targets = {}
    folders = list(roots) + (["bench"] if with_bench and os.path.isdir(os.path.join(repo, "bench")) else [])
    for root in folders:
        for directory, subdirs, files in os.walk(os.path.join(repo, root)):
            subdirs.sort()
            if "CMakeLists.txt" in files:
                path = os.path.relpath(os.path.join(directory, "CMakeLists.txt"), repo)
                with open(os.path.join(repo, path), encoding="utf-8") as handle:
                    _read_targets(handle.read(), root, path, targets, _inherited_variables(repo, path))
    return targets


def _inherited_variables(repo, cmake):
    """The variables the CMakeLists.txt files of the folders above `cmake`
    set (a source root such as QMCORE_SOURCE_ROOT)."""
    variables = {}
    parts = os.path.dirname(cmake).split("/") if os.path.dirname(cmake) else []
    for length in range(len(parts)):
        above = "/".join(parts[:length] + ["CMakeLists.txt"])
        if os.path.isfile(os.path.join(repo, above)):
            with open(os.path.join(repo, above), encoding="utf-8") as handle:
                _read_targets(handle.read(), None, above, None, variables)
    return variables


def _folder_variable(cmake):
    """A folder as the CMake variables name it: "/" and the folder from the
    repository's root ("" for the root itself)."""
    folder = os.path.dirname(cmake)
    return "/" + folder if folder else ""


def _named_sources(cmake, words):
    """The repository-relative paths of the source files among `words`."""
    sources = []
    for word in words:
        for part in word.split(" "):
            if "$" in part or not part.endswith(SOURCE_SUFFIXES + (".c",)):
                continue
            path = part[1:] if part.startswith("/") else os.path.join(os.path.dirname(cmake), part)
            sources.append(os.path.normpath(path).replace(os.sep, "/"))
    return sources


def _scoped(words, scope):
    """(scope, link) of the words of a link list, whose scope keywords
    change the scope of the links after them."""
    links = []
    for word in words:
        if word in LINK_SCOPES:
            scope = word.replace("LINK_", "")
        elif word and not word.startswith(("-", "$<")):
            links.append((scope, word))
    return links


def _read_targets(text, tree, cmake, targets, variables=None):
    """Reads the targets a CMake file makes into `targets`; with `targets`
    None only the variables it sets, into `variables`."""
    variables = {} if variables is None else variables
    folder = _folder_variable(cmake)
    variables.update({"CMAKE_CURRENT_SOURCE_DIR": [folder], "CMAKE_CURRENT_LIST_DIR": [folder],
                      "PROJECT_SOURCE_DIR": [""], "CMAKE_SOURCE_DIR": [""]})

    def expand(arguments):
        words = []
        for argument in arguments:
            argument = argument.strip('"')
            whole = CMAKE_VARIABLE_RE.fullmatch(argument)
            if whole:
                words += variables.get(whole.group(1), [])
            else:
                words.append(CMAKE_VARIABLE_RE.sub(lambda m: " ".join(variables.get(m.group(1), [])), argument))
        return words

    def sources_all_tests(sources):
        return bool(sources) and all("tests/" in source for source in sources)

    for command, arguments, _ in cmake_files.commands(text):
        words = expand(arguments)
        if not words:
            continue
        if command == "set":
            values = words[1:]
            variables[words[0]] = values[:values.index("CACHE")] if "CACHE" in values else values
        elif command == "list" and len(words) > 1 and words[0] == "APPEND":
            variables.setdefault(words[1], []).extend(words[2:])
        elif command == "list" and len(words) > 1 and words[0] == "REMOVE_ITEM":
            removed = set(words[2:])
            variables[words[1]] = [word for word in variables.get(words[1], []) if word not in removed]
        elif command == "list" and len(words) > 4 and words[0] == "FILTER" and words[3] == "REGEX":
            pattern, keep = re.compile(words[4]), words[2] == "INCLUDE"
            variables[words[1]] = [word for word in variables.get(words[1], []) if bool(pattern.search(word)) == keep]
        elif targets is None:
            continue
        elif command in TARGET_COMMANDS:
            kind, keywords = TARGET_COMMANDS[command]
            groups, current = {}, None
            for word in words[1:]:
                if word in keywords:
                    current = groups.setdefault(word, [])
                elif current is not None:
                    current.append(word)
            sources = _named_sources(cmake, groups.get("SOURCES", []))
            target = CMakeTarget(words[0], tree, cmake,
                                 kind == "test" or sources_all_tests(sources),
                                 "program" if command in PROGRAM_COMMANDS else kind)
            target.sources = sources
            links = [word for word in groups.get("LINKS", []) if word not in LINK_SCOPES]
            target.links += links
            target.scoped_links += _scoped(groups.get("LINKS", []),
                                           "PUBLIC" if target.kind == "library" else "PRIVATE")
            if kind == "test":
                target.links += IMPLICIT_TEST_LINKS
                target.implicit_links = IMPLICIT_TEST_LINKS + ["GTest::gtest", "GTest::gmock"]
            elif command == "qm_add_benchmark":
                target.implicit_links = ["benchmark::benchmark"]
            targets[words[0]] = target
        elif command in ("add_library", "add_executable"):
            if "IMPORTED" in words or "ALIAS" in words:
                continue
            sources = [word for word in words[1:] if word not in LIBRARY_KINDS]
            kind = "program" if command == "add_executable" else \
                "interface" if "INTERFACE" in words[1:2] else "object" if "OBJECT" in words[1:2] else "library"
            target = CMakeTarget(words[0], tree, cmake, sources_all_tests(sources), kind)
            target.sources = _named_sources(cmake, sources)
            targets[words[0]] = target
        elif command == "target_link_libraries" and words[0] in targets:
            target = targets[words[0]]
            target.links += [word for word in words[1:] if word not in LINK_SCOPES]
            target.scoped_links += _scoped(words[1:], "PRIVATE" if target.kind in ("program", "test") else "PUBLIC")
        elif command == "target_sources" and words[0] in targets:
            targets[words[0]].sources += _named_sources(cmake, [word for word in words[1:] if word not in LINK_SCOPES])
        elif command == "set_property" and words[:1] == ["TARGET"] and "QM_LOADED_LIBRARIES" in words:
            named = words[1:words.index("PROPERTY")]
            loaded = words[words.index("QM_LOADED_LIBRARIES") + 1:]
            for name in named:
                if name in targets:
                    targets[name].loaded += loaded
        elif command == "set_property" and words[:1] == ["TARGET"] and "QM_LINKED_WITHOUT_INCLUDES" in words:
            for name in words[1:words.index("PROPERTY")]:
                if name in targets:
                    targets[name].unincluded += words[words.index("QM_LINKED_WITHOUT_INCLUDES") + 1:]
        elif command == "set_property" and words[:1] == ["TARGET"] and "QM_INCLUDED_WITHOUT_LINKS" in words:
            for name in words[1:words.index("PROPERTY")]:
                if name in targets:
                    targets[name].header_only += words[words.index("QM_INCLUDED_WITHOUT_LINKS") + 1:]
        elif command == "target_include_directories" and words[0] in targets:
            # A library opened at run time: its headers without its link.
            for argument in arguments[1:]:
                package = PACKAGE_INCLUDE_DIRS_RE.fullmatch(argument.strip('"'))
                if package:
                    targets[words[0]].packages.add(package.group(1))
            targets[words[0]].include_folders += [word[1:] for word in words[1:] if word.startswith("/")]


def linked_trees(targets):
    """{tree: (trees its libraries and programs link, trees any of its
    targets links)}, each counting the tree itself, links followed through."""
    closure = {}

    def reach(name, seen):
        if name in seen or name not in targets:
            return
        seen.add(name)
        for link in targets[name].links:
            reach(link, seen)

    for name, target in targets.items():
        seen = set()
        reach(name, seen)
        trees = {targets[other].tree for other in seen}
        code, tests = closure.setdefault(target.tree, (set([target.tree]), set([target.tree])))
        tests |= trees
        if not target.is_test:
            code |= trees
    return closure


def tree_order_violations(repo):
    """(violations, number of includes across trees checked)."""
    roots = tree_roots(repo)
    level_name = {root: TREE_LEVELS[index][0] for root, index in roots.items()}
    targets = cmake_targets(repo, roots)
    violations = []
    for name, target in sorted(targets.items()):
        for link in sorted(set(target.links)):
            other = targets.get(link)
            if other is not None and roots[other.tree] > roots[target.tree]:
                violations.append(
                    f"{target.cmake}: {name} ({level_name[target.tree]}) links {link} of "
                    f"{other.tree}/ (higher tree, {level_name[other.tree]})")
    closure = linked_trees(targets)
    resolver = IncludeResolver(repo, tuple(roots))
    checked = 0
    for root in roots:
        code, tests = closure.get(root, ({root}, {root}))
        for path, number, target_tree, target in scan_includes(repo, root, resolver):
            if target_tree == root:
                continue
            checked += 1
            is_test = "tests" in path[len(root) + 1:].split("/")[:-1]
            if target_tree in (tests if is_test else code):
                continue
            if roots[target_tree] > roots[root]:
                why = f"higher tree, {level_name[target_tree]}"
            else:
                why = f"{'its tests link' if is_test else 'it links'} nothing of it"
            violations.append(f"{path}:{number}: {root}/ includes {target} of {target_tree}/ ({why})")
    return violations, checked


# --- links by need ----------------------------------------------------------

# Each target links what its own sources and headers include, and only that:
# PUBLIC where one of its headers includes it (a target linking it sees those
# headers too), PRIVATE where only its sources do. A file's owners are the
# targets that list it, or for a header the targets that list a source of its
# name beside it, or else those with sources in its folder or the nearest
# folder above. A file may include another target's header only where one of
# its owners links that target: directly, or through the PUBLIC links of what
# it links. A library loaded on first use (QM_LOADED_LIBRARIES) is reached
# through its loader, and may include its loader's headers; a target that
# names a package's include folders (${X_INCLUDE_DIRS}) opens that library at
# run time and may include its headers without linking it. A CMake file says
# where a target keeps a link no file of it includes (the property
# QM_LINKED_WITHOUT_INCLUDES) or includes a library's inline code without
# linking it (QM_INCLUDED_WITHOUT_LINKS), each with a comment saying why.

# The outside libraries, each with the included names that show it is used
# (prefixes). Qt's modules go by their header folders (QT_HEADER_ROOTS), ICU's
# two libraries by ICU_I18N_HEADERS.
OUTSIDE_LIBRARIES = {
    "OpenSSL::Crypto": ("openssl/",),
    "nlohmann_json::nlohmann_json": ("nlohmann/",),
    "SQLite::SQLite3": ("sqlite3.h",),
    "PkgConfig::SODIUM": ("sodium.h", "sodium/"),
    "ZLIB::ZLIB": ("zlib.h",),
    "PkgConfig::LIBZIP": ("zip.h",),
    "CLD2::CLD2": ("cld2/",),
    "PkgConfig::GEOGRAPHICLIB": ("GeographicLib/",),
    "GeographicLib::Static": ("GeographicLib/",),
    "PkgConfig::PLIST": ("plist/",),
    "PkgConfig::FFMPEG": ("libavcodec/", "libavformat/", "libavutil/", "libswscale/", "libswresample/"),
    "PkgConfig::LIBHEIF": ("libheif/",),
    "PkgConfig::EXIV2": ("exiv2/",),
    "PkgConfig::LIBICAL": ("libical/",),
    "PkgConfig::HUNSPELL": ("hunspell",),
    "PkgConfig::LIBQRENCODE": ("qrencode.h",),
    "PkgConfig::ZBAR": ("zbar.h", "zbar/"),
    "PkgConfig::XSCRNSAVER": ("X11/",),
    "PkgConfig::AGENT_XCB": ("xcb/",),
    # libsecret's headers are GLib's API.
    "PkgConfig::GLIB2": ("glib.h", "glib/", "gio/", "libsecret/"),
    "PkgConfig::LIBSECRET": ("libsecret/",),
    "PkgConfig::POPPLER_QT6": ("poppler/", "poppler-qt6.h"),
    "PkgConfig::JAVASCRIPTCORE": ("JavaScriptCore/",),
    "PkgConfig::QM_BENCH_DUKTAPE": ("duktape.h",),
    "xcb": ("xcb/",),
    "GTest::gtest": ("gtest/",),
    "GTest::gmock": ("gmock/",),
    "benchmark::benchmark": ("benchmark/",),
    "ICU::uc": ("unicode/",),
    "ICU::i18n": ("unicode/",),
}
# What an outside library brings with it: linking it reaches these too.
OUTSIDE_LINKS = {"ICU::i18n": ("ICU::uc",), "GTest::gmock": ("GTest::gtest",)}
# Qt's modules and the modules each links in its interface.
QT_MODULE_LINKS = {
    "Gui": ("Core",), "Widgets": ("Gui",), "Network": ("Core",), "DBus": ("Core",), "Test": ("Core",),
    "Concurrent": ("Core",), "Positioning": ("Core",), "Multimedia": ("Gui", "Network"),
    "MultimediaWidgets": ("Multimedia", "Widgets"), "Pdf": ("Gui",), "PrintSupport": ("Widgets",),
    "WebEngineCore": ("Gui", "Network"), "WebEngineWidgets": ("WebEngineCore", "Widgets", "PrintSupport"),
    "Svg": ("Gui",), "OpenGL": ("Gui",), "Xml": ("Core",), "Qml": ("Network",),
}
# Where Qt's headers are (the first that exists): a class header such as
# <QColor> is the module whose folder holds it.
QT_HEADER_ROOTS = ("/usr/include/x86_64-linux-gnu/qt6", "/usr/include/aarch64-linux-gnu/qt6", "/usr/include/qt6")
# The headers of ICU's i18n library (the others are its common library's).
ICU_I18N_HEADERS = set("""alphaindex basictz calendar choicfmt coleitr coll compactdecimalformat curramt currpinf
currunit datefmt dcfmtsym decimfmt displayoptions dtfmtsym dtitvfmt dtitvinf dtptngen dtrule fieldpos fmtable format
formattednumber formattedvalue fpositer gender gregocal listformatter measfmt measunit measure msgfmt nounit
numberformatter numberrangeformatter numfmt numsys plurfmt plurrule rbnf rbtz regex region reldatefmt
scientificnumberformatter search selfmt simpletz smpdtfmt sortkey stsearch tblcoll timezone tmunit tmutamt tmutfmt
translit tzfmt tznames tzrule tztrans ucal ucol ucoleitr ucsdet udat udateintervalformat udatpg udisplaycontext
udisplayoptions ufieldpositer uformattable uformattedvalue ugender ulistformatter ulocdata umsg unirepl unum
unumberformatter unumsys upluralrules uregex uregion ureldatefmt usearch uspoof utmscale utrans vtzone""".split())
HEADER_SUFFIXES = (".h", ".hpp")


def qt_header_modules(roots=QT_HEADER_ROOTS):
    """{header name: Qt module} from the first Qt header folder found, or
    None when there is none (every Qt module then counts as included by
    any Qt class header)."""
    for root in roots:
        if not os.path.isdir(root):
            continue
        modules = {}
        for folder in sorted(os.listdir(root)):
            if folder.startswith("Qt") and os.path.isdir(os.path.join(root, folder)):
                for name in os.listdir(os.path.join(root, folder)):
                    modules.setdefault(name, folder[2:])
        return modules
    return None


class OutsideIncludes:
    """Which outside library an included name belongs to."""

    def __init__(self, qt_modules):
        self.qt_modules = qt_modules

    def libraries(self, text):
        """The links that an include of `text` uses (a set, empty for the
        standard and the system's own headers)."""
        if text.startswith("unicode/"):
            stem = os.path.splitext(text[len("unicode/"):])[0]
            return {"ICU::i18n" if stem in ICU_I18N_HEADERS else "ICU::uc"}
        found = {name for name, prefixes in OUTSIDE_LIBRARIES.items()
                 if not name.startswith("ICU::") and text.startswith(prefixes)}
        if found:
            return found
        first = text.split("/")[0]
        if "/" in text and first.startswith("Qt") and first[2:] in QT_MODULE_LINKS | {"Core": ()}:
            return {"Qt6::" + first[2:]}
        if self.qt_modules is None:
            return {"Qt6::*"} if re.fullmatch(r"Q[A-Z]\w*", text) else set()
        module = self.qt_modules.get(text)
        return {"Qt6::" + module} if module else set()

    @staticmethod
    def known(link):
        return link in OUTSIDE_LIBRARIES or (link.startswith("Qt6::") and link[5:] in QT_MODULE_LINKS | {"Core": ()})

    @staticmethod
    def brought(link):
        if link.startswith("Qt6::"):
            return ["Qt6::" + module for module in QT_MODULE_LINKS.get(link[5:], ())]
        return list(OUTSIDE_LINKS.get(link, ()))


def file_owners(repo, targets, folders):
    """{repository-relative path: set of target names} of the sources and
    headers under `folders`."""
    listed, by_stem, by_folder = {}, {}, {}
    for name, target in targets.items():
        for source in target.sources:
            listed.setdefault(source, set()).add(name)
            folder, base = os.path.split(source)
            by_stem.setdefault((folder, os.path.splitext(base)[0]), set()).add(name)
            by_folder.setdefault(folder, set()).add(name)
    owners = {}
    for root in folders:
        for path in source_files(repo, root):
            if path in listed:
                owners[path] = listed[path]
                continue
            if not path.endswith(HEADER_SUFFIXES):
                continue
            folder, base = os.path.split(path)
            found = by_stem.get((folder, os.path.splitext(base)[0]))
            while not found and folder:
                found = by_folder.get(folder)
                folder = os.path.dirname(folder)
            if found:
                owners[path] = found
    return owners


def file_includes(repo, path, resolver, outside, include_folders=()):
    """Yields (line, included text, [in-tree paths], {outside links}); a
    quoted name is also looked up in `include_folders`."""
    with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as handle:
        for number, line in enumerate(handle, start=1):
            match = INCLUDE_RE.match(line)
            if not match:
                continue
            text = match.group(2)
            inside = []
            if match.group(1) == '"' or names_repository_file(text):
                inside = [found for _, found in resolver.resolve(path, text)]
            if not inside and match.group(1) == '"':
                inside = [os.path.join(folder, text) for folder in include_folders
                          if os.path.isfile(os.path.join(repo, folder, text))][:1]
            yield number, text, inside, (set() if inside else outside.libraries(text))


def target_reach(targets, name):
    """What a target's files may include: the targets and outside
    libraries it links, what those link PUBLIC (or INTERFACE), further
    through theirs, the libraries loaded by any of them, its own loaded
    libraries and, for a loaded library, its loaders and what they reach."""
    loaders = [other for other, target in targets.items() if name in target.loaded]
    own = targets[name]
    reached = set(own.header_only)
    queue = [link for _, link in own.scoped_links] + own.implicit_links + own.loaded + loaders
    for loader in loaders:
        queue += [link for _, link in targets[loader].scoped_links]
    while queue:
        link = queue.pop()
        if link in reached:
            continue
        reached.add(link)
        target = targets.get(link)
        if target is None:
            queue += OutsideIncludes.brought(link)
            continue
        queue += target.loaded
        queue += [other for scope, other in target.scoped_links if scope != "PRIVATE"]
    return reached


def transitive_includes(direct, included_files):
    """{path: what it includes directly or through the files it includes}
    (a fixed point, so include cycles are followed round)."""
    touched = {path: set(found) for path, found in direct.items()}
    changed = True
    while changed:
        changed = False
        for path, inside in included_files.items():
            before = len(touched[path])
            for included in inside:
                touched[path] |= touched.get(included, set())
            changed |= len(touched[path]) != before
    return touched


class LinkNeeds:
    """The links and includes of every target, read once: what each file
    includes (directly and through the headers it includes), who owns each
    file, and what each target reaches through its links."""

    def __init__(self, repo, roots, qt_modules):
        self.folders = list(roots) + (["bench"] if os.path.isdir(os.path.join(repo, "bench")) else [])
        self.targets = cmake_targets(repo, roots, with_bench=True)
        self.owners = file_owners(repo, self.targets, self.folders)
        # A file that targets list is compiled into each, so each must reach
        # what it includes; a header owned by its place, by one of them.
        self.compiled_by = {}
        for name, target in self.targets.items():
            for source in target.sources:
                self.compiled_by.setdefault(source, set()).add(name)
        self._reaches = {}
        self.includes = self._read_includes(repo, OutsideIncludes(qt_modules))
        self._give_test_support_to_its_users()

    def reach_of(self, name):
        if name not in self._reaches:
            self._reaches[name] = target_reach(self.targets, name)
        return self._reaches[name]

    def reaches_library(self, name, library):
        reach = self.reach_of(name)
        if library == "Qt6::*":
            return any(link.startswith("Qt6::") for link in reach)
        return library in reach or library.replace("PkgConfig::", "") in self.targets[name].packages

    def _read_includes(self, repo, outside):
        """{path: [(line, text, [in-tree paths], {outside links})]}."""
        resolver = IncludeResolver(repo, tuple(self.folders))
        includes = {}
        for root in self.folders:
            for path in source_files(repo, root):
                names = sorted(self.owners.get(path, ()))
                folders = [folder for name in names for other in [name, *sorted(self.reach_of(name))]
                           if other in self.targets for folder in self.targets[other].include_folders]
                includes[path] = list(file_includes(repo, path, resolver, outside, folders))
        return includes

    def _is_test_support(self, path):
        found = self.owners.get(path, set())
        return bool(found) and all(self.targets[owner].is_test for owner in found)

    def _give_test_support_to_its_users(self):
        """Test support is compiled into each test program that includes
        it: its headers belong to those programs too, each of which must
        reach what they include."""
        changed = True
        while changed:
            changed = False
            for path, records in self.includes.items():
                users = self.compiled_by.get(path, set()) | self.owners.get(path, set())
                users = {user for user in users if self.targets[user].kind == "test"}
                for _, _, inside, _ in records:
                    for included in inside:
                        compiled = self.compiled_by.setdefault(included, set())
                        if self._is_test_support(included) and not users <= compiled:
                            compiled |= users
                            changed = True

    def include_violations(self):
        """The includes of a target's header or an outside library's that
        the including file's target does not reach."""
        violations = []
        for path, records in self.includes.items():
            names = sorted(self.owners.get(path, ()))
            if not names:
                continue

            def unreached(reaches):
                if self.compiled_by.get(path):
                    return sorted(name for name in self.compiled_by[path] if not reaches(name))
                missing = [name for name in names if not reaches(name)]
                return missing[:1] if len(missing) == len(names) else []

            for number, text, inside, libraries in records:
                for included in inside:
                    other = self.owners.get(included, set())
                    if not other or other & set(names) or self._is_test_support(included):
                        continue
                    for name in unreached(lambda name: other & self.reach_of(name)):
                        violations.append(f"{path}:{number}: {name} includes {included} of "
                                          f"{'/'.join(sorted(other))}, which it does not link")
                if libraries:
                    for name in unreached(lambda name: any(self.reaches_library(name, library)
                                                           for library in libraries)):
                        violations.append(f"{path}:{number}: {name} includes <{text}> of "
                                          f"{' or '.join(sorted(libraries))}, which it does not link")
        return violations

    def uses(self):
        """({target: {link: kinds}} through the headers included too,
        the same for the files' own includes): the kinds are "header" for
        a public header (one a file of another target includes), "source"
        for any other file."""
        direct, included_files, public = {}, {}, set()
        for path, records in self.includes.items():
            direct[path], included_files[path] = set(), []
            for _, _, inside, libraries in records:
                included_files[path] += inside
                direct[path] |= libraries
                for included in inside:
                    direct[path] |= self.owners.get(included, set())
                    if not self.owners.get(included, set()) & self.owners.get(path, set()):
                        public.add(included)
        touched = transitive_includes(direct, included_files)
        through, own = {}, {}
        for path, names in self.owners.items():
            kind = "header" if path in public else "source"
            for name in names:
                for library in touched.get(path, ()):
                    through.setdefault(name, {}).setdefault(library, set()).add(kind)
                for library in direct.get(path, ()):
                    own.setdefault(name, {}).setdefault(library, set()).add(kind)
        return through, own

    def link_violations(self):
        """(violations, links checked) of the links no file of their target
        includes, PUBLIC links no public header needs, PRIVATE ones a public
        header includes, and outside links the check cannot match."""
        through, own = self.uses()
        with_files = {name for names in self.owners.values() for name in names}
        violations, checked = [], 0
        for name, target in sorted(self.targets.items()):
            if name not in with_files:
                continue
            linked = {link for _, link in target.scoped_links}
            violations += [f"{target.cmake}: {name} keeps {link} as linked without includes, but does not link it"
                           for link in target.unincluded if link not in linked]
            for scope, link in target.scoped_links:
                checked += 1
                if link not in target.unincluded:
                    violations += self._link_violations(name, target, scope, link, through, own)
        return violations, checked

    def _link_violations(self, name, target, scope, link, through, own):
        if link in self.targets:
            other = self.targets[link]
            candidates = {link} | set(other.loaded)
            if other.kind == "interface" or not other.sources:
                candidates |= target_reach(self.targets, link)
        elif OutsideIncludes.known(link):
            candidates = {link} | ({"Qt6::*"} if link.startswith("Qt6::") else set())
        else:
            return [f"{target.cmake}: {name} links {link}, whose headers this check does not know "
                    "(OUTSIDE_LIBRARIES in scripts/check-layers.py)"]
        kinds = set().union(*(through.get(name, {}).get(candidate, set()) for candidate in candidates))
        directly = set().union(*(own.get(name, {}).get(candidate, set()) for candidate in candidates))
        if not kinds:
            return [f"{target.cmake}: {name} links {link}, which none of its sources or headers includes"]
        if scope == "PUBLIC" and target.kind == "library" and "header" not in kinds:
            return [f"{target.cmake}: {name} links {link} PUBLIC, which none of its headers includes: "
                    "link it PRIVATE"]
        if scope == "PRIVATE" and target.kind == "library" and "header" in directly:
            return [f"{target.cmake}: {name} links {link} PRIVATE, which one of its headers includes: "
                    "link it PUBLIC"]
        return []


def link_need_violations(repo, roots, qt_modules):
    """(violations, figure line) of the links no file of their target
    includes, PUBLIC links only sources include, unknown outside links and
    includes of what the including target does not link."""
    needs = LinkNeeds(repo, roots, qt_modules)
    links, checked = needs.link_violations()
    violations = needs.include_violations() + links
    with_files = len({name for names in needs.owners.values() for name in names})
    figure = f"links: {checked} links of {with_files} targets checked against their includes"
    if qt_modules is None:
        figure += " (no Qt headers found: any Qt class header counts for every Qt module)"
    return violations, figure


# --- folder sizes ------------------------------------------------------------

# The most sources (files directly in it) a folder may hold, by the tree it
# is in, first match; a folder inside a `tests/` folder has no limit. A
# reader should see what a folder holds from its listing.
FOLDER_LIMITS = (("Quillmark", 40), ("", 60))

# Top folders that hold no source of the system.
NO_SOURCE_TOP_FOLDERS = ("docs", "files", "scripts", "cmake", "info", "translations")


def folder_limit(folder):
    for tree, limit in FOLDER_LIMITS:
        if not tree or folder == tree or folder.startswith(tree + "/"):
            return limit
    return None


def folder_size_violations(repo):
    """(violations, figure line) of the folders holding more sources than their limit."""
    violations, counted, largest = [], 0, (0, "")
    for directory, subdirs, files in os.walk(repo):
        folder = os.path.relpath(directory, repo).replace(os.sep, "/")
        parts = [] if folder == "." else folder.split("/")
        if parts and (parts[0].startswith(("build", ".")) or parts[0] in NO_SOURCE_TOP_FOLDERS
                      or "tests" in parts or "node_modules" in parts):
            subdirs[:] = []
            continue
        subdirs.sort()
        count = sum(1 for name in files if name.endswith(SOURCE_SUFFIXES))
        if not parts or not count:
            continue
        counted += 1
        largest = max(largest, (count, folder))
        limit = folder_limit(folder)
        if count > limit:
            violations.append(f"{folder}/: {count} sources, more than {limit} in one folder; "
                              "split it into sub-folders by what they do")
    figure = (f"folders: {counted} folders of source, the largest {largest[1]}/ with {largest[0]}, "
              f"{len(violations)} over their limit")
    return sorted(violations), figure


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

### Core (`core/`)

| layer | folders | may include |
|---|---|---|
| base | `base/Low/`, `base/Side/` | platform only |
| model | `model/Mid/` | base |
| entities | `entities/Entries/` | model |
| root | `root/Top/` | everything |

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
    "set(QMCORE_SOURCES base/Low/QMBase.cpp base/Side/B.cpp model/Mid/QMThing.cpp\n"
    "  entities/Entries/Entry/QMEntry.cpp root/Top/Root.cpp)\n"
    "qm_generate_entities(TARGET QMCore\n"
    "  MODEL ${CMAKE_CURRENT_SOURCE_DIR}/root/Top/model.json\n"
    "  BASE_HEADER core/base/Low/QMBase.h)\n"
    "qm_add_library(QMCore\n"
    "  SOURCES ${QMCORE_SOURCES}\n"
    "  LINKS platform_objectstore # a comment names no link: QMXKit\n"
    "  Qt6::Core)\n"
    "qm_add_test(QMCore_tests SOURCES ${QMCORE_TEST_SOURCES} LINKS QMCore)\n")

# The link graph of the made-up trees. The core reaches the foundation only
# through the store; the application names its links in a variable.
SELF_TEST_CMAKE_FILES = {
    "platform/foundation/CMakeLists.txt":
        "qm_add_library(platform_foundation\n  SOURCES PropertyList.cpp\n  LINKS Qt6::Core)\n"
        # A reader the foundation loads on first use: it includes its loader's
        # headers, and what links the loader reaches its own.
        "qm_add_library(platform_plist SOURCES plist/Reader.cpp LINKS PRIVATE Qt6::Core)\n"
        "set_property(TARGET platform_foundation PROPERTY QM_LOADED_LIBRARIES platform_plist)\n",
    "platform/objectstore/CMakeLists.txt":
        "qm_add_library(platform_objectstore SOURCES Error.cpp value/V.cpp LINKS platform_foundation)\n"
        "qm_add_test(platform_objectstore_tests SOURCES tests/T.cpp LINKS platform_objectstore)\n",
    "platform/testsupport/CMakeLists.txt": "add_library(qm_test_support STATIC TestHome.cpp)\n",
    "QMXKit/CMakeLists.txt":
        "qm_add_library(QMXKit SOURCES QMXKit/Configuration/Config.cpp QMXKit/DataModel/Kit.cpp LINKS QMCore)\n",
    "widgets/CMakeLists.txt": "qm_add_library(QMWidgets SOURCES Widget.cpp LINKS PRIVATE QMCore Qt6::Widgets)\n",
    "QMIntents/CMakeLists.txt": "qm_add_library(QMIntents SOURCES Intent.cpp LINKS QMCore)\n",
    "helper/CMakeLists.txt":
        "add_library(QuillmarkAgentApp STATIC Agent.cpp)\n"
        "target_link_libraries(QuillmarkAgentApp PUBLIC QMXKit)\n"
        "qm_add_program(QuillmarkAgent SOURCES main.cpp LINKS QuillmarkAgentApp)\n",
    "Quillmark/CMakeLists.txt":
        "set(APP_LINKS QMXKit QMIntents)\n"
        "add_library(QuillmarkApp STATIC ${APP_SOURCES})\n"
        "target_link_libraries(QuillmarkApp PUBLIC ${APP_LINKS} Qt6::Widgets)\n",
}

# Thing's class lives in Mid on the default base; Gadget's lives in Low but
# derives from Thing, so its generated header includes Mid's QMThing.h.
SELF_TEST_MODEL = json.dumps({"entities": [
    {"name": "Thing", "class": "QMThing", "userInfo": {"classHeader": "core/model/Mid/QMThing.h"}},
    {"name": "Gadget", "class": "QMGadget", "parent": "Thing",
     "userInfo": {"classHeader": "core/base/Low/QMGadget.h"}},
]})

CORE = "core/"
STORE = "platform/objectstore/"
KIT = "QMXKit/QMXKit/"

# A tree whose includes all run downwards (tests also to the top layer).
SELF_TEST_CLEAN = {
    **SELF_TEST_CMAKE_FILES,
    "docs/ARCHITECTURE.md": SELF_TEST_DOC,
    "core/CMakeLists.txt": SELF_TEST_CMAKE,
    "platform/foundation/Archives/PropertyList.cpp": '#include "platform/foundation/QMError.h"\n',
    "platform/foundation/QMError.h": "#pragma once\n#include <QString>\n",
    "platform/foundation/plist/Reader.cpp": '#include "platform/foundation/plist/Reader.h"\n#include <QString>\n',
    "platform/foundation/plist/Reader.h": '#pragma once\n#include "platform/foundation/QMError.h"\n',
    "platform/testsupport/TestHome.h": "#pragma once\n",
    CORE + "entities/Entries/Entry/QMEntry.cpp": '#include "core/model/Mid/QMThing.h"\n',
    "widgets/Widget.cpp": '#include "core/root/Top/Root.h"\n#include <QWidget>\n',
    "QMIntents/Intent.h": '#include "core/base/Low/QMBase.h"\n',
    CORE + "root/Top/model.json": SELF_TEST_MODEL,
    CORE + "base/Low/QMBase.h": '#include "platform/foundation/QMError.h"\n',
    CORE + "base/Side/B.h": '#include "core/base/Low/QMBase.h"\n',
    CORE + "model/Mid/QMThing.h": '#include "_QMThing.h"\n#include <core/base/Side/B.h>\n',
    CORE + "model/Mid/tests/ThingTest.cpp": '#include "core/root/Top/Root.h"\n#include "Helper.h"\n'
                                      '#include "platform/testsupport/TestHome.h"\n',
    CORE + "model/Mid/tests/Helper.h": "#pragma once\n",
    CORE + "root/Top/Root.h": '#include <core/model/Mid/QMThing.h>\n#include "platform/objectstore/Error.h"\n'
                              '#include <QString>\n',
    CORE + "root/Top/Root.cpp": '#include "Root.h"\n',
    STORE + "Error.h": '#pragma once\n#include "platform/foundation/QMError.h"\n',
    STORE + "Error.cpp": '#include "platform/objectstore/Error.h"\n#include "platform/foundation/plist/Reader.h"\n',
    STORE + "value/V.h": '#include "platform/objectstore/Error.h"\n',
    STORE + "context/Ctx.h": '#include "platform/objectstore/value/V.h"\n',
    STORE + "tests/T.cpp": '#include "platform/objectstore/context/Ctx.h"\n',
    # A test may close a loop between folders: tests are no part of the graph.
    CORE + "base/Low/tests/LowTest.cpp": '#include "core/base/Side/B.h"\n',
    KIT + "Configuration/Config.h": '#include "core/base/Low/QMBase.h"\n',
    KIT + "DataModel/Kit.cpp": '#include "QMXKit/Configuration/Config.h"\n#include "core/root/Top/Root.h"\n',
    # A program of one file needs no table.
    "helper/main.cpp": '#include "QMXKit/DataModel/Kit.h"\n#include "helper/Agent.h"\n',
    "helper/Agent.h": '#pragma once\n#include "QMXKit/Configuration/Config.h"\n',
    # The application names its files from the repository's root.
    "Quillmark/main.cpp": '#include "Quillmark/Shell/App.h"\n',
    "Quillmark/desktop/quillmark.desktop": "[Desktop Entry]\n",
    "Quillmark/Windows/Registry.h": '#include "QMXKit/Configuration/Config.h"\n',
    "Quillmark/Timeline/Timeline.h": '#include "Quillmark/Windows/Registry.h"\n',
    "Quillmark/Media/Media.h": '#include "Quillmark/Windows/Registry.h"\n',
    "Quillmark/Shell/App.h": '#include "Quillmark/Timeline/Timeline.h"\n#include "Quillmark/Media/Media.h"\n'
                             '#include "QMIntents/Intent.h"\n',
    "Quillmark/Timeline/tests/TimelineTest.cpp": '#include "Quillmark/Shell/App.h"\n',
    "Quillmark/tests/ProgramTest.cpp": '#include "Quillmark/Shell/App.h"\n',
}

# (name, files changed from the clean tree, the lines the check must print)
SELF_TEST_CASES = [
    ("clean tree", {}, []),
    ("upward includes", {
        CORE + "base/Low/QMBase.h": '#include "core/model/Mid/QMThing.h"\n',
        CORE + "base/Side/B.h": '#include "_QMThing.h"\n',
        CORE + "base/Low/QMGadget.h": '#include "_QMGadget.h"\n',
        CORE + "base/Side/tests/BTest.cpp": '#include "core/model/Mid/QMThing.h"\n#include "core/root/Top/Root.h"\n',
        STORE + "value/V.h": '#include "platform/objectstore/context/Ctx.h"\n',
    }, [
        CORE + "base/Low/QMBase.h:1: base/Low (base) includes model/Mid (higher layer model)",
        CORE + "base/Low/QMGadget.h:1: base/Low (base) includes model/Mid (higher layer model)",
        CORE + "base/Side/B.h:1: base/Side (base) includes model/Mid (higher layer model)",
        CORE + "base/Side/tests/BTest.cpp:1: base/Side (base) includes model/Mid (higher layer model)",
        STORE + "value/V.h:1: value (values) includes context (higher layer objects)",
        # An upward include that closes a loop is a cycle as well.
        "core: folders in a cycle: base/Low base/Side model/Mid\n"
        "  core/base/Low/QMBase.h:1: base/Low includes model/Mid (core/model/Mid/QMThing.h) (and 1 more)\n"
        "  core/base/Side/B.h:1: base/Side includes base/Low (core/base/Low/QMBase.h)\n"
        "  core/base/Side/B.h:1: base/Side includes model/Mid (core/model/Mid/QMThing.h)",
        "platform/objectstore: folders in a cycle: context value\n"
        "  platform/objectstore/value/V.h:1: value includes context (platform/objectstore/context/Ctx.h)",
    ]),
    ("folders in no layer or in two", {
        CORE + "base/Loose/D.h": "#pragma once\n",
        "docs/ARCHITECTURE.md": SELF_TEST_DOC.replace("| `model/Mid/` |", "| `model/Mid/`, `base/Low/` |"),
    }, [
        "docs/ARCHITECTURE.md: core/base/Low is in more than one layer",
        "docs/ARCHITECTURE.md: core/base/Loose is in no layer",
        "docs/ARCHITECTURE.md: layer model of core/ holds folders of base, model",
    ]),
    ("a library whose layers are apart", {
        "docs/ARCHITECTURE.md": SELF_TEST_DOC.replace("| entities | `entities/Entries/` | model |",
                                                      "| entities | `entities/Entries/` | model |\n"
                                                      "| more base | `base/Loose/` | base |"),
        CORE + "base/Loose/D.h": "#pragma once\n",
    }, [
        "docs/ARCHITECTURE.md: the layers of core/base do not follow one another (layer more base)",
    ]),
    ("two folders of one layer including each other", {
        CORE + "base/Low/QMBase.h": '#include "platform/foundation/QMError.h"\n#include "core/base/Side/B.h"\n',
    }, [
        "core: folders in a cycle: base/Low base/Side\n"
        "  core/base/Low/QMBase.h:2: base/Low includes base/Side (core/base/Side/B.h)\n"
        "  core/base/Side/B.h:1: base/Side includes base/Low (core/base/Low/QMBase.h)",
    ]),
    ("the kit including upwards", {
        KIT + "Configuration/Config.h": '#include "core/base/Low/QMBase.h"\n#include "QMXKit/DataModel/Kit.h"\n',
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
    ("includes into higher trees", {
        CORE + "entities/Entries/Entry/QMEntry.cpp": '#include "core/model/Mid/QMThing.h"\n'
                                      '#include "Quillmark/Shell/QuillmarkAppDelegate.h"\n'
                                      '#include "QMXKit/Controls/QMXButtons.h"\n',
        "platform/foundation/Archives/PropertyList.cpp": '#include "platform/foundation/QMError.h"\n'
                                                '#include "core/entities/Entries/Entry/QMEntry.h"\n',
        "QMIntents/Intent.h": '#include <Quillmark/Shell/App.h>\n',
    }, [
        CORE + "entities/Entries/Entry/QMEntry.cpp:2: core/ includes Quillmark/Shell/QuillmarkAppDelegate.h of "
               "Quillmark/ (higher tree, programs)",
        CORE + "entities/Entries/Entry/QMEntry.cpp:3: core/ includes QMXKit/QMXKit/Controls/QMXButtons.h of "
               "QMXKit/ (higher tree, kit)",
        "platform/foundation/Archives/PropertyList.cpp:2: platform/foundation/ includes "
        "core/entities/Entries/Entry/QMEntry.h of core/ (higher tree, core)",
        "QMIntents/Intent.h:1: QMIntents/ includes Quillmark/Shell/App.h of Quillmark/ (higher tree, programs)",
    ]),
    ("trees that include what they do not link", {
        "platform/foundation/Archives/PropertyList.cpp": '#include "platform/objectstore/value/V.h"\n',
        "widgets/Widget.cpp": '#include "core/root/Top/Root.h"\n#include "QMIntents/Intent.h"\n#include <QWidget>\n',
        "helper/Agent.cpp": '#include "QMXKit/DataModel/Kit.h"\n#include "Quillmark/Shell/App.h"\n',
    }, [
        "platform/foundation/Archives/PropertyList.cpp:1: platform/foundation/ includes "
        "platform/objectstore/value/V.h of platform/objectstore/ (it links nothing of it)",
        "widgets/Widget.cpp:2: widgets/ includes QMIntents/Intent.h of QMIntents/ (it links nothing of it)",
        "widgets/Widget.cpp:2: QMWidgets includes QMIntents/Intent.h of QMIntents, which it does not link",
        "helper/Agent.cpp:2: helper/ includes Quillmark/Shell/App.h of Quillmark/ (it links nothing of it)",
    ]),
    ("tests include what their test programs link, and nothing more", {
        CORE + "model/Mid/tests/ThingTest.cpp": '#include "core/root/Top/Root.h"\n#include "Helper.h"\n'
                                          '#include "QMXKit/Configuration/Config.h"\n',
        CORE + "base/Low/QMBase.h": '#include "platform/foundation/QMError.h"\n#include "platform/testsupport/TestHome.h"\n',
    }, [
        CORE + "model/Mid/tests/ThingTest.cpp:3: core/ includes QMXKit/QMXKit/Configuration/Config.h of "
               "QMXKit/ (higher tree, kit)",
        CORE + "base/Low/QMBase.h:2: core/ includes platform/testsupport/TestHome.h of "
               "platform/testsupport/ (it links nothing of it)",
        CORE + "base/Low/QMBase.h:2: QMCore includes platform/testsupport/TestHome.h of qm_test_support, which it "
               "does not link",
    ]),
    ("a link into a higher tree", {
        "core/CMakeLists.txt": SELF_TEST_CMAKE.replace("LINKS platform_objectstore", "LINKS platform_objectstore QMXKit"),
    }, [
        "core/CMakeLists.txt: QMCore (core) links QMXKit of QMXKit/ (higher tree, kit)",
        "core/CMakeLists.txt: QMCore links QMXKit, which none of its sources or headers includes",
    ]),
    ("folders holding too many sources", {
        **{f"{CORE}base/Low/Part{index}.h": "#pragma once\n" for index in range(60)},
        **{f"Quillmark/Media/Part{index}.cpp": "int part;\n" for index in range(40)},
        # At the limit, in a tests/ folder, or not sources: no finding.
        **{f"Quillmark/Timeline/Part{index}.cpp": "int part;\n" for index in range(39)},
        **{f"{CORE}model/Mid/tests/Part{index}Test.cpp": "int part;\n" for index in range(70)},
        **{f"Quillmark/desktop/icon{index}.png": "" for index in range(50)},
        **{f"platform/objectstore/value/Part{index}.cpp": "int part;\n" for index in range(59)},
    }, [
        "core/base/Low/: 61 sources, more than 60 in one folder; split it into sub-folders by what they do",
        "Quillmark/Media/: 41 sources, more than 40 in one folder; split it into sub-folders by what they do",
    ]),
    ("links that no file of their target includes", {
        # The foundation links Qt's widgets, though it includes only <QString>;
        # the core links the network module and a library of its tree it never
        # includes (the media player in the foundation, as once here).
        "platform/foundation/CMakeLists.txt": SELF_TEST_CMAKE_FILES["platform/foundation/CMakeLists.txt"].replace(
            "LINKS Qt6::Core)", "LINKS Qt6::Core Qt6::Widgets)"),
        "core/CMakeLists.txt": SELF_TEST_CMAKE.replace("LINKS platform_objectstore", "LINKS platform_objectstore "
                                                       "platform_plist Qt6::Network"),
    }, [
        "platform/foundation/CMakeLists.txt: platform_foundation links Qt6::Widgets, which none of its sources or "
        "headers includes",
        "core/CMakeLists.txt: QMCore links platform_plist, which none of its sources or headers includes",
        "core/CMakeLists.txt: QMCore links Qt6::Network, which none of its sources or headers includes",
    ]),
    ("links PUBLIC that only sources need, PRIVATE that headers need", {
        "widgets/CMakeLists.txt": "qm_add_library(QMWidgets SOURCES Widget.cpp LINKS QMCore Qt6::Widgets)\n",
        "core/CMakeLists.txt": SELF_TEST_CMAKE.replace("LINKS platform_objectstore",
                                                       "LINKS PRIVATE platform_objectstore"),
    }, [
        "widgets/CMakeLists.txt: QMWidgets links QMCore PUBLIC, which none of its headers includes: link it PRIVATE",
        "widgets/CMakeLists.txt: QMWidgets links Qt6::Widgets PUBLIC, which none of its headers includes: link it "
        "PRIVATE",
        "core/CMakeLists.txt: QMCore links platform_objectstore PRIVATE, which one of its headers includes: link it "
        "PUBLIC",
        "core/CMakeLists.txt: QMCore links Qt6::Core PRIVATE, which one of its headers includes: link it PUBLIC",
    ]),
    ("includes of what the including library does not link", {
        # The core links the store privately now, so the kit does not reach
        # it; the widgets reach no network module; a loaded reader's header
        # without its loader's property is a library nobody links.
        "core/CMakeLists.txt": SELF_TEST_CMAKE.replace("LINKS platform_objectstore # a comment names no link: QMXKit\n"
                                                       "  Qt6::Core)", "LINKS Qt6::Core PRIVATE platform_objectstore)"),
        CORE + "root/Top/Root.h": '#include <core/model/Mid/QMThing.h>\n#include <QString>\n',
        CORE + "root/Top/Root.cpp": '#include "Root.h"\n#include "platform/objectstore/Error.h"\n',
        KIT + "DataModel/Kit.cpp": '#include "QMXKit/Configuration/Config.h"\n#include "core/root/Top/Root.h"\n'
                                   '#include "platform/objectstore/Error.h"\n',
        "widgets/Widget.cpp": '#include "core/root/Top/Root.h"\n#include <QWidget>\n#include <QNetworkReply>\n',
        "platform/foundation/CMakeLists.txt": SELF_TEST_CMAKE_FILES["platform/foundation/CMakeLists.txt"].replace(
            "set_property(TARGET platform_foundation PROPERTY QM_LOADED_LIBRARIES platform_plist)\n", ""),
        # A test compiled into two programs: each must link what it includes.
        "platform/objectstore/CMakeLists.txt": SELF_TEST_CMAKE_FILES["platform/objectstore/CMakeLists.txt"] +
        "qm_add_test(platform_objectstore_more_tests SOURCES tests/T.cpp LINKS platform_foundation)\n",
    }, [
        STORE + "tests/T.cpp:1: platform_objectstore_more_tests includes platform/objectstore/context/Ctx.h of "
                "platform_objectstore, which it does not link",
        KIT + "DataModel/Kit.cpp:3: QMXKit includes platform/objectstore/Error.h of platform_objectstore, which it "
              "does not link",
        "widgets/Widget.cpp:3: QMWidgets includes <QNetworkReply> of Qt6::Network, which it does not link",
        STORE + "Error.cpp:2: platform_objectstore includes platform/foundation/plist/Reader.h of platform_plist, "
                "which it does not link",
        "platform/foundation/plist/Reader.h:2: platform_plist includes platform/foundation/QMError.h of "
        "platform_foundation, which it does not link",
    ]),
    ("links kept on purpose, headers used without a link, and outside links the check does not know", {
        # The helper keeps a link its files do not include, and names a
        # second one it does not have; the kit uses the store's header-only
        # codes; the core links a library this check knows nothing of.
        "helper/CMakeLists.txt": SELF_TEST_CMAKE_FILES["helper/CMakeLists.txt"].replace(
            "target_link_libraries(QuillmarkAgentApp PUBLIC QMXKit)\n",
            "target_link_libraries(QuillmarkAgentApp PUBLIC QMXKit QMIntents)\n"
            "set_property(TARGET QuillmarkAgentApp PROPERTY QM_LINKED_WITHOUT_INCLUDES QMIntents QMWidgets)\n"),
        "QMXKit/CMakeLists.txt": SELF_TEST_CMAKE_FILES["QMXKit/CMakeLists.txt"] +
        "set_property(TARGET QMXKit PROPERTY QM_INCLUDED_WITHOUT_LINKS platform_objectstore)\n",
        "core/CMakeLists.txt": SELF_TEST_CMAKE.replace("LINKS platform_objectstore # a comment names no link: QMXKit\n"
                                                       "  Qt6::Core)", "LINKS Qt6::Core "
                                                       "PRIVATE platform_objectstore Foo::Bar)"),
        CORE + "root/Top/Root.h": '#include <core/model/Mid/QMThing.h>\n#include <QString>\n',
        CORE + "root/Top/Root.cpp": '#include "Root.h"\n#include "platform/objectstore/Error.h"\n',
        KIT + "DataModel/Kit.cpp": '#include "QMXKit/Configuration/Config.h"\n#include "core/root/Top/Root.h"\n'
                                   '#include "platform/objectstore/Error.h"\n',
    }, [
        "helper/CMakeLists.txt: QuillmarkAgentApp keeps QMWidgets as linked without includes, but does not link it",
        "core/CMakeLists.txt: QMCore links Foo::Bar, whose headers this check does not know (OUTSIDE_LIBRARIES in "
        "scripts/check-layers.py)",
    ]),
    ("test support compiled into a test program that does not link what it includes", {
        "platform/objectstore/CMakeLists.txt":
            "qm_add_library(platform_objectstore SOURCES Error.cpp value/V.cpp LINKS platform_foundation)\n"
            "qm_add_test(platform_objectstore_tests SOURCES tests/T.cpp LINKS platform_objectstore Qt6::Widgets)\n",
        STORE + "tests/T.cpp": '#include "platform/objectstore/context/Ctx.h"\n#include "Fixture.h"\n',
        STORE + "tests/Fixture.h": "#pragma once\n#include <QWidget>\n",
        "platform/foundation/CMakeLists.txt": SELF_TEST_CMAKE_FILES["platform/foundation/CMakeLists.txt"] +
        "qm_add_test(platform_foundation_tests SOURCES tests/F.cpp LINKS platform_foundation)\n",
        "platform/foundation/tests/F.cpp": '#include "platform/objectstore/tests/Fixture.h"\n'
                                           '#include "platform/foundation/QMError.h"\n',
    }, [
        STORE + "tests/Fixture.h:2: platform_foundation_tests includes <QWidget> of Qt6::Widgets, which it does not "
                "link",
        "platform/foundation/tests/F.cpp:1: platform/foundation/ includes platform/objectstore/tests/Fixture.h of "
        "platform/objectstore/ (its tests link nothing of it)",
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


# The Qt headers the made-up trees include, each in its module's folder.
SELF_TEST_QT_HEADERS = ("QtCore/QString", "QtCore/QObject", "QtGui/QColor", "QtWidgets/QWidget",
                        "QtNetwork/QNetworkReply")


def self_test():
    failures = 0
    for name, changes, expected in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as repo, tempfile.TemporaryDirectory() as qt_headers:
            write_tree(repo, {**SELF_TEST_CLEAN, **changes})
            write_tree(qt_headers, {header: "" for header in SELF_TEST_QT_HEADERS})
            violations, _ = check(repo, "docs/ARCHITECTURE.md", [qt_headers])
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
