// The history purge at a start after large saves: the store is prepared and
// handed over while the purge waits for its release (the first window's
// drawing), and the release purges it; an end of the store work in between
// leaves it for the next start.
#include "QMXKit/DataModel/QMXDataModel.h"

#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"

#include "core/model/Store/QMStoreWork.h"
#include "core/sync/Sync/CleanUp/QMHistoryPurgeDeferral.h"
#include "core/sync/Sync/CleanUp/QMWallE.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/objectstore/tests/StoreFileNumber.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

using storetest::numberInStoreFile;

class QMXHistoryPurgeAtStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = testsupport::makeScratchDirectory(QStringLiteral("purge-at-start")) + "/Quillmark.sqlite";
        // A store whose saves left a few thousand changes of history.
        kittest::skipKitDataModelBackgroundWork();
        ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(QUrl::fromLocalFile(path), true));
        std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
        ASSERT_TRUE(model);
        for (int save = 0; save < 3; ++save) {
            std::unique_ptr<QMManagedObjectContext> context
                = model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
            context->performAndWait([&] {
                for (int i = 0; i < 100; ++i) {
                    context->insertNewObjectForEntityForName(QStringLiteral("Journal"))
                        ->setValueForKey(QStringLiteral("J%1-%2").arg(save).arg(i), QStringLiteral("name"));
                }
                EXPECT_TRUE(context->save());
            });
        }
        model.reset();
        QMDataModel::endSharedDataModel();
        changesBefore = changes();
        ASSERT_GE(changesBefore, 300);

        // The clean-up as the application runs it: to its end on the queue
        // that prepared the store, before the store is handed over.
        QMDataModel::setTestingProcessCheck([] { return true; });
        QMDataModel::setMigrationRunner(
            [](platform::PersistentStoreCoordinator*, std::function<void()> callback) { callback(); });
        QMXDataModel::setGarbageCollectionRunner([this](const std::shared_ptr<QMDataModel>& dataModel) {
            EXPECT_TRUE(QMWallE(dataModel).collect());
            ++cleanUps;
        });
        QMSetHistoryPurgeDeferred(true);
    }
    void TearDown() override
    {
        QMSetHistoryPurgeDeferred(false);
        QMReleaseHistoryPurge();
        kittest::releaseKitDataModel();
    }

    qint64 changes() const { return numberInStoreFile(path, QStringLiteral("SELECT count(*) FROM Z_CHANGE")); }

    // The store prepared as the application's start does; the completion's
    // count of history changes.
    qint64 prepareAndCountChangesAtHandOver()
    {
        std::atomic<qint64> atHandOver { -2 };
        QMXDataModel::prepareDataModelAtURL(QUrl::fromLocalFile(path), true, [&](std::optional<QMError> error) {
            EXPECT_FALSE(error) << error->description().toStdString();
            atHandOver = changes();
        });
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return atHandOver != -2; }, std::chrono::seconds(30)))
            << "the store was not handed over";
        return atHandOver;
    }

    QString path;
    qint64 changesBefore = 0;
    std::atomic<int> cleanUps { 0 };
};

TEST_F(QMXHistoryPurgeAtStart, the_store_is_handed_over_before_the_purge_and_the_release_purges_it)
{
    EXPECT_EQ(prepareAndCountChangesAtHandOver(), changesBefore);
    EXPECT_EQ(cleanUps.load(), 1) << "the rest of the clean-up ran before the hand-over";
    EXPECT_EQ(changes(), changesBefore) << "the purge waits for its release";

    QMReleaseHistoryPurge();
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return changes() == 0; }, std::chrono::seconds(30)))
        << changes() << " changes left of " << changesBefore;
    // What the purge took is noted, so a reader that had not caught up
    // learns its history is gone.
    EXPECT_GT(numberInStoreFile(path, QStringLiteral("SELECT Z_PURGED FROM Z_HISTORYSTATE WHERE Z_KEY = 1")), 0);
}

TEST_F(QMXHistoryPurgeAtStart, a_release_during_the_end_of_the_store_work_leaves_the_history_for_the_next_start)
{
    EXPECT_EQ(prepareAndCountChangesAtHandOver(), changesBefore);
    QMStoreWork::beginEnd();
    QMReleaseHistoryPurge();
    EXPECT_TRUE(QMStoreWork::waitForHolds(std::chrono::seconds(30)));
    QMStoreWork::finishEnd();
    EXPECT_EQ(changes(), changesBefore);
}

} // namespace
