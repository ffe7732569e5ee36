#pragma once
// A store in a scratch folder for the media sync tests: a synced journal,
// entries with their remote entries and remote moments, attachments of
// each kind with or without their data file, thumbnails, and a private
// context on the same store, as the engine's operations use one.

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

class QMSyncMediaFixture : public ::testing::Test {
protected:
    QMSyncMediaFixture()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("sync-media")))
        , store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
    {
        setMakesAutomatedChanges(context(), true);
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }
    void save() { QMTestStore::save(context()); }
    // A private context on the store, as the engine's.
    std::shared_ptr<platform::ManagedObjectContext> privateContext()
    {
        std::shared_ptr<QMManagedObjectContext> made = store.newPrivateContext();
        made->performAndWait([&] { setMakesAutomatedChanges(*made, true); });
        return made;
    }

    QMJournal* journal(const QString& syncJournalID)
    {
        if (QMJournal* existing = QMJournal::journalWithSyncJournalID(syncJournalID, &context()))
            return existing;
        QMJournal* made = QMJournal::insertInManagedObjectContext(&context());
        made->setName(syncJournalID);
        made->setSyncJournalID(syncJournalID);
        return made;
    }
    QMRemoteJournal* remoteJournal(const QString& journalID)
    {
        for (QMRemoteJournal* remote : m_remoteJournals) {
            if (remote->journalID() == journalID)
                return remote;
        }
        QMRemoteJournal* made = QMRemoteJournal::insertInManagedObjectContext(&context());
        made->setJournalID(journalID);
        m_remoteJournals.append(made);
        return made;
    }
    // An entry of the synced journal with its remote entry.
    QMEntry* entry(const QString& journalID, const QString& uuid)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&context());
        made->setUuid(uuid);
        made->setJournal(journal(journalID));
        QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context());
        remote->setUuid(uuid);
        remote->setJournal(remoteJournal(journalID));
        made->setRemoteEntry(remote);
        return made;
    }
    // A photo of `entry` holding `bytes` as its data (none: no data).
    QMPhoto* photo(QMEntry* owner, const QString& identifier, const std::optional<QByteArray>& bytes)
    {
        QMPhoto* made = QMPhoto::insertInManagedObjectContext(&context());
        made->setIdentifier(identifier);
        made->setEntry(owner);
        made->setType(QStringLiteral("jpeg"));
        if (bytes) {
            EXPECT_TRUE(made->importDataBytes(*bytes).ok());
        } else {
            made->setHasDataValue(false);
        }
        return made;
    }
    QMRemoteMoment* moment(QMEntry* owner, const QString& momentID, const QString& type = QStringLiteral("image"))
    {
        QMRemoteMoment* made = QMRemoteMoment::insertInManagedObjectContext(&context());
        made->setMomentID(momentID);
        made->setMomentType(type);
        made->setEntry(owner->remoteEntry());
        return made;
    }

    QString directory;
    QMTestStore store;

private:
    QList<QMRemoteJournal*> m_remoteJournals;
};
