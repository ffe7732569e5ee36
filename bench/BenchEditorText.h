#pragma once
// The text of the editor benchmarks: DejaVu Sans at 18 pt (installed by the
// set-up) and numbered lines of a given length; the QTextDocument keystroke
// they compare against.

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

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

// One character typed at `at` and the document's relayout, timed; taking it
// back again is not.
inline void benchQTextDocumentKeystrokes(benchmark::State& state, QTextDocument& document, int at)
{
    benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    for (auto _ : state) {
        QTextCursor cursor(&document);
        cursor.setPosition(at);
        cursor.insertText(QStringLiteral("x"));
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
        state.PauseTiming();
        cursor.deletePreviousChar();
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
        state.ResumeTiming();
    }
}
