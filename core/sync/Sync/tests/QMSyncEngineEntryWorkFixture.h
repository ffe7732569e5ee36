#pragma once
// A store with journal "J1" (its remote record too) and the engine's entry
// work on a fake engine, for the tests of dirty checks, feed batches,
// fetches and uploads.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/sync/Sync/tests/QMSyncEngineHostFake.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine_test {

class EntryWorkFixture : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { release(); }

    // A fresh store and engine (for tables whose cases each need their own).
    void reset()
    {
        release();
        m_store = std::make_unique<QMTestStore>();
        setMakesAutomatedChanges(m_store->mainContext(), true);
        host = std::make_shared<FakeEngineHost>(*m_store);
        parts = QMSyncEngineParts::create(host);
    }
    void release()
    {
        if (host)
            host->drain();
        parts.reset();
        host.reset();
        m_store.reset();
    }

    QMTestStore& store() { return *m_store; }
    platform::ManagedObjectContext& main() { return m_store->mainContext(); }

    // Journal "J1", visible, with its remote record; the key's fingerprint
    // when given, or wanting encryption without one.
    QMJournal* addJournal(const QString& fingerprint = {}, bool wantsEncryption = false)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&main());
        journal->setName(QStringLiteral("J1"));
        journal->setSyncJournalID(QStringLiteral("J1"));
        journal->setHiddenValue(false);
        journal->setWantsEncryptionValue(wantsEncryption);
        if (!fingerprint.isEmpty())
            journal->setActiveKeyFingerprint(fingerprint);
        QMRemoteJournal* remote = QMRemoteJournal::insertInManagedObjectContext(&main());
        remote->setJournalID(QStringLiteral("J1"));
        if (!fingerprint.isEmpty())
            remote->setActiveKeyFingerprint(fingerprint);
        QMTestStore::save(main());
        return journal;
    }
    QMEntry* addEntry(QMJournal* journal, const QString& uuid, const QString& changeID, const QString& text = {})
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&main());
        entry->setUuid(uuid);
        entry->setJournal(journal);
        if (!text.isEmpty())
            entry->setMarkdownText(text);
        entry->setChangeID(changeID);
        QMTestStore::save(main());
        return entry;
    }

    // Reads the saved store on a context of its own.
    template <typename Body> auto readStore(Body body)
    {
        std::unique_ptr<QMManagedObjectContext> reader = m_store->newPrivateContext();
        decltype(body(*reader)) value {};
        reader->performAndWait([&] { value = body(*reader); });
        return value;
    }
    QString storedEntryText(const QString& uuid)
    {
        return readStore([&](platform::ManagedObjectContext& context) {
            QMEntry* entry = QMEntryQueries::entryForUUID(uuid, context);
            return entry ? entry->markdownText() : QStringLiteral("<none>");
        });
    }
    std::optional<qint64> storedRevisionID(const QString& uuid)
    {
        return readStore([&](platform::ManagedObjectContext& context) {
            QMRemoteEntry* remote = QMRemoteEntry::entryWithUUID(uuid, QStringLiteral("J1"), context);
            return remote ? remote->revisionID() : std::optional<qint64>();
        });
    }

    QMSyncLogCapture log;
    std::shared_ptr<FakeEngineHost> host;
    std::shared_ptr<QMSyncEngineParts> parts;

private:
    std::unique_ptr<QMTestStore> m_store;
};

} // namespace engine_test
