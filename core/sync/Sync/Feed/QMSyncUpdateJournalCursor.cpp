// Moving a local, visible journal's feed cursor to the applied page's cursor, without saving.
#include "core/sync/Sync/Feed/QMSyncUpdateJournalCursor.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

QMSyncUpdateJournalCursor::QMSyncUpdateJournalCursor(
    std::shared_ptr<platform::ManagedObjectContext> context, QString journalID, std::optional<QString> cursor)
    : QMSyncOperation(std::move(context))
    , m_journalID(std::move(journalID))
    , m_cursor(std::move(cursor))
{
}

QMSyncUpdateJournalCursor::QMSyncUpdateJournalCursor(
    platform::ManagedObjectContext& context, QString journalID, std::optional<QString> cursor)
    : QMSyncOperation(context)
    , m_journalID(std::move(journalID))
    , m_cursor(std::move(cursor))
{
}

void QMSyncUpdateJournalCursor::main()
{
    platform::ManagedObjectContext& moc = context();
    moc.performAndWait([&] {
        QMRemoteJournal* remoteJournal = QMRemoteJournal::journalWithID(m_journalID, moc, false);
        if (!remoteJournal)
            return;
        QMJournal* journal = QMJournal::journalWithSyncJournalID(m_journalID, &moc);
        // A journal whose visibility is unknown keeps its position too: its
        // entries may not have been applied.
        if (!journal || journal->hidden() != std::optional<bool>(false))
            return;
        remoteJournal->setCursor(m_cursor.value_or(QString()));
        QMSyncEngineLogVerbose(
            "Updating journal cursor for journalID %@ to %@", m_journalID, m_cursor.value_or(QStringLiteral("nil")));
    });
}
