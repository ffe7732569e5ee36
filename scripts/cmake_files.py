"""Reading CMake files as the checkers need them: their commands with
their arguments, comments left out."""

import re

COMMAND_RE = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
ARGUMENT_RE = re.compile(r'"(?:[^"\\]|\\.)*"|[^\s"]+')


def strip_comments(text):
    """The text with its line comments blanked; a "#" inside a quoted
    argument (which may span lines) is text. Newlines are kept, so line
    numbers stay."""
    out = []
    quoted = False
    index = 0
    while index < len(text):
        char = text[index]
        if char == "\\" and quoted:
            out.append(text[index:index + 2])
            index += 2
            continue
        if char == '"':
            quoted = not quoted
        elif char == "#" and not quoted:
            end = text.find("\n", index)
            index = len(text) if end < 0 else end
            continue
        out.append(char)
        index += 1
    return "".join(out)


def commands(text):
    """Yields (name in lower case, [arguments], line number) of each command;
    quoted arguments are kept whole, with their quotes."""
    text = strip_comments(text)
    position = 0
    while True:
        match = COMMAND_RE.search(text, position)
        if not match:
            return
        depth, index, quoted = 1, match.end(), False
        while index < len(text) and depth:
            char = text[index]
            if char == "\\" and quoted:
                index += 2
                continue
            if char == '"':
                quoted = not quoted
            elif not quoted and char == "(":
                depth += 1
            elif not quoted and char == ")":
                depth -= 1
            index += 1
        body = text[match.end():index - 1]
        position = index
        line = text.count("\n", 0, match.start()) + 1
        yield match.group(1).lower(), ARGUMENT_RE.findall(body), line
