// One sync pass's cached lookups: the journal, its remote-journal record and the Trash journal,
// each fetched once.
#include "core/entities/Journals/QMCachedJournalsProvider.h"

QMCachedJournalsProvider::QMCachedJournalsProvider(platform::ManagedObjectContext& context, QString identifier)
    : m_context(context)
    , m_identifier(std::move(identifier))
{
}

QMCachedJournalsProvider::JournalProvider& QMCachedJournalsProvider::journalProvider()
{
    // Made once and then kept, so the returned reference stays valid as long as this object lives.
    if (!m_journalProvider) {
        // The lookup captures nothing: key and context arrive with each call.
        m_journalProvider = std::make_unique<JournalProvider>(
            [](const QString& key, platform::ManagedObjectContext& context) -> std::optional<QMJournal*> {
                return QMJournal::journalWithSyncJournalID(key, &context);
            });
    }
    return *m_journalProvider;
}

QMCachedJournalsProvider::RemoteJournalProvider& QMCachedJournalsProvider::remoteJournalProvider()
{
    if (!m_remoteJournalProvider) {
        // Same pattern as journalProvider(), with its own cache, so one key can stand for a
        // journal there and for its remote record here.
        m_remoteJournalProvider = std::make_unique<RemoteJournalProvider>(
            [](const QString& key, platform::ManagedObjectContext& context) -> std::optional<QMRemoteJournal*> {
                return QMRemoteJournal::journalWithID(key, context, false);
            });
    }
    return *m_remoteJournalProvider;
}

QMCachedJournalsProvider::JournalProvider& QMCachedJournalsProvider::trashJournalProvider()
{
    if (!m_trashJournalProvider) {
        m_trashJournalProvider = std::make_unique<JournalProvider>(
            [](const QString&, platform::ManagedObjectContext& context) -> std::optional<QMJournal*> {
                // Unlike a plain lookup, this may create and save the Trash journal when there is
                // none. If that fails, the null pointer becomes an optional that holds null, not
                // an empty optional.
                return QMJournal::trashJournalInContext(context);
            });
    }
    return *m_trashJournalProvider;
}
