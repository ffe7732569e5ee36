#pragma once
// The nodes of markdown in a small, common form, read without the markdown
// parser script: the script engine is a large library, and a list of
// previews of ordinary entries should not need it.
//
// The form: blocks apart by empty lines; a block is a heading ("#" to
// "######", a space, then text), a list of "- " items, one to a line, or
// a paragraph of lines (a break between them). Text is words and plain
// punctuation (dashes, curly quotes and the ellipsis among it) with single
// spaces, and inline marks that open and close on the same line:
// "**strong**", "*emphasis*", "`code`", "[text](address)",
// "![text](address)" and backslash escapes of mark characters. Anything else
// (indents, quotes, numbered lists, tables, HTML, entities, bare addresses,
// a "." or ":" before anything but a space, unless between digits, marks
// that could nest or stay open) is left to the parser: then the answer is
// none.
//
// Where it answers, the nodes are the ones the parser gives for the text
// (with task boxes, breaks on single line feeds and link detection, as the
// editor's parser runs).

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Markdown/QMMarkdownParserNode.h"

#include <QList>
#include <QString>

#include <optional>

QMCOREENTITIES_TESTING_EXPORT std::optional<QList<MarkdownNode>> QMNodesOfSimpleMarkdown(const QString& markdown);
