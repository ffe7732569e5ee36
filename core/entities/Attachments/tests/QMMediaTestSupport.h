#pragma once
// A store in a scratch folder for tests of audio and video attachments:
// signed-in user, entries by that user or by someone else, the files of a
// media folder, and waiting for work that ends on the main queue.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/entities/Users/QMUser.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

#include <chrono>
#include <functional>

class QMMediaTestBase : public ::testing::Test {
protected:
    explicit QMMediaTestBase(const QString& label)
        : directory(testsupport::makeScratchDirectory(label))
        , store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
    {
        if (!QMPrefs::sharedPrefs()) {
            QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
            if (prefs)
                QMPrefs::setSharedPrefs(*prefs);
        }
        QMTempPrefs::shared().setCreateMissingMedia(false);
        QMUser* user = QMUser::insertInManagedObjectContext(&context());
        user->setUserID(QStringLiteral("me"));
        QMTestStore::save(context());
    }
    ~QMMediaTestBase() override { QMTempPrefs::shared().setCreateMissingMedia(false); }

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    // An entry written by the signed-in user, or by `otherCreator`.
    QMEntry* newEntry(const QString& otherCreator = {})
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        if (!otherCreator.isNull()) {
            QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context());
            remote->setCreatorUserID(otherCreator);
            entry->setRemoteEntry(remote);
        }
        return entry;
    }

    // Plain files and folders of the media folder `folder` beside the store.
    QStringList filesIn(const QString& folder) const
    {
        return QDir(QDir(directory).filePath(folder))
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QString sourcePath(const QString& name) const { return QDir(directory).filePath(name); }

    // Runs the main queue until `done`; the long limit only stops a hang.
    static bool waitFor(const std::function<bool()>& done)
    {
        return platform::runMainQueueUntil(done, std::chrono::seconds(60));
    }

    QString directory;
    QMTestStore store;
};
