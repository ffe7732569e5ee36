// The media purge: one journal only, pending uploads kept, no deleted files after a failed save,
// and no store.
#include "core/sync/Sync/CleanUp/QMWallE.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <future>

namespace walle_purge_test {

// Photos in two synced journals and a local one, each with its data file:
//   A  J1, on the server                                   -> purged
//   B  J1, on the server, shares its file with C           -> kept (C's upload is pending)
//   C  J1, promised (upload pending)                       -> kept
//   D  J2, on the server, shares its file with L           -> kept (L is local only)
//   E  J2, on the server                                   -> purged by the all-journals purge
//   L  local journal, never synced                         -> kept
class QMWallEMediaPurgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString folder = testsupport::makeScratchDirectory(QStringLiteral("walle-purge"));
        QMResult<std::shared_ptr<QMDataModel>> opened
            = QMDataModel::prepareBaseContextWithStoreURL(QUrl::fromLocalFile(folder + "/Quillmark.sqlite"));
        ASSERT_TRUE(opened.ok());
        dataModel = *opened;
        platform::ManagedObjectContext& context = dataModel->mainContext();
        setMakesAutomatedChanges(context, true);
        j1 = journal(context, QStringLiteral("J1"));
        QMJournal* j2 = journal(context, QStringLiteral("J2"));
        QMJournal* local = journal(context, QString());
        photo(context, j1, "A", "bytes of A", true);
        photo(context, j1, "B", "shared pending", true);
        photo(context, j1, "C", "shared pending", false);
        photo(context, j2, "D", "shared local", true);
        photo(context, j2, "E", "bytes of E", true);
        photo(context, local, "L", "shared local", std::nullopt);
        ASSERT_TRUE(context.save().ok());
    }
    void TearDown() override
    {
        if (dataModel)
            dataModel->deleteDataModel();
    }

    static QMJournal* journal(platform::ManagedObjectContext& context, const QString& syncID)
    {
        QMJournal* made = QMJournal::insertInManagedObjectContext(&context);
        made->setName(syncID.isEmpty() ? QStringLiteral("Local") : syncID);
        if (!syncID.isEmpty())
            made->setSyncJournalID(syncID);
        return made;
    }
    // `onServer`: the remote moment's file digest is known (true), not yet
    // (false), or there is no remote moment (none).
    void photo(platform::ManagedObjectContext& context, QMJournal* journal, const char* id, const char* bytes,
        std::optional<bool> onServer)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setUuid(QStringLiteral("E-") + id);
        entry->setJournal(journal);
        QMPhoto* made = QMPhoto::insertInManagedObjectContext(&context);
        made->setIdentifier(QString::fromLatin1(id));
        made->setEntry(entry);
        ASSERT_TRUE(made->importDataBytes(QByteArray(bytes)).ok());
        files.insert(QString::fromLatin1(id), made->dataURL().toLocalFile());
        if (!onServer)
            return;
        QMRemoteJournal* remoteJournal = QMRemoteJournal::insertInManagedObjectContext(&context);
        remoteJournal->setJournalID(journal->syncJournalID());
        QMRemoteEntry* remoteEntry = QMRemoteEntry::insertInManagedObjectContext(&context);
        remoteEntry->setUuid(entry->uuid());
        remoteEntry->setJournal(remoteJournal);
        QMRemoteMoment* moment = QMRemoteMoment::insertInManagedObjectContext(&context);
        moment->setMomentID(QString::fromLatin1(id));
        moment->setMomentType(QStringLiteral("image"));
        moment->setEntry(remoteEntry);
        if (*onServer)
            moment->setFileMD5(made->md5());
    }
    // The photos that still have their data, by flag and by file.
    QString stillHeld()
    {
        QString held;
        auto reader
            = dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        reader->performAndWait([&] {
            for (const char* id : { "A", "B", "C", "D", "E", "L" }) {
                QMAttachment* a = QMAttachment::existingAttachmentWithIdentifier(QString::fromLatin1(id), *reader);
                const bool flag = a->hasDataValue();
                const bool file = QFileInfo::exists(files.value(QString::fromLatin1(id)));
                EXPECT_EQ(flag, file) << id << ": the flag and the file disagree";
                if (flag)
                    held += QLatin1Char(*id);
            }
        });
        return held;
    }

    std::shared_ptr<QMDataModel> dataModel;
    QMJournal* j1 = nullptr;
    QHash<QString, QString> files;
};

TEST_F(
    QMWallEMediaPurgeTest, the_all_journals_purge_keeps_every_file_shared_with_a_pending_upload_or_a_local_attachment)
{
    QMWallE collector(dataModel);
    std::promise<std::optional<QMError>> done;
    collector.purgeFullResolutionMediaKnownPresentOnServer(
        [&done](std::optional<QMError> error) { done.set_value(std::move(error)); });
    EXPECT_FALSE(done.get_future().get());
    EXPECT_EQ(stillHeld(), QStringLiteral("BCDL"));
}

TEST_F(QMWallEMediaPurgeTest, the_journal_purge_touches_only_that_journal_and_keeps_a_digest_whose_upload_is_pending)
{
    QMWallE collector(dataModel);
    bool called = false;
    std::optional<QMError> error;
    collector.purgeFullResolutionMediaKnownPresentOnServer(j1, [&](std::optional<QMError> e) {
        called = true;
        error = std::move(e);
    });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return called; }, std::chrono::seconds(30)));
    EXPECT_FALSE(error);
    EXPECT_EQ(stillHeld(), QStringLiteral("BCDEL"));
}

TEST_F(QMWallEMediaPurgeTest, a_failed_save_deletes_no_file)
{
    // The purge's context read A before another context changed it: its
    // save then conflicts and fails.
    auto purging = dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    purging->setMergePolicy(platform::MergePolicy::Error);
    purging->performAndWait([&] {
        QMAttachment* a = QMAttachment::existingAttachmentWithIdentifier(QStringLiteral("A"), *purging);
        ASSERT_TRUE(a->hasDataValue());
    });
    platform::ManagedObjectContext& main = dataModel->mainContext();
    QMAttachment::existingAttachmentWithIdentifier(QStringLiteral("A"), main)->setFavoriteValue(true);
    ASSERT_TRUE(main.save().ok());

    QMStatus purged;
    purging->performAndWait([&] { purged = QMWallE::purgeFullResolutionMedia(*purging, std::nullopt, std::nullopt); });
    ASSERT_FALSE(purged.ok()) << "the conflict did not arise";
    EXPECT_EQ(stillHeld(), QStringLiteral("ABCDEL"));
}

TEST(QMWallEMediaPurge, without_a_store_nothing_happens_and_no_completion_runs)
{
    QMWallE collector(std::make_shared<QMDataModel>());
    bool called = false;
    collector.purgeFullResolutionMediaKnownPresentOnServer([&](std::optional<QMError>) { called = true; });
    EXPECT_FALSE(called);
}

} // namespace walle_purge_test
