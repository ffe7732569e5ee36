#pragma once
// The count of an entry's words for the metadata panel. Counting makes the
// body's editor text, which takes seconds for a body of millions of
// characters (an import's or the command line's), so a long body is counted
// on a background queue from its stored strings and the count handed to the
// main queue; a short one is counted at once. The process's end
// (QMStoreWork.h) waits for a count under way; one not begun by then never
// runs.
//
// Main thread only.

#include <QPointer>
#include <QObject>

#include <functional>

class QMEntry;

// Bodies up to this many UTF-16 units (markdown and rich text together)
// are counted at once.
inline constexpr qsizetype QMXWordsCountedAtOnce = 200000;

// Calls `done` with the entry's word count: before returning for a short
// body, else later on the main queue while `receiver` lives.
void QMXCountEntryWords(QMEntry& entry, QPointer<QObject> receiver, std::function<void(qsizetype)> done);
