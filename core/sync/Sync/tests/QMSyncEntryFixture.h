#pragma once
// A small store for the entry sync tests: journals with and without sync
// identifiers, their remote journals, entries with remote entries and
// tombstones, built on an in-memory store whose main context makes
// automated changes (so change identifiers and dates stay as set).

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <memory>

class QMSyncEntryFixture : public ::testing::Test {
protected:
    void SetUp() override { resetStore(); }

    // A fresh, empty store (for tables whose cases each need their own).
    void resetStore()
    {
        m_store = std::make_unique<QMTestStore>();
        setMakesAutomatedChanges(context(), true);
    }
    platform::ManagedObjectContext& context() { return m_store->mainContext(); }
    void save() { QMTestStore::save(context()); }

    QMJournal* makeJournal(const QString& syncJournalID, const QString& fingerprint = {})
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(syncJournalID.isNull() ? QStringLiteral("Local") : syncJournalID);
        if (!syncJournalID.isNull())
            journal->setSyncJournalID(syncJournalID);
        if (!fingerprint.isNull())
            journal->setActiveKeyFingerprint(fingerprint);
        return journal;
    }
    QMRemoteJournal* makeRemoteJournal(const QString& journalID, const QString& fingerprint = {})
    {
        QMRemoteJournal* remote = QMRemoteJournal::insertInManagedObjectContext(&context());
        remote->setJournalID(journalID);
        if (!fingerprint.isNull())
            remote->setActiveKeyFingerprint(fingerprint);
        return remote;
    }
    QMEntry* makeEntry(QMJournal* journal, const QString& uuid, const QString& changeID)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setUuid(uuid);
        entry->setJournal(journal);
        entry->setChangeID(changeID);
        return entry;
    }
    QMRemoteEntry* makeRemoteEntry(
        QMRemoteJournal* journal, QMEntry* entry, const QString& uuid, const QString& changeID)
    {
        QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context());
        remote->setUuid(uuid);
        remote->setJournal(journal);
        remote->setChangeID(changeID);
        if (entry)
            entry->setRemoteEntry(remote);
        return remote;
    }
    QMEntryTombstone* makeTombstone(
        QMJournal* journal, const QString& uuid, const QString& changeID, const QDateTime& deletedDate = {})
    {
        QMEntryTombstone* tombstone = QMEntryTombstone::insertInManagedObjectContext(&context());
        tombstone->setJournal(journal);
        tombstone->setUuid(uuid);
        if (!changeID.isNull())
            tombstone->setChangeID(changeID);
        if (deletedDate.isValid())
            tombstone->setDeletedDate(deletedDate);
        return tombstone;
    }

private:
    std::unique_ptr<QMTestStore> m_store;
};
