#pragma once
// The counts of an entry's words and characters for the metadata panel and
// its hover popover. Counting makes the body's editor text, which takes
// seconds for a body of millions of characters (an import's or the command
// line's), so a long body is counted on a background queue from its stored
// strings and the counts handed to the main queue; a short one is counted
// at once. The process's end (QMStoreWork.h) waits for a count under way;
// one not begun by then never runs.
//
// Main thread only.

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QMEntry;

// Bodies up to this many UTF-16 units (markdown and rich text together)
// are counted at once.
inline constexpr qsizetype QMXWordsCountedAtOnce = 200000;

struct QMXEntryCounts {
    qsizetype words = 0;
    // Counted only when asked for.
    std::optional<qsizetype> characters;
};

// Calls `done` with the entry's counts (characters too when `characters`):
// before returning for a short body, else later on the main queue while
// `receiver` lives.
void QMXCountEntry(
    QMEntry& entry, bool characters, QPointer<QObject> receiver, std::function<void(QMXEntryCounts)> done);
