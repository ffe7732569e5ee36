#pragma once
// How model names become C++ names in generated code.

#include <QString>

namespace entitygen {

// [A-Za-z_][A-Za-z0-9_]*
bool isIdentifier(const QString& name);
// C++20 keywords and the lower-case macros Qt defines (emit, signals, ...).
bool isReservedWord(const QString& name);
// `name`, with "_" appended when it is a reserved word ("template" -> "template_").
QString memberName(const QString& name);
// "isPinned" -> "IsPinned".
QString capitalized(const QString& name);
// `text` as the body of a narrow C++ string literal holding its UTF-8 bytes:
// plain ASCII, with quotes, backslashes, '?' (trigraphs) and every other byte
// escaped in octal. Read it back with QString::fromUtf8.
QString literalBody(const QString& text);

} // namespace entitygen
