#!/usr/bin/env python3
"""Collects the user texts of the system into a Qt Linguist file.

Every module wraps its texts in one function with a fixed translation context
(QMTranslation.h). Those calls name their text through QStringLiteral, which
lupdate does not read, and carry no context argument, so lupdate reads a copy
of the sources in which each wrapped text is a plain literal and each wrapper
call names its context first; lupdate's -tr-function-alias then takes the
wrappers for QCoreApplication::translate(context, text, comment). Line
numbers stay as they are, and tr() calls are read as lupdate always reads them.

  extract-texts.py --lupdate PATH --source-dir DIR --work-dir DIR --ts FILE
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

# The wrapper of each module and its context: the same pairs as QMTranslation.h.
WRAPPERS = {
    "QMMainLocalizedString": "Quillmark",
    "QMCoreLocalizedString": "QMCore",
    "QMXKitLocalizedString": "QMXKit",
    "QMWidgetsLocalizedString": "QMWidgets",
}
SOURCE_FOLDERS = ["platform", "core", "QMIntents", "widgets", "QMXKit", "cli", "Quillmark", "helper",
                  "share-extension", "Quillmark_Safari_Extension", "QMIntentsExtension", "widgets-extension"]
EXTENSIONS = (".cpp", ".h")

STRING = r'"(?:[^"\\\n]|\\.)*"'
# QStringLiteral("a" "b") → "a" "b"
LITERAL = re.compile(r'QStringLiteral\(\s*((?:' + STRING + r'\s*)+)\)')
CALL = re.compile(r'\b(' + "|".join(WRAPPERS) + r')\(')
# The count helpers and the wrapper each looks its two forms up with.
COUNTERS = {
    "QMMainLocalizedCount": "QMMainLocalizedString",
    "QMCoreLocalizedCount": "QMCoreLocalizedString",
    "QMWidgetsLocalizedCount": "QMWidgetsLocalizedString",
}
INTERESTING = re.compile(r'\b(?:' + "|".join(list(WRAPPERS) + list(COUNTERS)) + r'|tr)\(')


# A file's own text helper: `QString name(const char* text[, const char* comment[ = "default"]])`
# whose body hands the text to a wrapper with a fixed comment or its own.
HELPER = re.compile(
    r'QString\s+(\w+)\(const char\*\s*(\w+)(?:,\s*const char\*\s*(\w+)(?:\s*=\s*(' + STRING + r'))?)?\)\s*\{\s*'
    r'return\s+(' + "|".join(WRAPPERS) + r')\(QString::fromUtf8\(\2\)'
    r'(?:,\s*(?:QStringLiteral\((' + STRING + r')\)|QString::fromUtf8\(\3\)))?\);\s*\}')

# Texts that reach a wrapper through a table or a parameter, by file: the
# pattern finds the text (group 1) and the comment (group 2, else `comment`).
PASSED_ON = [
    ("Quillmark/Toolbar/QMXMainToolbar.cpp",
     re.compile(r'\baddButton\(\s*\w+\s*,\s*(' + STRING + r')\s*,\s*(' + STRING + r')'), "QMMainLocalizedString", None),
    # Tables of { "selector:", "Title", … } whose titles become menu items.
    ("Quillmark/Shell/QMXWebLinks.cpp",
     re.compile(r'\{\s*"\w+:"\s*,\s*(' + STRING + r')()'), "QMXKitLocalizedString", '"Main menu item"'),
    ("Quillmark/Shell/QMXMainMenu.cpp",
     re.compile(r'\{\s*"\w+:"\s*,\s*(' + STRING + r')()'), "QMXKitLocalizedString", '"Main menu item"'),
    # The print order's address lines: { "attribute", "Label:", required }.
    ("Quillmark/PrintOrders/QMXPrintOrderShippingFields.cpp",
     re.compile(r'\{\s*"\w+"\s*,\s*(' + STRING + r')()\s*,\s*(?:true|false)\s*\}'), "QMMainLocalizedString",
     '"New print order dialog"'),
]


def helper_calls(original, text):
    """Each call of the file's own helpers (found in `original`) as the wrapper
    call it makes."""
    for helper in HELPER.finditer(original):
        name, wrapper, default, fixed = helper.group(1), helper.group(5), helper.group(4), helper.group(6)
        has_comment = helper.group(3) is not None
        # A text or comment may be split into literals the compiler joins.
        call = re.compile(r'\b' + name + r'\(\s*((?:' + STRING + r'\s*)+)(?:,\s*((?:' + STRING + r'\s*)+))?\)')

        def replace(match, wrapper=wrapper, default=default, fixed=fixed, has_comment=has_comment):
            comment = fixed or (match.group(2) if has_comment and match.group(2) else default)
            arguments = [match.group(1)] + ([comment] if comment else [])
            return '%s("%s", %s)' % (wrapper, WRAPPERS[wrapper], ", ".join(arguments))
        text = call.sub(replace, text)
    return text


def passed_on(relative, text):
    """The texts handed to a wrapper through tables or parameters, as wrapper
    calls at the end of the line where the naming ends (a call may span lines)."""
    for path, pattern, wrapper, comment in PASSED_ON:
        if relative != path:
            continue
        lines = text.split("\n")
        for match in pattern.finditer(text):
            number = text.count("\n", 0, match.end())
            arguments = [match.group(1)] + ([match.group(2) or comment] if (match.group(2) or comment) else [])
            lines[number] += ' %s(%s);' % (wrapper, ", ".join(arguments))
        text = "\n".join(lines)
    return text


# A count with its noun: QMMainLocalizedCount(count, "%d entry", "%d entries"[, "comment"]),
# each form looked up as a text of its own (QMCoreLocalizedCount the same way).
COUNTED = re.compile(r'\b(' + "|".join(COUNTERS) + r')\(([^;]*?),(\s*)(' + STRING + r')(\s*),(\s*)(' + STRING + r')'
                     r'(?:(\s*),(\s*)(' + STRING + r'))?')


def counted(match):
    helper = match.group(1)
    comment = match.group(10)
    wrapper = COUNTERS[helper]
    form = (lambda text: "%s(%s%s)" % (wrapper, text, ", " + comment if comment else ""))
    rest = "" if comment is None else "%s,%s%s" % (match.group(8), match.group(9), comment)
    return "%s(%s,%s%s%s,%s%s%s" % (helper, match.group(2), match.group(3), form(match.group(4)),
                                   match.group(5), match.group(6), form(match.group(7)), rest)


def rewrite(original, relative=""):
    text = LITERAL.sub(lambda m: m.group(1).rstrip(), original)
    text = COUNTED.sub(counted, text)
    text = passed_on(relative, text)
    text = CALL.sub(lambda m: '%s("%s", ' % (m.group(1), WRAPPERS[m.group(1)]), text)
    return helper_calls(original, text)


def copy_sources(source_dir, work_dir):
    if os.path.isdir(work_dir):
        shutil.rmtree(work_dir)
    count = 0
    for folder in SOURCE_FOLDERS:
        for root, dirs, files in os.walk(os.path.join(source_dir, folder)):
            # Texts of tests are no user texts.
            dirs[:] = sorted(d for d in dirs if d != "tests" and not d.startswith("build"))
            for name in sorted(files):
                if not name.endswith(EXTENSIONS):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="surrogateescape") as source:
                    text = source.read()
                # Headers always: lupdate learns classes and namespaces there.
                relative = os.path.relpath(path, source_dir)
                if (not name.endswith(".h") and not INTERESTING.search(text) and "fromUtf8" not in text
                        and relative not in [rule[0] for rule in PASSED_ON]):
                    continue
                target = os.path.join(work_dir, relative)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "w", encoding="utf-8", errors="surrogateescape") as out:
                    out.write(rewrite(text, relative))
                count += 1
    return count


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--ts", required=True)
    parser.add_argument("--locations", default="none", choices=["none", "relative", "absolute"])
    args = parser.parse_args()
    if copy_sources(args.source_dir, args.work_dir) == 0:
        sys.exit("extract-texts: no source file with user texts under " + args.source_dir)
    aliases = ",".join("translate+=" + name for name in WRAPPERS)
    command = [args.lupdate, "-silent", "-no-obsolete", "-source-language", "en", "-locations", args.locations,
               "-tr-function-alias", aliases, "-extensions", "cpp,h", args.work_dir, "-ts", args.ts]
    result = subprocess.run(command, capture_output=True, text=True)
    # lupdate reports classes without Q_OBJECT and the like on standard error;
    # only its status counts.
    if result.returncode != 0:
        sys.stderr.write(result.stdout + result.stderr)
        sys.exit(result.returncode)


if __name__ == "__main__":
    main()
