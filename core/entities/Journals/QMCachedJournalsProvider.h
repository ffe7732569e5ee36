#pragma once
// The lookups one sync pass over one journal makes again and again — the
// journal, its remote-journal record and the Trash journal — each fetched
// at most once for the life of the cache. Nothing invalidates it: a lookup
// that found nothing keeps answering nothing, whatever happens later in the
// store. Use it from one thread (the sync operation's); lookups run on the
// context's queue, waiting for it.

#include "qmcoreentities_export.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMCachedEntityProvider.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QString>

#include <memory>

class QMCOREENTITIES_EXPORT QMCachedJournalsProvider {
public:
    using JournalProvider = QMCachedEntityProvider<QMJournal*, QString>;
    using RemoteJournalProvider = QMCachedEntityProvider<QMRemoteJournal*, QString>;

    // `context` must outlive the cache. The providers are made on first use.
    QMCachedJournalsProvider(platform::ManagedObjectContext& context, QString identifier);
    virtual ~QMCachedJournalsProvider() = default;
    QMCachedJournalsProvider(const QMCachedJournalsProvider&) = delete;
    QMCachedJournalsProvider& operator=(const QMCachedJournalsProvider&) = delete;

    platform::ManagedObjectContext& context() const { return m_context; }
    // The sync identifier of the pass's journal: the key to pass to lookups.
    const QString& identifier() const { return m_identifier; }

    // The journal whose syncJournalID is the key.
    virtual JournalProvider& journalProvider();
    // The remote-journal record whose journalID is the key; never inserted.
    virtual RemoteJournalProvider& remoteJournalProvider();
    // The context's Trash journal; the key is not used.
    virtual JournalProvider& trashJournalProvider();

private:
    platform::ManagedObjectContext& m_context;
    QString m_identifier;
    std::unique_ptr<JournalProvider> m_journalProvider;
    std::unique_ptr<RemoteJournalProvider> m_remoteJournalProvider;
    std::unique_ptr<JournalProvider> m_trashJournalProvider;
};
