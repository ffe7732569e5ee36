#pragma once
// Small text rules shared by the shared-journal model. A null QString is an
// absent value; an empty one is present.

#include <QString>

// Both absent, or both present and equal. (QString's own == holds a null
// text equal to an empty one.)
bool sameOptionalText(const QString& a, const QString& b);

// `text` without leading and trailing Unicode space separators and tabs;
// line breaks stay. A present text stays present (possibly empty).
QString trimmedBlanks(const QString& text);
