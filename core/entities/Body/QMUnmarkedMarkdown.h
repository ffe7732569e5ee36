#pragma once
// Markdown that holds no mark at all reads as itself: lines of words and
// plain punctuation, each line starting with a letter, words apart by one
// space, no blank line, no character that opens a block, an inline mark,
// an entity, HTML or a link (no "." or ":" before anything but a space or
// a line's end, so no address either). Such a body's plain text is the
// markdown itself, which spares the renderer's road (the script parser,
// the link finder and two text storages) for most entries of an export.

#include "qmcoreentities_export.h"
#include <QString>

#include <optional>

// `markdown` itself when it holds no mark as above; none otherwise (then
// only the renderer can say what it reads as).
QMCOREENTITIES_TESTING_EXPORT std::optional<QString> QMPlainTextOfUnmarkedMarkdown(const QString& markdown);
