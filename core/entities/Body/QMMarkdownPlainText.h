#pragma once
// The plain text of one line of markdown, read without the markdown parser:
// the block marks at its start (heading, quote, list item, task box) and
// the inline marks of emphasis, strike-through, code spans, links, images
// and autolinks are taken off and backslash escapes resolved, as the
// renderer shows such a line. For places that need plain text while the
// parser cannot run; anything it does not know stays as written.

#include "qmcoreentities_export.h"
#include <QString>

QMCOREENTITIES_EXPORT QString QMPlainTextOfMarkdownLine(const QString& line);
