#pragma once
// The title of an entry's own window: at most the first five words of the
// entry title's first line, with the spaces and punctuation between them;
// for an empty title the entry's date and time in the short styles; else
// "Untitled Window".

#include <QDateTime>
#include <QString>

class QMEntry;

namespace QMXSingleEntryWindowTitle {

inline constexpr int maximumWordCount = 5;

// The text from the title's start to the end of its last counted word: words
// after a line feed are never counted. Empty when no word is counted.
QString firstWordsOfFirstLine(const QString& title, int maximumWords = maximumWordCount);
QString titleFor(const QString& entryTitle, const QDateTime& creationDate);
QString titleForEntry(QMEntry* entry);

} // namespace QMXSingleEntryWindowTitle
