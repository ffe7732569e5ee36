#pragma once
// Counts what the user does with entries in the main application: every
// entry it creates (entryCreated, with the place it came from, also sent to
// analytics) and every time an entry's display leaves editing
// (finishedEditingEntry, which may ask the review-prompt manager to ask for
// a review). The counts live in the kit preferences.
//
// Main thread only.

#include <QString>

class QMEntry;

class QMXEntryEventMonitor {
public:
    static QMXEntryEventMonitor& sharedEventMonitor();

    // The kit preference entryCreationCount.
    qint64 entryCreationCount() const;

    // One more in entryCreationCount and the entry-created event with
    // `source` as its origin.
    static void entryCreated(QMEntry* entry, const QString& source);
    // One more in entrySaveCount, then the review prompt when it is due.
    static void finishedEditingEntry();

private:
    QMXEntryEventMonitor() = default;
};

// The sources the application reports besides the command names.
namespace QMXEntrySource {
inline const QString fileImport = QStringLiteral("file import");
inline const QString servicesPasteboard = QStringLiteral("ServicesPasteboard");
inline const QString newEntryInNewWindow = QStringLiteral("newEntryInNewWindow");
inline const QString templateEntry = QStringLiteral("Template");
inline const QString urlDispatcher = QStringLiteral("URLDispatcher");
inline const QString dailyPromptURL = QStringLiteral("URL Scheme Mac: Daily Prompt");
inline const QString handleNewEntry = QStringLiteral("handleNewEntry");
inline const QString dayView = QStringLiteral("day view");
inline const QString handleAddEntry = QStringLiteral("handleAddEntry");
inline const QString handleNewEntryInNewWindow = QStringLiteral("handleNewEntryInNewWindow");
} // namespace QMXEntrySource
