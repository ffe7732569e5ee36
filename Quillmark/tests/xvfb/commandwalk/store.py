"""The store as the walk checks it, read beside the running program: its
integrity and the bodies of the fixture's entries (the rich-text document and
the markdown, as stored), which only a command that edits an entry may
change."""

import json
import sqlite3
import zlib


def _connect(path):
    # Read-only, waiting out the program's writes.
    return sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=10)


def integrity(path):
    """"ok", or what SQLite found wrong."""
    try:
        with _connect(path) as connection:
            rows = connection.execute("pragma integrity_check").fetchall()
    except sqlite3.Error as error:
        return "the store could not be read: %s" % error
    found = "; ".join(str(row[0]) for row in rows)
    return "ok" if found == "ok" else found


def readable(value):
    """A stored text as text: the store packs a long one (a byte 1, its length
    in four bytes, then raw deflate), and the same text may be packed into
    other bytes by another writer."""
    if isinstance(value, bytes):
        if value[:1] == b"\x01":
            try:
                return zlib.decompress(value[5:], -15).decode("utf-8")
            except (zlib.error, UnicodeDecodeError):
                return value
        return value.decode("utf-8", "replace")
    return value


def bodies(path, uuids):
    """uuid -> (rich-text document, markdown) as text, of the entries that
    are still there; an entry that is gone is left out."""
    found = {}
    try:
        with _connect(path) as connection:
            for uuid, document, markdown in connection.execute(
                    "select ZUUID, ZRICHTEXTJSON, ZMARKDOWNTEXT from ZENTRY"):
                if uuid in uuids:
                    found[uuid] = (readable(document), readable(markdown))
    except sqlite3.Error:
        return None
    return found


def _said(value):
    """A document's words and their styles: the writer's notes ("meta": which
    program wrote it, which clean-ups it made) and empty attributes left out,
    as a program writes them anew each time it saves."""
    if isinstance(value, dict):
        return {key: _said(item) for key, item in value.items() if key != "meta" and item != {}}
    if isinstance(value, list):
        return [_said(item) for item in value]
    return value


def _parsed(document):
    try:
        return _said(json.loads(document)) if isinstance(document, str) else document
    except ValueError:
        return document


def _around(one, other):
    """Where two texts first differ, with a little of each."""
    at = next((i for i, (a, b) in enumerate(zip(one, other)) if a != b), min(len(one), len(other)))
    return "at %d: %r -> %r" % (at, one[max(0, at - 20):at + 40], other[max(0, at - 20):at + 40])


def difference(before, after):
    """What changed between two (document, markdown) bodies, None when they
    say the same: a document written again with its keys in another order,
    other spacing or other writer's notes is the same body."""
    (document, markdown), (new_document, new_markdown) = before, after
    if markdown != new_markdown:
        return "its markdown changed %s" % _around(markdown or "", new_markdown or "")
    if _parsed(document) != _parsed(new_document):
        return "its document changed %s" % _around(str(document), str(new_document))
    return None
