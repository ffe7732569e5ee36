"""The C++ sources of the repository, as every checker reads them: one walk
with one list of what is no source of the system, and one reader that
blanks comments and literals with every position kept.

    source_files(repo)                     every source, tests included
    source_files(repo, with_tests=False)   the system's own code only
    blank(text)                            comments and the insides of
                                           literals turned into spaces
    code_lines(text)                       (number, line) of blank(text)
"""

import os

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".mm")

# Top folders that hold no source of the system: documents, helper scripts,
# CMake modules, data files and the translations.
SKIPPED_TOP_FOLDERS = ("docs", "files", "scripts", "cmake", "info", "translations")

# The folders of tests, left out of the system's own code.
TEST_FOLDERS = ("tests",)


def is_skipped_folder(parts, walked=()):
    """Whether a folder (its path's parts from the repository's root) holds
    no source of the system: a build tree, a hidden folder, a skipped top
    folder (but for those in `walked`) or installed node modules."""
    return bool(parts) and (parts[0].startswith(("build", "."))
                            or (parts[0] in SKIPPED_TOP_FOLDERS and parts[0] not in walked)
                            or "node_modules" in parts)


def files(repo, suffixes=None, with_tests=True, under="", walked=()):
    """The repository-relative paths ("/"-separated, sorted) of the files
    outside skipped folders whose names end in one of `suffixes` (every file
    when None), under the folder `under` when given; the skipped top folders
    named in `walked` are walked too (the CMake modules, for a reader of
    CMake files)."""
    start = os.path.join(repo, under) if under else repo
    for directory, subdirs, names in os.walk(start):
        relative = os.path.relpath(directory, repo).replace(os.sep, "/")
        parts = [] if relative == "." else relative.split("/")
        if is_skipped_folder(parts, walked) or (not with_tests and any(part in TEST_FOLDERS for part in parts)):
            subdirs[:] = []
            continue
        subdirs.sort()
        for name in sorted(names):
            if suffixes is None or name.endswith(suffixes):
                yield "/".join(parts + [name])


def source_files(repo, with_tests=True, under="", suffixes=SOURCE_SUFFIXES):
    """The C++ sources (see files())."""
    return files(repo, suffixes, with_tests, under)


IDENTIFIER_START = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_")
IDENTIFIER_CHARS = IDENTIFIER_START | set("0123456789")
# The prefixes a string or character literal may carry; an "R" after one
# makes a raw string.
LITERAL_PREFIXES = {"", "u8", "u", "U", "L"}


def blank(text, literals="blank", preprocessor=False):
    """The text with comments, and the insides of string and character
    literals, turned into spaces; newlines and every position kept, so a
    marker or a name inside a literal is neither a comment nor a call and an
    offset in the result is one in the text.

    literals: "blank" (quotes kept, insides blanked), "keep" (literals as
    written), "strings" (string literals kept, character literals blanked).
    Raw strings are always blanked. With preprocessor, preprocessor lines
    (with their continuations) are blanked too."""
    out = list(text)
    n = len(text)

    def blank_range(start, end):
        for k in range(start, min(end, n)):
            if out[k] != "\n":
                out[k] = " "

    i = 0
    line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if preprocessor and line_start and c == "#":
            end = i
            while True:
                end = text.find("\n", end)
                if end < 0:
                    end = n
                    break
                if text[end - 1] == "\\":
                    end += 1
                    continue
                break
            blank_range(i, end)
            i = end
            continue
        if not c.isspace():
            line_start = False
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            blank_range(i, end)
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            blank_range(i, end)
            i = end
        elif c in IDENTIFIER_START:
            start = i
            while i < n and text[i] in IDENTIFIER_CHARS:
                i += 1
            word = text[start:i]
            if i < n and text[i] == '"' and word.endswith("R") and word[:-1] in LITERAL_PREFIXES:
                i = _raw_string_end(text, i)
                blank_range(start + len(word) + 1, i - 1)
            elif i < n and text[i] in "\"'" and word in LITERAL_PREFIXES:
                i = _literal(text, i, out, literals, blank_range)
        elif c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            # A number, with its digit separators (1'000) and exponent signs.
            i += 1
            while i < n and (text[i] in IDENTIFIER_CHARS or text[i] in ".'"
                             or (text[i] in "+-" and text[i - 1] in "eEpP")):
                i += 1
        elif c in "\"'":
            i = _literal(text, i, out, literals, blank_range)
        else:
            i += 1
    return "".join(out)


def _quoted_end(text, i):
    """The index past the literal opening at text[i] (a quote). An unclosed
    literal ends at the end of its line, as the compiler reads it."""
    quote = text[i]
    j = i + 1
    while j < len(text) and text[j] != quote and text[j] != "\n":
        j += 2 if text[j] == "\\" else 1
    return j + 1 if j < len(text) and text[j] == quote else j


def _literal(text, i, out, literals, blank_range):
    end = _quoted_end(text, i)
    keep = literals == "keep" or (literals == "strings" and text[i] == '"')
    if not keep:
        closed = end > i + 1 and text[end - 1] == text[i]
        blank_range(i + 1, end - 1 if closed else end)
    return end


def _raw_string_end(text, i):
    """The index past R"delim(...)delim" whose opening quote is text[i]."""
    paren = text.find("(", i)
    if paren < 0:
        return _quoted_end(text, i)
    closing = ")" + text[i + 1:paren] + '"'
    end = text.find(closing, paren + 1)
    return len(text) if end < 0 else end + len(closing)


def code_lines(text, literals="blank"):
    """(number, line) of each line of blank(text)."""
    for number, line in enumerate(blank(text, literals).split("\n"), start=1):
        yield number, line


def read(repo, path):
    """A source's text (undecodable bytes replaced)."""
    with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as handle:
        return handle.read()
