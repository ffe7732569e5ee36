#pragma once
// The text of the editor benchmarks: DejaVu Sans at 18 pt (installed by the
// set-up) and numbered lines of a given length.

#include <QFont>
#include <QString>

inline QFont benchEditorFont(bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(18);
    font.setBold(bold);
    return font;
}

// "Line <n>: the quick brown fox…" cut to `length` characters, then a line feed.
inline QString benchEditorLine(int n, int length)
{
    QString line = QStringLiteral("Line %1: ").arg(n);
    while (line.size() < length)
        line += QStringLiteral("the quick brown fox jumps over the lazy dog ");
    line.truncate(length);
    return line + u'\n';
}
