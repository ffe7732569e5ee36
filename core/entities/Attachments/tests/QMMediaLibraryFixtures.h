#pragma once
// A store beside a photo-library folder for tests of library imports and
// media repair: synced journals, entries of this user or others, the
// server's records of an entry's media, and the library's pictures and
// movies (platform/photos' fixtures).

#include "core/entities/Attachments/tests/QMMediaTestSupport.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/tests/PhotoLibraryFixtures.h"

class QMMediaLibraryTestBase : public QMMediaTestBase {
protected:
    explicit QMMediaLibraryTestBase(const QString& label)
        : QMMediaTestBase(label)
        , libraryFolder(QDir(directory).filePath(QStringLiteral("Library")))
        , library(libraryFolder, QDir(directory).filePath(QStringLiteral("library-index.json")))
    {
        QDir().mkpath(libraryFolder);
    }

    QMJournal* syncedJournal(const QString& journalID = QStringLiteral("J1"))
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(journalID);
        journal->setSyncJournalID(journalID);
        return journal;
    }

    // An entry of `journal` written by the signed-in user on the server.
    QMEntry* entryIn(QMJournal* journal, const QString& creator = QStringLiteral("me"))
    {
        QMEntry* entry = newEntry(creator);
        entry->setJournal(journal);
        entry->remoteEntry()->setUuid(entry->uuid());
        return entry;
    }

    // The server's record of a medium `momentID` of `entry`.
    QMRemoteMoment* remoteMoment(QMEntry* entry, const QString& momentID, bool isPromise)
    {
        QMRemoteMoment* moment = QMRemoteMoment::insertInManagedObjectContext(&context());
        moment->setMomentID(momentID);
        moment->setIsPromiseValue(isPromise);
        QMRemoteEntry* remote = entry->remoteEntry();
        if (!remote) {
            remote = QMRemoteEntry::insertInManagedObjectContext(&context());
            remote->setUuid(entry->uuid());
            entry->setRemoteEntry(remote);
        }
        if (!remote->journal() && entry->journal()) {
            QMRemoteJournal* journal = QMRemoteJournal::insertInManagedObjectContext(&context());
            journal->setJournalID(entry->journal()->syncJournalID());
            remote->setJournal(journal);
        }
        moment->setEntry(remote);
        return moment;
    }

    // The library's asset made from the file `name`.
    platform::PhotoAsset asset(const QString& name)
    {
        for (const platform::PhotoAsset& candidate : library.allAssets()) {
            if (candidate.originalFilename() == name)
                return candidate;
        }
        ADD_FAILURE() << "no asset " << name.toStdString();
        return {};
    }

    bool addPicture(const QString& name, const photofixtures::PictureRecipe& recipe)
    {
        return photofixtures::writePicture(QDir(libraryFolder).filePath(name), recipe);
    }
    bool addMovie(const QString& name, int frames = 25)
    {
        return photofixtures::writeMovie(QDir(libraryFolder).filePath(name), frames);
    }

    QString libraryFolder;
    platform::PhotoLibrary library;
};
