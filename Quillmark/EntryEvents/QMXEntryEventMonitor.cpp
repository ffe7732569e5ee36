// Counting entries the main application creates and the times an entry leaves editing.
#include "Quillmark/EntryEvents/QMXEntryEventMonitor.h"

#include "Quillmark/EntryEvents/QMXReviewPromptManager.h"

#include "QMXKit/Foundation/QMXSessionEvents.h"
#include "QMXKit/Preferences/QMXPrefs.h"

// Built on the first call and kept until the program ends. It holds no counts itself; they are
// read from and written to the preferences each time.
QMXEntryEventMonitor& QMXEntryEventMonitor::sharedEventMonitor()
{
    static QMXEntryEventMonitor monitor;
    return monitor;
}

qint64 QMXEntryEventMonitor::entryCreationCount() const
{
    return QMXPrefs::s().entryCreationCount();
}

void QMXEntryEventMonitor::entryCreated(QMEntry* entry, const QString& source)
{
    QMXPrefs& prefs = QMXPrefs::s();
    prefs.setEntryCreationCount(prefs.entryCreationCount() + 1);
    // Kept in a named variable because constData() points into it and must stay valid during the
    // call below.
    const QByteArray origin = source.toUtf8();
    QMXSessionEvents::trackEntryCreated(entry, nullptr, origin.constData());
}

void QMXEntryEventMonitor::finishedEditingEntry()
{
    QMXPrefs& prefs = QMXPrefs::s();
    prefs.setEntrySaveCount(prefs.entrySaveCount() + 1);
    // The manager decides from its own counters and the stored entries, not from entrySaveCount.
    QMXReviewPromptManager::manager().showReviewPromptIfNeeded();
}
