#pragma once
// MarkdownTokenStream: the compact text form in which the markdown parser's
// tokens leave the script engine. A script of ours, run in the parser's
// context, parses and writes each token's type as one character and then
// only the fields the converter reads for that type, into one string;
// reading it back costs a fraction of going through JSON text and QVariant
// records, and gives the same tokens.
//
//   stream   'X' (no tokens) | 'L' count ':' token*
//   token    'N' (a child that is not a record)
//            | 'U' length ':' JSON (a record without a text type)
//            | 'T' length ':' name (a type without a code)
//            | code fields (the type's code, see codeOf())
//   fields   by the type's MarkdownTokenFields: none; text (content, href,
//            align); 'b' or '-' then text (code: block or not); text text
//            (image: src, alt); number number (footnotes: id, subId);
//            number (order, hLevel); '0', '1' or '2' (list item: no
//            checkbox, unchecked, checked); count ':' token* (children)
//   text     length ':' characters (0 when missing or not text)
//   number   characters ';' (nothing before ';' when missing or not a
//            number)
// Counts and lengths are decimal; lengths count UTF-16 units, as both
// sides' strings do.

#include "qmcoreentities_export.h"
#include "core/entities/Body/QMMarkdownParserToken.h"

#include <QString>

#include <optional>

namespace MarkdownTokenStream {
// Defines `quillmarkTokenStream.parse(text, env)` in a context where the
// global `remarkable` parser exists: the tokens of `text` in the compact
// form, or "X" when the parse gives something other than a list of
// records. Children nested deeper than the converter looks are left out.
QMCOREENTITIES_EXPORT const QString& script();

// The tokens of a compact form; none when `stream` is not one. The list
// keeps `stream`, which its texts are views into.
QMCOREENTITIES_EXPORT std::optional<MarkdownTokenList> read(const QString& stream);

// The one-character code of a type (not untyped or other).
QMCOREENTITIES_EXPORT QChar codeOf(MarkdownTokenType type);
} // namespace MarkdownTokenStream
