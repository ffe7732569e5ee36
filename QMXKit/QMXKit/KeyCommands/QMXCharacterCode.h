#pragma once
// The first character of a string as the key handling reads it.

#include <QString>

// 0 for an empty string; otherwise the first UTF-16 unit of the first
// character (the leading surrogate for a character outside the Basic
// Multilingual Plane).
inline int firstCharacterCode(const QString& string)
{
    return string.isEmpty() ? 0 : string.at(0).unicode();
}
