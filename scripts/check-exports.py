#!/usr/bin/env python3
"""Checks that each shared library exports what its headers offer other
libraries. Everything is built with hidden visibility
(cmake/QuillmarkOptions.cmake), so a class or function another library uses
links only when its header marks it with the library's export macro
(<NAME>_EXPORT from the generated "<name>_export.h"). The checker reads the
libraries from the CMake files (qm_add_library, qm_add_core_library), gives
each header to the library that builds its source, and finds the headers
that code outside the library includes, directly or through other headers.
In those it fails on a class with code or a type identity of its own (a
member defined out of line, a static data member, a virtual function, a Qt
meta-object, a base class), on a friend function declared in a class and on
a function or extern variable declared at namespace scope without the
macro, or with another library's. A header that only the library and tests
include is internal: what tests reach there carries <NAME>_TESTING_EXPORT,
which marks it as exported for the tests alone.

Usage:
  check-exports.py              check the repository, exit 1 on a finding
  check-exports.py --fix        add the missing macros and includes
  check-exports.py --self-test  run the checker over made-up trees
"""

import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
import cmake_files  # noqa: E402
import cpp_sources  # noqa: E402

LIBRARY_COMMANDS = {
    "qm_add_library": {"SOURCES", "LINKS", "INCLUDE_ROOT"},
    "qm_add_core_library": {"SOURCES", "ENTITY_CLASSES", "LINKS"},
}
SKIPPED_FOLDERS = {".git", "node_modules"}
VARIABLE_RE = re.compile(r"\$\{(\w+)\}")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Folders the libraries' headers are included from (INCLUDE_ROOT).
NAMED_ROOTS = {
    "${QMCORE_SOURCE_ROOT}": "core",
}


def export_macro(library):
    return library.upper() + "_EXPORT"


def testing_macro(library):
    return library.upper() + "_TESTING_EXPORT"


def export_header(library):
    return library.lower() + "_export.h"


# --- the libraries ------------------------------------------------------------


def _expand(words, variables, here, repo):
    out = []
    for word in words:
        word = word.strip('"')
        whole = VARIABLE_RE.fullmatch(word)
        if whole and whole.group(1) in variables:
            out += variables[whole.group(1)]
            continue
        for name, path in NAMED_ROOTS.items():
            if word.startswith(name + "/") or word == name:
                word = os.path.join(repo, path) + word[len(name):]
        word = word.replace("${CMAKE_CURRENT_SOURCE_DIR}", here).replace("${PROJECT_SOURCE_DIR}", repo)
        out.append(VARIABLE_RE.sub(lambda m: " ".join(variables.get(m.group(1), [])), word))
    return out


def libraries(repo):
    """{library: (include root, [source paths relative to repo])}."""
    found = {}
    for directory, subdirs, files in os.walk(repo):
        subdirs[:] = sorted(d for d in subdirs if d not in SKIPPED_FOLDERS and not d.startswith("build"))
        if "CMakeLists.txt" not in files:
            continue
        here = directory
        with open(os.path.join(directory, "CMakeLists.txt"), encoding="utf-8") as handle:
            text = handle.read()
        variables = {}
        for command, arguments, _ in cmake_files.commands(text):
            words = _expand(arguments, variables, here, repo)
            if not words:
                continue
            if command == "set":
                values = words[1:]
                variables[words[0]] = values[:values.index("CACHE")] if "CACHE" in values else values
            elif command == "list" and len(words) > 1 and words[0] == "APPEND":
                variables.setdefault(words[1], []).extend(words[2:])
            elif command in LIBRARY_COMMANDS:
                groups, current = {}, None
                for word in words[1:]:
                    if word in LIBRARY_COMMANDS[command]:
                        current = groups.setdefault(word, [])
                    elif current is not None:
                        current.append(word)
                root = (groups.get("INCLUDE_ROOT") or [repo])[0]
                sources = []
                for source in groups.get("SOURCES", []):
                    path = source if os.path.isabs(source) else os.path.join(here, source)
                    if path.endswith((".cpp", ".cc", ".h")) and os.path.exists(path):
                        sources.append(os.path.relpath(os.path.normpath(path), repo))
                found[words[0]] = (os.path.relpath(os.path.normpath(root), repo), sources)
    return found


def header_owners(repo, libs):
    """{header path: library}: the library that lists the header or builds
    its own source, else the one that builds most sources of its folder."""
    owners, folder_counts = {}, {}
    for library, (_, sources) in libs.items():
        for source in sources:
            header = os.path.splitext(source)[0] + ".h"
            if os.path.exists(os.path.join(repo, header)):
                owners[header] = library
            counts = folder_counts.setdefault(os.path.dirname(source), {})
            counts[library] = counts.get(library, 0) + 1
    for folder, counts in folder_counts.items():
        library = max(sorted(counts), key=lambda name: counts[name])
        for name in sorted(os.listdir(os.path.join(repo, folder))):
            path = os.path.join(folder, name)
            if name.endswith(".h") and path not in owners:
                owners[path] = library
    return owners


def source_files(repo):
    return cpp_sources.source_files(repo)


def model_files(repo):
    for directory, subdirs, files in os.walk(repo):
        subdirs[:] = sorted(d for d in subdirs if d not in SKIPPED_FOLDERS and not d.startswith("build"))
        if directory.endswith(".qmmodeld"):
            for name in sorted(files):
                if name.endswith(".json"):
                    yield os.path.relpath(os.path.join(directory, name), repo)


def is_test_file(path):
    return "/tests/" in "/" + path or "/testing/" in "/" + path or "/testsupport/" in "/" + path


def includers(repo, libs, owners):
    """{header: (files outside its library that reach it, tests that reach
    it)} over every source of the repository. A header reached through
    another header counts as included wherever that one is: its users
    compile it too."""
    roots = sorted({root for root, _ in libs.values()} | {"."})
    file_library = {}
    for library, (_, sources) in libs.items():
        for source in sources:
            file_library[source] = library
    file_library.update(owners)
    edges = {}
    for path in source_files(repo):
        with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        for include in INCLUDE_RE.findall(text):
            for root in [os.path.dirname(path)] + roots:
                header = os.path.normpath(os.path.join(root, include))
                if header in owners:
                    edges.setdefault(path, []).append(header)
                    break
    found = {}

    def reach(start, header, is_test):
        pending = [header]
        while pending:
            current = pending.pop()
            outside, tests = found.setdefault(current, (set(), set()))
            seen = tests if is_test else outside
            if start in seen:
                continue
            seen.add(start)
            pending += edges.get(current, [])

    # The entity classes generated from a model include the headers its
    # entities name, in whichever library builds them.
    for path in model_files(repo):
        with open(os.path.join(repo, path), encoding="utf-8") as handle:
            named = re.findall(r'"(?:baseHeader|cppInclude|classHeader)"\s*:\s*"([^"]+)"', handle.read())
        for include in named:
            for root in roots:
                header = os.path.normpath(os.path.join(root, include.strip("<>")))
                if header in owners:
                    reach(path, header, False)
                    break
    for path, headers in sorted(edges.items()):
        if path in owners:
            continue  # headers are followed from the sources that include them
        for header in headers:
            if is_test_file(path):
                reach(path, header, True)
            elif file_library.get(path) != owners[header]:
                reach(path, header, False)
    return found


# --- reading a header ---------------------------------------------------------


def blank_comments_and_strings(text):
    """The text with comments, string and character literals and preprocessor
    lines turned into spaces, positions kept."""
    return cpp_sources.blank(text, preprocessor=True)


def matching(text, index, opening="{", closing="}"):
    """The index after the bracket that closes the one at `index`."""
    depth = 0
    while index < len(text):
        if text[index] == opening:
            depth += 1
        elif text[index] == closing:
            depth -= 1
            if depth == 0:
                return index + 1
        index += 1
    return len(text)


ACCESS_RE = re.compile(r"^(?:public|private|protected|signals|Q_SIGNALS|Q_SLOTS|(?:public|private|protected)\s+"
                       r"(?:slots|Q_SLOTS))\s*:(?!:)")
MACRO_RE = re.compile(r"^([A-Z][A-Z0-9_]+)\b\s*(\()?")
CLASS_RE = re.compile(r"^(?:\[\[[^\]]*\]\]\s*)*(class|struct|union)\s+((?:\[\[[^\]]*\]\]\s*|alignas\([^)]*\)\s*)*)"
                      r"(?:([A-Z][A-Z0-9_]*_EXPORT)\s+)?([A-Za-z_]\w*)\b")
DECLARATION_WORDS = {"inline", "constexpr", "consteval", "static", "friend", "template", "using", "typedef",
                     "static_assert", "enum", "namespace", "return"}


class Finding:
    """A declaration that needs a macro: where to put it and what it is."""

    def __init__(self, offset, what, name, has_macro, macro=None):
        self.offset, self.what, self.name, self.has_macro, self.macro = offset, what, name, has_macro, macro


def _function_name(statement):
    """The name of the function a declaration statement declares, or None
    when it declares no function (a variable, a type, a macro call)."""
    depth_angle, depth_paren = 0, 0
    for index, char in enumerate(statement):
        if char == "<":
            before = statement[:index].rstrip()
            if before.endswith("operator") or before.endswith("<"):
                continue
            depth_angle += 1
        elif char == ">" and depth_angle:
            depth_angle -= 1
        elif char == "=" and depth_angle == 0 and depth_paren == 0:
            before = statement[:index].rstrip()
            if not re.search(r"operator\s*[=!<>+\-*/%^&|]*$", before):
                return None
        elif char == "(" and depth_angle == 0:
            before = statement[:index].rstrip()
            match = re.search(r"(operator\s*(?:\(\)|\[\]|[^\s\w(]+|\s[\w:]+[\s*&]*)|~?[A-Za-z_][\w:]*)$", before)
            if not match:
                return None
            name = match.group(1)
            head = before[:match.start()].rstrip()
            if head and not re.search(r"[\w>*&]$", head):
                return None
            if not head and not name.startswith(("~", "operator")) and "::" not in name:
                # A call of a macro or a constructor; the caller tells them apart.
                return name
            return name
    return None


def _statements(text, start, end):
    """Yields (kind, begin, end, body begin) of the statements between start
    and end: kind "block" ends at a brace group, "statement" at a semicolon,
    "macro" is an upper-case call with no semicolon."""
    index = start
    while index < end:
        while index < end and (text[index].isspace() or text[index] == ";"):
            index += 1
        if index >= end:
            return
        rest = text[index:end]
        access = ACCESS_RE.match(rest)
        if access:
            index += access.end()
            continue
        macro = MACRO_RE.match(rest)
        if macro and not CLASS_RE.match(rest):
            after = index + macro.end()
            if macro.group(2):
                after = matching(text, after - 1, "(", ")")
            else:
                after = index + macro.end(1)
            following = text[after:end].lstrip()
            line_rest = text[after:text.find("\n", after) if "\n" in text[after:end] else end]
            if not line_rest.strip() and not macro.group(1).endswith("_EXPORT"):
                yield "macro", index, after, None  # a macro alone on its line
                index = after
                continue
            if not following.startswith((";", "{")) and not re.match(r"[\w:<]", following[:1] or ";") \
                    or macro.group(1) in ("Q_OBJECT", "Q_GADGET", "Q_NAMESPACE") \
                    or macro.group(2) and not following.startswith((";", "{", "const", "override", "noexcept")):
                yield "macro", index, after, None
                index = after
                continue
        position = index
        while position < end and text[position] not in ";{}":
            if text[position] == "(":
                position = matching(text, position, "(", ")")
                continue
            position += 1
        if position >= end or text[position] == "}":
            return
        if text[position] == ";":
            yield "statement", index, position, None
            index = position + 1
            continue
        close = matching(text, position)
        yield "block", index, close, position
        index = close


def _class_needs_export(text, body_start, body_end):
    """Whether a class has code or a type identity of its own to offer: a
    member defined out of line, a static data member, a virtual function or
    a Qt meta-object. (A class with a base class is offered too: it may be
    polymorphic, and a template instantiated for a hidden type is hidden.)"""
    for kind, begin, stop, body in _statements(text, body_start + 1, body_end - 1):
        head = text[begin:stop if kind != "block" else body].strip()
        if kind == "macro":
            if head.startswith(("Q_OBJECT", "Q_GADGET")):
                return True
            continue
        words = set(re.findall(r"[A-Za-z_]\w*", head))
        if "virtual" in words:
            return True
        if kind == "block":
            if CLASS_RE.match(head) and _class_needs_export(text, body, stop):
                return True
            continue
        if words & {"friend", "using", "typedef", "template", "static_assert", "inline", "constexpr"}:
            continue
        if re.search(r"=\s*(default|delete|0)\s*$", head):
            continue
        if _function_name(head):
            return True
        if re.match(r"static\b", head) and "=" not in head:
            return True
    return False


def _friend_functions(text, body_start, body_end):
    """Findings of the friend functions a class declares and defines
    elsewhere: a friend takes no visibility from its class."""
    findings = []
    for kind, begin, stop, _ in _statements(text, body_start + 1, body_end - 1):
        head = text[begin:stop].strip()
        friend = re.match(r"friend\s+", head)
        if kind != "statement" or not friend or re.match(r"friend\s+(class|struct)\b", head):
            continue
        if re.search(r"=\s*(default|delete)\s*$", head):
            continue
        name = _function_name(head[friend.end():])
        if not name or "::" in name:
            continue  # a qualified friend names a function declared, and marked, before
        exported = re.match(r"([A-Z][A-Z0-9_]*_EXPORT)\b", head[friend.end():])
        findings.append(Finding(begin + friend.end(), "friend function", name, bool(exported),
                                exported.group(1) if exported else None))
    return findings


def scan(text):
    """Findings of a header: each class that needs the macro and each
    namespace-scope function and extern variable, with whether it has one."""
    code = blank_comments_and_strings(text)
    findings = []

    def walk(start, end):
        for kind, begin, stop, body in _statements(code, start, end):
            head = code[begin:stop if kind != "block" else body].strip()
            words = re.findall(r"[A-Za-z_]\w*", head)
            if kind == "macro":
                continue
            if kind == "block":
                if re.match(r"(?:inline\s+)?namespace\b", head) or head.startswith("extern"):
                    walk(body + 1, stop - 1)
                    continue
                specialization = re.match(r"template\s*<\s*>\s*", head)
                if specialization:
                    begin, head = begin + specialization.end(), head[specialization.end():]
                    words = words[1:]
                match = CLASS_RE.match(head)
                derives = re.match(r"\s*(?:final\s*)?:(?!:)", head[match.end():]) if match else None
                if match and words[0] != "template" and (derives or _class_needs_export(code, body, stop)):
                    at = match.start(3) if match.group(3) else match.start(4)
                    findings.append(Finding(begin + at, "class", match.group(4), bool(match.group(3)),
                                            match.group(3)))
                if match and words[0] != "template":
                    findings.extend(_friend_functions(code, body, stop))
                continue
            if not words:
                continue
            if words[0] == "extern":
                exported = re.match(r"extern\s+([A-Z][A-Z0-9_]*_EXPORT)\b", head)
                if not head.startswith('extern "'):
                    findings.append(Finding(begin + len("extern "), "variable", words[-1], bool(exported),
                                            exported.group(1) if exported else None))
                continue
            if DECLARATION_WORDS & set(words[:3]) or words[0] in ("class", "struct", "union", "enum"):
                continue
            if re.search(r"=\s*(default|delete)\s*$", head):
                continue
            name = _function_name(head)
            if not name:
                continue
            attributes = re.match(r"(?:\[\[[^\]]*\]\]\s*)*", head)
            exported = re.match(r"([A-Z][A-Z0-9_]*_EXPORT)\b", head[attributes.end():])
            if exported:
                findings.append(Finding(begin, "function", name, True, exported.group(1)))
                continue
            if head.startswith(name):
                continue  # a macro call
            findings.append(Finding(begin + attributes.end(), "function", name, False))

    walk(0, len(code))
    return findings


# --- checking and fixing ------------------------------------------------------


def check(repo, fix=False):
    libs = libraries(repo)
    owners = header_owners(repo, libs)
    reached = includers(repo, libs, owners)
    problems, changed = [], []
    for header, library in sorted(owners.items()):
        outside, tests = reached.get(header, (set(), set()))
        if not outside and not tests:
            continue
        wanted = export_macro(library) if outside else testing_macro(library)
        accepted = {export_macro(library)} if outside else {export_macro(library), testing_macro(library)}
        with open(os.path.join(repo, header), encoding="utf-8") as handle:
            text = handle.read()
        findings = scan(text)
        missing = [finding for finding in findings if not finding.has_macro]
        wrong = [finding for finding in findings if finding.has_macro and finding.macro not in accepted]
        if fix and outside and testing_macro(library) in text:
            text = text.replace(testing_macro(library), export_macro(library))
            wrong = [finding for finding in wrong if finding.macro != testing_macro(library)]
            if not missing:
                with open(os.path.join(repo, header), "w", encoding="utf-8") as handle:
                    handle.write(text)
                changed.append(header)
        for finding in wrong:
            problems.append(f"{header}: {finding.what} {finding.name} carries {finding.macro}, "
                            f"not {wanted} of {library}")
        if not missing:
            continue
        if not fix:
            for finding in missing:
                reason = "used outside " + library if outside else "reached by tests"
                problems.append(f"{header}: {finding.what} {finding.name} has no {wanted} ({reason})")
            continue
        for finding in sorted(missing, key=lambda f: f.offset, reverse=True):
            text = text[:finding.offset] + wanted + " " + text[finding.offset:]
        include = f'#include "{export_header(library)}"'
        if include not in text:
            first = re.search(r'^#include\s', text, re.M)
            if first:
                text = text[:first.start()] + include + "\n" + text[first.start():]
            else:
                once = re.search(r"^#pragma once\n(?://.*\n)*", text, re.M)
                at = once.end() if once else 0
                text = text[:at] + "\n" + include + "\n" + text[at:]
        with open(os.path.join(repo, header), "w", encoding="utf-8") as handle:
            handle.write(text)
        changed.append(header)
    return problems, changed, libs


# --- self-test ----------------------------------------------------------------

SELF_TEST_FILES = {
    "platform/CMakeLists.txt": "add_subdirectory(a)\n",
    "platform/a/CMakeLists.txt": "set(A_SOURCES Queue.cpp internal/Core.cpp)\n"
    "qm_add_library(platform_a SOURCES ${A_SOURCES} LINKS Qt6::Core)\n"
    # A header of names only belongs to the library that lists it, though
    # the other builds as many sources of its folder.
    "qm_add_library(platform_a_base SOURCES Names.h Version.cpp LINKS Qt6::Core)\n",
    "platform/a/Names.h": "#pragma once\n\nextern const int kVersion;\ninline const int kLimit = 3;\n",
    "platform/a/Version.cpp": '#include "platform/a/Names.h"\n',
    "platform/a/Queue.h": "#pragma once\n// A queue.\n\n#include <QString>\n#include \"platform/a/internal/Shared.h\"\n"
    "\nnamespace platform {\n"
    "class Queue {\npublic:\n    static Queue main();\n    template <typename F> void run(F f) { f(); }\n};\n"
    "struct Plain {\n    int value = 0;\n    bool operator==(const Plain&) const = default;\n"
    "    friend Plain operator+(const Plain& a, const Plain& b);\n};\n"
    "QString describe(const Queue& queue);\n[[nodiscard]] int count();\ninline int twice(int x) { return 2 * x; }\n"
    "extern const QString kName;\n"
    "class Polymorphic {\npublic:\n    virtual ~Polymorphic() = default;\n};\n"
    "class Derived : public Polymorphic {\npublic:\n    int size() const { return 1; }\n};\n}\n",
    "platform/a/Queue.cpp": '#include "platform/a/Queue.h"\n',
    "platform/a/internal/Core.h": "#pragma once\n\nnamespace platform::detail {\n"
    "class Core {\npublic:\n    void push();\n};\n}\n",
    "platform/a/internal/Shared.h": "#pragma once\n\nint sharedCount();\n",
    "platform/a/internal/Core.cpp": '#include "platform/a/internal/Core.h"\n',
    "platform/a/tests/CoreTest.cpp": '#include "platform/a/internal/Core.h"\n',
    "Quillmark/Main.cpp": '#include "platform/a/Queue.h"\n#include "platform/a/Names.h"\n',
}


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as repo:
        for path, text in SELF_TEST_FILES.items():
            os.makedirs(os.path.dirname(os.path.join(repo, path)), exist_ok=True)
            with open(os.path.join(repo, path), "w", encoding="utf-8") as handle:
                handle.write(text)
        problems, _, _ = check(repo)
        expected = {
            "platform/a/Queue.h: class Queue has no PLATFORM_A_EXPORT (used outside platform_a)",
            "platform/a/Queue.h: function describe has no PLATFORM_A_EXPORT (used outside platform_a)",
            "platform/a/Queue.h: friend function operator+ has no PLATFORM_A_EXPORT (used outside platform_a)",
            "platform/a/Queue.h: function count has no PLATFORM_A_EXPORT (used outside platform_a)",
            "platform/a/Queue.h: variable kName has no PLATFORM_A_EXPORT (used outside platform_a)",
            "platform/a/Queue.h: class Polymorphic has no PLATFORM_A_EXPORT (used outside platform_a)",
            "platform/a/Queue.h: class Derived has no PLATFORM_A_EXPORT (used outside platform_a)",
            "platform/a/internal/Shared.h: function sharedCount has no PLATFORM_A_EXPORT (used outside platform_a)",
            "platform/a/internal/Core.h: class Core has no PLATFORM_A_TESTING_EXPORT (reached by tests)",
            "platform/a/Names.h: variable kVersion has no PLATFORM_A_BASE_EXPORT (used outside platform_a_base)",
        }
        if set(problems) != expected:
            failures.append(f"found {sorted(problems)}, expected {sorted(expected)}")
        _, changed, _ = check(repo, fix=True)
        if sorted(changed) != ["platform/a/Names.h", "platform/a/Queue.h", "platform/a/internal/Core.h",
                               "platform/a/internal/Shared.h"]:
            failures.append(f"fixed {changed}")
        problems, _, _ = check(repo)
        if problems:
            failures.append(f"after fixing: {problems}")
        with open(os.path.join(repo, "platform/a/Queue.h"), encoding="utf-8") as handle:
            fixed = handle.read()
        for text in ('#include "platform_a_export.h"\n#include <QString>', "class PLATFORM_A_EXPORT Queue {",
                     "PLATFORM_A_EXPORT QString describe(", "[[nodiscard]] PLATFORM_A_EXPORT int count();", "extern PLATFORM_A_EXPORT const QString kName;",
                     "struct Plain {", "inline int twice("):
            if text not in fixed:
                failures.append(f"fixed header lacks {text!r}:\n{fixed}")
        with open(os.path.join(repo, "platform/a/Queue.h"), "w", encoding="utf-8") as handle:
            handle.write(fixed.replace("class PLATFORM_A_EXPORT Queue", "class PLATFORM_B_EXPORT Queue"))
        problems, _, _ = check(repo)
        if problems != ["platform/a/Queue.h: class Queue carries PLATFORM_B_EXPORT, not PLATFORM_A_EXPORT of "
                        "platform_a"]:
            failures.append(f"another library's macro: {problems}")
    for failure in failures:
        print("self-test:", failure)
    print("check-exports self-test:", "failed" if failures else "passed")
    return 1 if failures else 0


def main(argv):
    if "--self-test" in argv:
        return self_test()
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems, changed, libs = check(repo, fix="--fix" in argv)
    for header in changed:
        print("annotated", header)
    for problem in problems:
        print(problem)
    print(f"check-exports: {len(libs)} libraries, {len(problems)} findings")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
