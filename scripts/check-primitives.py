#!/usr/bin/env python3
"""Checks that the system's primitives have one owner each: only the wall
clock reads the system's date and time, only the digest helpers call Qt's
hash, and only the Base64 reader calls Qt's Base64 decoder. Everything else
goes through them, so a test can set the time and a format's reading rules
live in one place.

Tests (files in a `tests/` folder) are left out of those: they may check a
helper against Qt's own functions.

Error domains and the codes callers test are named once, in the header that
defines the domain: a domain's text (any `const QString ...Domain =
QStringLiteral("...")`, or a typed `QMErrorDomainOf<Code>` one) appears as
a string literal nowhere else, tests included, but for the definition's own test (`tests/<Header>...Test.cpp` in
the header's folder or one above it), which pins the values other programs
and stored files read; and outside tests no integer literal is the code of
`QMError(...)`, `withDescription(...)`, `fromRecord(...)` or `.is(...)` (nor
cast to a code enum there), or is compared with a
`code()` or an HTTP `statusCode` (those go through the names of
core/model/HTTP/QMHTTPStatus.h).

In the window trees (WINDOW_TREES, tests left out) no font takes a literal
size: the texts follow the desktop's font.
The files are read as C++: comments, and the insides of string, character
and raw string literals, are no code, so "//" or "/*" inside a literal hides
nothing after it, and a name inside a literal is no call.

Usage:
  check-primitives.py              check the repository, exit 1 on a use
                                   outside the owners
  check-primitives.py --self-test  run the checker over a made-up tree
"""

import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
from cpp_sources import code_lines, source_files  # noqa: E402
from cpp_sources import blank  # noqa: E402

# (what, pattern, the files allowed to use it, what to use instead)
PRIMITIVES = (
    ("the system's clock", re.compile(r"\bQDateTime::current\w+|\bQDate::currentDate\b|\bQTime::currentTime\b"),
     ("platform/foundation/WallClock.cpp",),
     "QMClock's shorthands (core/foundation/Scheduling/QMClock.h), or platform::WallClock in platform code"),
    ("Qt's hash", re.compile(r"\bQCryptographicHash\b"),
     ("platform/foundation/Digests.h", "platform/foundation/Digests.cpp"),
     "platform/foundation/Digests.h, core/foundation/Support/QMMD5.h or core/sync/Encryption/QMDataDigests.h"),
    ("Qt's Base64 decoder", re.compile(r"\bfromBase64(Encoding)?\b"),
     ("platform/foundation/Archives/QMBase64.cpp",),
     "QMBase64Decode (platform/foundation/Archives/QMBase64.h), or QMBase64DecodeLenient where a format asks for it"),
)

# (what, pattern, where it is looked for, the files allowed to spell it,
# what to use instead). "code" looks at the code with comments and the
# insides of literals blanked; "literals" keeps the literals, so a domain's
# text is found where it is written out.
ERROR_NAMES = (
    ("the user-cancelled code", re.compile(r"(?<![\w.'])3072\b"), "code",
     ("platform/foundation/QMError.h", "platform/foundation/tests/QMErrorTest.cpp"),
     "QMUserCancelledError (platform/foundation/QMError.h)"),
)

# Tests outside the defining header's folders that pin a domain's text, as
# its own tests would (`tests/<Header>...Test.cpp` beside or above it).
DOMAIN_TEXT_TESTS = {
    "core/model/SyncRecords/QMSyncError.h": ("core/sync/Sync/tests/SyncRecords/QMSyncErrorTextsTest.cpp",),
    "core/model/SyncRecords/RecordSync/QMWebRecordContent.h": ("core/sync/NetServices/tests/QMWebRecordTest.cpp",),
}

# A domain: a string constant (or a typed domain, QMErrorDomainOf<Code>)
# whose name ends in "Domain".
DOMAIN_DEFINITION = re.compile(r'\bconst\s+(?:QString|QMErrorDomainOf<[\w:]+>)\s+(\w*Domain)\s*=\s*QStringLiteral\(\s*"((?:[^"\\\n]|\\.)*)"\s*\)')
STRING_LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')

# Where a number is an error's code: the second argument of these calls.
# The compiler keeps a typed domain's code among its own names; a number
# cast to the domain's code enum, or given with a domain read at run time,
# is still a number.
CODE_CALL = re.compile(r"\bQMError(?:\s+\w+)?\s*[({]|\bwithDescription\s*\(|\bfromRecord\s*\(|(?:\.|->)\s*is\s*\(")
INTEGER = r"[-+]?\s*(?:0[xX][0-9a-fA-F']+|0[bB][01']+|\d[\d']*)[uUlL]*"
LITERAL_DOMAIN = re.compile(r'^\s*(?:(?:QStringLiteral|QLatin1String|QString)\s*\(\s*)?u?"')
INTEGER_ARGUMENT = re.compile(r"^(?:\w+\s*)?\(*\s*" + INTEGER + r"\s*\)*$")
COMPARISON = r"(?:==|!=|<=|>=|<(?![<=])|>(?![>=]))"
# An integer compared with a code() or an HTTP statusCode, on either side.
# A name that merely ends in "code" (unicode(), errorCode()) is no code.
CODED = r"(?:\bcode\(\)|\bstatusCode\b(?:\(\))?)"
CODE_COMPARISON = re.compile(
    CODED + r"\)*\s*" + COMPARISON + r"\s*\(?\s*" + INTEGER + r"(?![\w.])"
    + r"|(?<![\w.'])" + INTEGER + r"\s*" + COMPARISON + r"\s*\*?(?:\w+(?:\(\))?\s*(?:\.|->)\s*)*" + CODED)

# A switch over a code() or a statusCode, and the numbers of its cases.
CODE_SWITCH = re.compile(r"\bswitch\s*\(")
CASE_NUMBER = re.compile(r"\bcase\s+\(*\s*(" + INTEGER + r")\s*\)*\s*:(?!:)")

# The window trees: their texts follow the desktop's font, so a font's size
# there comes from the font (QMXScaledSystemFont, N * QMXFontScale(),
# QMXScaled for pixels, a size relative to a widget's font) or the layout,
# never a bare number. core/ and platform/text/ lay documents out (PDF
# pages, exports, rendered markdown, the editor's text styles) in document
# points on purpose and are left out.
WINDOW_TREES = ("Quillmark/", "QMXKit/", "helper/", "widgets/", "widgets-extension/", "share-extension/",
                "Quillmark_Safari_Extension/", "platform/ui/", "platform/textview/")
# A style sheet's font size as a number (points or pixels); a size relative
# to the widget's font (em, %, larger) follows the desktop's.
STYLE_FONT_SIZE = re.compile(r"font-size\s*:\s*\d[\d.]*\s*(?:pt|px)?\s*(?:[;}\"]|$)", re.IGNORECASE)
# Calls whose first argument is a font size, and QFont(family, size).
FONT_SIZE_CALL = re.compile(r"\b(?:setPixelSize|setPointSizeF?|systemFontOfSize|qmxSystemFontOfSize|QMXNewYorkFont)\s*\(")
FONT_CONSTRUCTOR = re.compile(r"\bQFont(?:\s+\w+)?\s*[({]")
NUMBER = r"\d[\d']*(?:\.\d*)?(?:[eE][-+]?\d+)?[fFlL]?|\.\d+(?:[eE][-+]?\d+)?[fFlL]?"
# A number, or a choice between two numbers.
LITERAL_SIZE = re.compile(r"^\(*\s*(?:" + NUMBER + r")\s*\)*$|^[^?]*\?\s*\(*\s*(?:" + NUMBER
                          + r")\s*\)*\s*:\s*\(*\s*(?:" + NUMBER + r")\s*\)*$")

def error_name_violations(repo):
    found = []
    for path in source_files(repo, with_tests=True):
        posix = path.replace(os.sep, "/")
        with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        views = {"code": list(code_lines(text)), "literals": list(code_lines(text, "keep"))}
        for what, pattern, view, owners, instead in ERROR_NAMES:
            if posix in owners:
                continue
            for number, code in views[view]:
                match = pattern.search(code)
                if match:
                    found.append(f"{posix}:{number}: {match.group(0)} spells {what}; use {instead}")
    return found


def call_arguments(code, start):
    """The top-level arguments of the call whose opening bracket ends just
    before `start`, as texts (brackets inside them kept whole)."""
    arguments, current, depth = [], [], 0
    for i in range(start, len(code)):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                arguments.append("".join(current))
                return arguments
            depth -= 1
        elif c == "," and depth == 0:
            arguments.append("".join(current))
            current = []
            continue
        current.append(c)
    return arguments


def error_code_violations(repo):
    """Integer literals as error codes or beside a code() or statusCode,
    outside tests."""
    found = []
    for path in source_files(repo, with_tests=False):
        posix = path.replace(os.sep, "/")
        with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as handle:
            code = blank(handle.read())
        for match in CODE_CALL.finditer(code):
            arguments = call_arguments(code, match.end())
            if len(arguments) >= 2 and INTEGER_ARGUMENT.match(arguments[1].strip()):
                number = code.count("\n", 0, match.start()) + 1
                found.append(f"{posix}:{number}: {arguments[1].strip()} is an error code by number in "
                             f"{match.group(0).strip()}...); name it beside its domain")
            # A domain read at run time comes from a record; one the code
            # knows is its typed constant, whose text a spelling can miss.
            if match.group(0).startswith("fromRecord") and arguments and LITERAL_DOMAIN.match(arguments[0]):
                number = code.count("\n", 0, match.start()) + 1
                found.append(f"{posix}:{number}: fromRecord with a literal domain; use the domain's constant")
        found += code_switch_cases(posix, code)
        for number, line in enumerate(code.split("\n"), start=1):
            for match in CODE_COMPARISON.finditer(line):
                found.append(f"{posix}:{number}: {match.group(0)} compares a code with a number; use the "
                             "domain's names, or QMHTTPStatus (core/model/HTTP/QMHTTPStatus.h) for HTTP statuses")
    return found


def closing_brace(code, opening):
    """The index of the brace that closes the one at `opening`."""
    depth = 0
    for index in range(opening, len(code)):
        if code[index] == "{":
            depth += 1
        elif code[index] == "}":
            depth -= 1
            if depth == 0:
                return index
    return len(code)


def code_switch_cases(posix, code):
    """Numbered cases of a switch over a code() or a statusCode (not those
    of a switch inside it)."""
    switches = []
    for match in CODE_SWITCH.finditer(code):
        condition = call_arguments(code, match.end())
        body = code.find("{", match.end())
        if condition and body >= 0:
            switches.append((bool(re.search(CODED, condition[0])), body, closing_brace(code, body)))
    found = []
    for coded, body, end in switches:
        if not coded:
            continue
        inner = [(start, stop) for _, start, stop in switches if body < start < end]
        for case in CASE_NUMBER.finditer(code, body, end):
            if any(start < case.start() < stop for start, stop in inner):
                continue
            number = code.count("\n", 0, case.start()) + 1
            found.append(f"{posix}:{number}: {case.group(1).strip()} is a code by number in a case of a switch "
                         "over a code; name it beside its domain, or use QMHTTPStatus for HTTP statuses")
    return found


def font_size_violations(repo):
    """Literal font sizes in the window trees, outside tests."""
    found = []
    for path in source_files(repo, with_tests=False):
        posix = path.replace(os.sep, "/")
        if not posix.startswith(WINDOW_TREES):
            continue
        with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        code = blank(text)
        for number, line in code_lines(text, "strings"):
            for match in STYLE_FONT_SIZE.finditer(line):
                size = match.group(0).rstrip(';}"')
                found.append(f"{posix}:{number}: {size} is a literal font size in a style "
                             "sheet; leave the size to the desktop's font, or size it relative to it (em, %)")
        for pattern, index in ((FONT_SIZE_CALL, 0), (FONT_CONSTRUCTOR, 1)):
            for match in pattern.finditer(code):
                arguments = call_arguments(code, match.end())
                if len(arguments) > index and LITERAL_SIZE.match(arguments[index].strip()):
                    number = code.count("\n", 0, match.start()) + 1
                    found.append(f"{posix}:{number}: {arguments[index].strip()} is a literal font size in "
                                 f"{match.group(0).strip()}...); size it from the desktop's font "
                                 "(QMXScaledSystemFont, QMXFontScale(), QMXScaled) or the layout")
    return found


def is_own_test(path, header):
    """Whether `path` is `tests/<header's name>...Test.cpp` in the header's
    folder or a folder above it."""
    folder, name = os.path.split(path)
    if os.path.basename(folder) != "tests" or not name.endswith("Test.cpp"):
        return False
    header_folder, header_name = os.path.split(header)
    tested = os.path.dirname(folder)
    above = header_folder == tested or header_folder.startswith(tested + "/") if tested else True
    return above and name.startswith(os.path.splitext(header_name)[0])


def domain_text_violations(repo):
    """String literals that spell a domain's text outside its definition and
    its own tests, and a domain text defined twice."""
    literals = {}
    definitions = {}
    for path in source_files(repo, with_tests=True):
        posix = path.replace(os.sep, "/")
        with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as handle:
            text = blank(handle.read(), "strings")
        literals[posix] = text
        for match in DOMAIN_DEFINITION.finditer(text):
            definitions.setdefault(match.group(2), []).append((posix, match.group(1)))
    found = []
    for posix, text in literals.items():
        for number, line in enumerate(text.split("\n"), start=1):
            for match in STRING_LITERAL.finditer(line):
                owners = definitions.get(match.group(1))
                if not owners:
                    continue
                if len(owners) == 1:
                    header, name = owners[0]
                    if posix == header or is_own_test(posix, header) or posix in DOMAIN_TEXT_TESTS.get(header, ()):
                        continue
                    instead = f"{name} ({header})"
                else:
                    instead = "one definition, not " + ", ".join(f"{name} ({header})" for header, name in owners)
                found.append(f"{posix}:{number}: {match.group(0)} spells a domain's text; use {instead}")
    return found


def violations(repo):
    found = []
    for path in source_files(repo, with_tests=False):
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
    return (found + error_name_violations(repo) + error_code_violations(repo) + domain_text_violations(repo)
            + font_size_violations(repo))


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
        # Comment markers inside literals start no comment.
        "lit/Block.cpp": 'auto glob = "*/*"; auto slash = "/*"; auto now = QDateTime::currentDateTime();\n',
        "lit/Line.cpp": 'auto url = "https://x"; QCryptographicHash hash(QCryptographicHash::Sha1);\n',
        "lit/Raw.cpp": 'auto r = R"js(a // b\n /* c )" d)js"; auto t = QTime::currentTime();\nint after;\n',
        "lit/Quote.cpp": "char q = '\"'; auto d = QDate::currentDate(); // \"\n",
        "lit/Escaped.cpp": "char a = '\\''; auto b = QByteArray::fromBase64(x); // '\n",
        "lit/Prefixed.cpp": 'auto w = u8"//"; auto n = QDateTime::currentSecsSinceEpoch();\n',
        # A digit separator is no character literal.
        "lit/Number.cpp": "int n = 1'000; auto t = QDateTime::currentDateTimeUtc(); // '\n",
        # A name inside a literal is text, not a call; a raw string hides
        # what it holds over all its lines, and the code after it counts.
        "lit/Text.cpp": 'log("QDateTime::currentDateTime() is not called here");\n'
                        'auto r = R"(\nQCryptographicHash\n)"; auto d = QDate::currentDate();\n',
        # Error domains and codes: by name everywhere, tests too, except in
        # their definition and its own test.
        "platform/foundation/QMError.h":
            'inline const QString QMCocoaErrorDomain = QStringLiteral("NSCocoaErrorDomain");\nint c = 3072;\n',
        "core/model/SyncRecords/QMSyncError.h":
            'inline const QString QMSyncErrorDomain = QStringLiteral("QMCore.QMSyncError");\n',
        "platform/foundation/tests/QMErrorTest.cpp": 'EXPECT_EQ(QMCocoaErrorDomain, "NSCocoaErrorDomain"); int c = 3072;\n',
        "err/Domain.cpp": 'QMError e(QStringLiteral("NSCocoaErrorDomain"), QMUserCancelledError);\n',
        "err/tests/CodeTest.cpp": '// 3072 in a comment is fine\nEXPECT_TRUE(e.is(QMCocoaErrorDomain, 3072));\n',
        "err/Text.cpp": 'print("cancelled NSCocoaErrorDomain 3072"); int other = 13072 + 30720 + 0x3072;\n',
        "err/Sync.cpp": 'if (e.is(QMSyncErrorDomain, 12)) {}\nbool b = e.domain() == QMSyncErrorDomain && e.code() == 9;\n'
                        'bool n = QMSyncErrorIs(e, QMSyncError::masterKeyRequired);\n'
                        'QMError m(QMSyncErrorDomain, int(QMSyncError::paused));\n'
                        'auto t = QStringLiteral("QMCore.QMSyncError");\n',
        # Codes by name outside tests: never a number as the code of an
        # error, nor compared with a code() or a statusCode (either side).
        "code/Calls.cpp": 'auto a = QMError(QMWebErrorDomain, 409);\nQMError b(D, -1);\nQMError c { D, 0x10 };\n'
                          'auto d = QMError::withDescription(\n    D, 3, QStringLiteral("a, 4"));\n'
                          'bool e = x.is(D, (404)) || p->is(D, 1);\n',
        "code/Compare.cpp": 'bool a = e.code() == 404;\nbool b = 409 != e.code();\nbool c = int(e.code()) >= 500;\n'
                            'bool d = r.statusCode == 200 || *statusCode <= 299;\nbool f = 401 == reply->error().code();\n'
                            'bool g = r.statusCode() != 304;\n',
        "code/Named.cpp": 'auto a = QMError(D, QMNamedError);\nQMError f(const QString& d, int code);\n'
                          'auto b = QMError::withDescription(D, code, QStringLiteral("3"));\n'
                          'bool c = e.code() == QMHTTPStatusOK && c.unicode() < 0x80 && e.errorCode() == 3;\n'
                          'r.statusCode = 200; int n = code() << 2; bool k = e.is(D, int(QMCase::a));\n'
                          'bool m = QMHTTPStatusIsSuccess(e.code()) && tries < 3; // e.code() == 1\n'
                          'log("e.code() == 404"); auto t = std::optional<QMError>(QMError(D, named));\n',
        "code/Switch.cpp": 'switch (e.code()) {\ncase QMNamedError:\n    break;\ncase 512:\n    return;\n'
                           'case (7): { switch (kind) { case 3: break; } }\n}\nswitch (reply.statusCode) { case 404: break; }\n'
                           'switch (kind) { case 2: break; }\n',
        # A number cast to a code enum, or given with a domain read at run
        # time, is a number too; a value cast is not.
        "code/Typed.cpp": 'auto a = QMError(QMWebErrorDomain, QMWebErrorCode(409));\nauto b = QMError::fromRecord(d, 7);\n'
                          'auto c = QMError(QMWebErrorDomain, QMWebErrorCode(status));\n'
                          'auto r = QMError::fromRecord(record.domain, record.code);\n'
                          'auto s = QMError::fromRecord(QStringLiteral("QMSockErrorDomain"), code);\n',
        "code/tests/CodeTest.cpp": 'EXPECT_TRUE(e.is(D, 404)); EXPECT_EQ(e.code() == 17, true);\n',
        # A domain's text only in its definition and the definition's own
        # tests (beside or above it); a longer text or a comment is no
        # spelling, and a second definition of the same text is one.
        "dom/Mail/QMMailErrors.h": 'inline const QString QMMailErrorDomain = QStringLiteral("QMMailErrorDomain");\n',
        "dom/Mail/tests/QMMailErrorsTest.cpp": 'EXPECT_EQ(QMMailErrorDomain, QStringLiteral("QMMailErrorDomain"));\n',
        "dom/tests/QMMailErrorsTextTest.cpp": 'EXPECT_EQ(QMMailErrorDomain, "QMMailErrorDomain");\n',
        "dom/Mail/Sender.cpp": '// "QMMailErrorDomain" in a comment\nauto a = QMError(QStringLiteral("QMMailErrorDomain"), x);\n'
                               'auto b = QStringLiteral("Error Domain=QMMailErrorDomain Code=1"); char q = \'"\';\n',
        "dom/Other/tests/SenderTest.cpp": 'EXPECT_EQ(e.domain(), "QMMailErrorDomain");\n',
        "dom/Other/tests/QMMailErrorsTest.cpp": 'EXPECT_EQ(e.domain(), "QMMailErrorDomain");\n',
        # Font sizes in the window trees come from the desktop's font.
        "Quillmark/Cal/Cell.cpp": 'f.setPixelSize(12);\nf.setPointSize( 16 );\nf.setPointSizeF(8.5);\n'
                                  'f.setPointSizeF(many ? 6 : 8);\nauto a = systemFontOfSize(12);\n'
                                  'QFont b(QStringLiteral("Lato"), 13);\nauto c = qmxSystemFontOfSize(13, QFont::Bold);\n',
        "QMXKit/QMXKit/Ok.cpp": 'f.setPixelSize(QMXScaled(12));\nf.setPointSizeF(16 * QMXFontScale());\n'
                                'f.setPointSizeF(f.pointSizeF() * 1.2);\nauto a = QMXScaledSystemFont(12);\n'
                                'f.setPointSizeF(size);\nQFont b(QStringLiteral("Lato"));\nQFont c(family, points, 63);\n'
                                '// f.setPixelSize(12) in a comment\nlog("setPointSize(16)");\n',
        "QMXKit/QMXKit/tests/FontTest.cpp": 'f.setPixelSize(12);\n',
        "Quillmark/Cal/Sheet.cpp": 'w->setStyleSheet(QStringLiteral("QLabel { font-size: 13px; color: red }"));\n'
                                   'w->setStyleSheet("QLabel { font-size:11pt }");\n'
                                   'auto ok = QStringLiteral("QLabel { font-size: 1.2em; } b { font-size: 90% }");\n'
                                   '// font-size: 12px in a comment\nauto a = QStringLiteral("font-size:%1pt").arg(p);\n',
        "core/Pdf/Page.cpp": 'f.setPointSizeF(12); auto a = systemFontOfSize(10);\n',
        "platform/text/Layout.cpp": 'f.setPixelSize(12);\n',
        "platform/ui/Bar.cpp": 'f.setPointSize(9);\n',
        "dom/Typed/QMTypedErrors.h":
            'inline const QMErrorDomainOf<QMTypedCode> QMTypedErrorDomain = QStringLiteral("QMTypedErrorDomain");\n',
        "dom/Typed/User.cpp": 'auto d = QStringLiteral("QMTypedErrorDomain");\n',
        "dom/Post/QMPostErrors.h": 'inline const QString QMPostErrorDomain = QStringLiteral("QMPostErrorDomain");\n',
        "dom/Copy.h": 'const QString kPost = QStringLiteral("QMCore.Post");\n'
                      'static const QString postDomain = QStringLiteral("QMPostErrorDomain");\n',
    }
    expected = {
        ("core/E.cpp", 2, "QDate::currentDate"),
        ("core/F.h", 1, "QCryptographicHash"),
        ("app/G.cpp", 1, "fromBase64"),
        ("app/H.cpp", 1, "QDateTime::currentMSecsSinceEpoch"),
        ("lit/Block.cpp", 1, "QDateTime::currentDateTime"),
        ("lit/Line.cpp", 1, "QCryptographicHash"),
        ("lit/Raw.cpp", 2, "QTime::currentTime"),
        ("lit/Quote.cpp", 1, "QDate::currentDate"),
        ("lit/Escaped.cpp", 1, "fromBase64"),
        ("lit/Prefixed.cpp", 1, "QDateTime::currentSecsSinceEpoch"),
        ("lit/Number.cpp", 1, "QDateTime::currentDateTimeUtc"),
        ("lit/Text.cpp", 4, "QDate::currentDate"),
        ("err/Domain.cpp", 1, '"NSCocoaErrorDomain"'),
        ("err/tests/CodeTest.cpp", 2, "3072"),
        ("err/Sync.cpp", 5, '"QMCore.QMSyncError"'),
        ("err/Sync.cpp", 1, "12"),
        ("err/Sync.cpp", 2, "code()"),
        ("code/Calls.cpp", 1, "409"),
        ("code/Calls.cpp", 2, "-1"),
        ("code/Calls.cpp", 3, "0x10"),
        ("code/Calls.cpp", 4, "3"),
        ("code/Calls.cpp", 6, "(404)"),
        ("code/Calls.cpp", 6, "1"),
        ("code/Typed.cpp", 1, "QMWebErrorCode(409)"),
        ("code/Typed.cpp", 2, "7"),
        ("code/Typed.cpp", 5, "fromRecord"),
        ("code/Compare.cpp", 1, "code()"),
        ("code/Compare.cpp", 2, "409"),
        ("code/Compare.cpp", 3, "code())"),
        ("code/Compare.cpp", 4, "statusCode"),
        ("code/Compare.cpp", 4, "statusCode"),
        ("code/Compare.cpp", 5, "401"),
        ("code/Compare.cpp", 6, "statusCode()"),
        ("dom/Mail/Sender.cpp", 2, '"QMMailErrorDomain"'),
        ("dom/Other/tests/SenderTest.cpp", 1, '"QMMailErrorDomain"'),
        ("dom/Other/tests/QMMailErrorsTest.cpp", 1, '"QMMailErrorDomain"'),
        ("dom/Copy.h", 2, '"QMPostErrorDomain"'),
        ("dom/Post/QMPostErrors.h", 1, '"QMPostErrorDomain"'),
        ("dom/Typed/User.cpp", 1, '"QMTypedErrorDomain"'),
        ("Quillmark/Cal/Cell.cpp", 1, "12"),
        ("Quillmark/Cal/Cell.cpp", 2, "16"),
        ("Quillmark/Cal/Cell.cpp", 3, "8.5"),
        ("Quillmark/Cal/Cell.cpp", 4, "many"),
        ("Quillmark/Cal/Cell.cpp", 5, "12"),
        ("Quillmark/Cal/Cell.cpp", 6, "13"),
        ("Quillmark/Cal/Cell.cpp", 7, "13"),
        ("platform/ui/Bar.cpp", 1, "9"),
        ("code/Switch.cpp", 4, "512"),
        ("code/Switch.cpp", 6, "7"),
        ("code/Switch.cpp", 8, "404"),
        ("Quillmark/Cal/Sheet.cpp", 1, "font-size:"),
        ("Quillmark/Cal/Sheet.cpp", 2, "font-size:11pt"),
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
        print(f"{len(found)} direct uses or spellings outside the owners")
        return 1
    print("primitives: clock, digests and Base64 read only through their owners; error domains and codes by name; "
          "no literal font sizes in the windows")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
