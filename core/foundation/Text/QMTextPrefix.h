#pragma once
// The longest start of a text within a number of UTF-16 units that does
// not split a surrogate pair: how a text too long for an entry is cut; and
// how many UTF-8 bytes are enough to read for that many units, so a text
// file is never read further than its start can give.

#include <QString>

inline QString QMTextPrefixOfUnits(const QString& text, qsizetype units)
{
    if (text.size() <= units)
        return text;
    qsizetype end = units < 0 ? 0 : units;
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}

// UTF-8 takes at most three bytes per UTF-16 unit (four for a pair of
// two); three more finish a character begun at the last byte.
inline constexpr qint64 QMUTF8BytesForUnits(qsizetype units)
{
    return 3 * qint64(units) + 3;
}
