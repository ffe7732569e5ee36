// The detailed sync status of a small store: exact JSON text, ordering by
// weight, the counters and the file-status rules.

#include "core/sync/Sync/QMDetailedSyncStatus.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <gtest/gtest.h>

namespace detailed_sync_status_test {

const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
const QDateTime collectedAt(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

class QMDetailedSyncStatusTest : public ::testing::Test {
protected:
    void SetUp() override { setMakesAutomatedChanges(context(), true); }
    platform::ManagedObjectContext& context() { return store.mainContext(); }

    QMDetailedSyncStatus::Environment environment(bool optimizes = false)
    {
        QMDetailedSyncStatus::Environment env;
        env.optimizesDeviceStorage = [optimizes] { return optimizes; };
        env.overallDescription = [] { return QStringLiteral("Up to date"); };
        env.now = [] { return collectedAt; };
        return env;
    }
    QMEntry* entry(const QString& uuid, const QString& changeID, int seconds)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&context());
        made->setUuid(uuid);
        made->setChangeID(changeID);
        made->setModifiedDate(reference.addSecs(seconds));
        made->setCreationDate(reference.addSecs(seconds));
        return made;
    }
    QMRemoteEntry* remote(QMEntry* local, const QString& changeID)
    {
        QMRemoteEntry* made = QMRemoteEntry::insertInManagedObjectContext(&context());
        made->setUuid(local->uuid());
        made->setChangeID(changeID);
        local->setRemoteEntry(made);
        return made;
    }
    template <typename T> T* attachment(QMEntry* owner, const QString& identifier, bool hasData)
    {
        T* made = T::insertInManagedObjectContext(&context());
        made->setIdentifier(identifier);
        made->setHasDataValue(hasData);
        made->setEntry(owner);
        return made;
    }
    void thumbnail(QMAttachment* owner, int width, int height, bool hasData)
    {
        QMPhotoThumbnail* made = QMPhotoThumbnail::insertInManagedObjectContext(&context());
        made->setWidthValue(width);
        made->setHeightValue(height);
        made->setHasThumbnailDataValue(hasData);
        owner->setThumbnail(made);
    }
    QMRemoteMoment* moment(QMRemoteEntry* owner, const QString& identifier, const QString& fileMD5,
        const QString& thumbnailMD5 = {}, const QDateTime& uploaded = {})
    {
        QMRemoteMoment* made = QMRemoteMoment::insertInManagedObjectContext(&context());
        made->setMomentID(identifier);
        if (!fileMD5.isNull())
            made->setFileMD5(fileMD5);
        if (!thumbnailMD5.isNull())
            made->setThumbnailMD5(thumbnailMD5);
        if (uploaded.isValid())
            made->setLastUploadDate(uploaded);
        made->setEntry(owner);
        return made;
    }
    QMDetailedSyncStatus collect(bool optimizes = false)
    {
        QMDetailedSyncStatus status;
        context().performAndWait([&] { status = QMDetailedSyncStatus::collect(context(), environment(optimizes)); });
        return status;
    }

    QMTestStore store;
};

} // namespace detailed_sync_status_test

using namespace detailed_sync_status_test;

TEST_F(QMDetailedSyncStatusTest, an_empty_store_gives_no_entries_zero_counters_and_the_summary)
{
    EXPECT_EQ(QString::fromUtf8(qm_CompactJSONText(collect().toJSON())),
        QStringLiteral(
            R"({"entries":[],"overallDescription":"Up to date","pendingEntryUploadCount":0,)"
            R"("pendingMediaUploadCount":0,"totalMediaCount":0,"missingThumbnailCount":0,)"
            R"("missingMediaCount":0,"missingPhotoCount":0,"missingVideoCount":0,"missingAudioCount":0,)"
            R"("missingPDFCount":0,"entriesWithPendingMediaUploadCount":0,)"
            R"("entriesWithMissingThumbnailCount":0,"entriesWithMissingMediaCount":0,)"
            R"("oversizedThumbnailCount":0,"properThumbnailCount":0,"mediaThatShouldHaveThumbnailsCount":0})"));
}

TEST_F(QMDetailedSyncStatusTest, a_fixture_store_gives_this_exact_json)
{
    entry(QStringLiteral("E1"), QString(), 100);

    QMEntry* e2 = entry(QStringLiteral("E2"), QStringLiteral("C2"), 200);
    QMRemoteEntry* r2 = remote(e2, QStringLiteral("C2"));
    thumbnail(attachment<QMPhoto>(e2, QStringLiteral("P1"), true), 640, 480, true);
    moment(r2, QStringLiteral("P1"), QStringLiteral("f1"), QStringLiteral("t1"));

    QMEntry* e3 = entry(QStringLiteral("E3"), QStringLiteral("C3"), 300);
    remote(e3, QStringLiteral("C9"));
    attachment<QMAudio>(e3, QStringLiteral("A1"), true);

    QMEntry* e4 = entry(QStringLiteral("E4"), QStringLiteral("C4"), 50);
    thumbnail(attachment<QMVideo>(e4, QStringLiteral("V1"), true), 800, 600, false);
    attachment<QMPhoto>(e4, QString(), false);

    const QString expected = QStringLiteral(
        R"({"entries":[)"
        R"({"entryID":"E4","editDate":50.0,"localChangeID":"C4","remoteChangeID":"","status":"Ready to Upload",)"
        R"x("attachments":[{"type":"image","identifier":"(missing)","fileStatus":"Missing on server",)x"
        R"("thumbnailStatus":"Unknown","thumbnailIsOversized":false,"thumbnailSize":"0.0 x 0.0"},)"
        R"({"type":"video","identifier":"V1","fileStatus":"Ready to Upload","thumbnailStatus":"Missing on server",)"
        R"("thumbnailIsOversized":true,"thumbnailSize":"800.0 x 600.0"}]},)"
        R"({"entryID":"E3","editDate":300.0,"localChangeID":"C3","remoteChangeID":"C9","status":"Ready to Upload",)"
        R"("attachments":[{"type":"audio","identifier":"A1","fileStatus":"Ready to Upload",)"
        R"("thumbnailIsOversized":false,"thumbnailSize":"0.0 x 0.0"}]},)"
        R"({"entryID":"E2","editDate":200.0,"localChangeID":"C2","remoteChangeID":"C2","status":"Synced",)"
        R"("attachments":[{"type":"image","identifier":"P1","fileStatus":"Synced","thumbnailStatus":"Synced",)"
        R"("thumbnailIsOversized":false,"thumbnailSize":"640.0 x 480.0"}]},)"
        R"({"entryID":"E1","editDate":100.0,"localChangeID":"","remoteChangeID":"","status":"Synced","attachments":[]}],)"
        R"("overallDescription":"Up to date","pendingEntryUploadCount":2,"pendingMediaUploadCount":2,)"
        R"("totalMediaCount":4,"missingThumbnailCount":1,"missingMediaCount":1,"missingPhotoCount":1,)"
        R"("missingVideoCount":0,"missingAudioCount":0,"missingPDFCount":0,"entriesWithPendingMediaUploadCount":2,)"
        R"("entriesWithMissingThumbnailCount":1,"entriesWithMissingMediaCount":1,"oversizedThumbnailCount":1,)"
        R"("properThumbnailCount":2,"mediaThatShouldHaveThumbnailsCount":3})");
    EXPECT_EQ(QString::fromUtf8(qm_CompactJSONText(collect().toJSON())), expected);
}

TEST_F(QMDetailedSyncStatusTest, the_diagnostics_form_writes_iso_dates_and_nulls_for_absent_fields)
{
    QMEntry* e1 = entry(QStringLiteral("E1"), QString(), 100);
    attachment<QMAudio>(e1, QStringLiteral("A1"), true);
    const nlohmann::ordered_json json = collect().toJSON(QMDetailedSyncStatus::JSONForm::diagnosticsFile);
    const nlohmann::ordered_json& first = json["entries"][0];
    EXPECT_EQ(first["editDate"], "2001-01-01T00:01:40Z");
    ASSERT_TRUE(first["attachments"][0].contains("thumbnailStatus"));
    EXPECT_TRUE(first["attachments"][0]["thumbnailStatus"].is_null());
}

TEST_F(QMDetailedSyncStatusTest, file_status_follows_the_remote_moment_and_local_data)
{
    // The grace period of an upload ends by the collection's clock.
    const QDateTime recent = collectedAt.addSecs(-60);
    const QDateTime old = collectedAt.addSecs(-3600);
    const struct {
        const char* label;
        bool hasMoment;
        const char* fileMD5;
        QDateTime uploaded;
        bool hasData;
        bool optimizes;
        const char* expected;
    } cases[] = {
        { "digest and data", true, "f", {}, true, false, "Synced" },
        { "digest, no data", true, "f", {}, false, false, "Ready to Download" },
        { "digest, no data, optimised", true, "f", {}, false, true, "Downloadable" },
        { "no digest, data, recent upload", true, nullptr, recent, true, false, "Uploaded" },
        { "no digest, data, old upload", true, nullptr, old, true, false, "Ready to Upload" },
        { "no digest, no data", true, nullptr, {}, false, false, "Missing on server" },
        { "no moment, data", false, nullptr, {}, true, false, "Ready to Upload" },
        { "no moment, no data", false, nullptr, {}, false, false, "Missing on server" },
    };
    int index = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("E%1").arg(++index);
        QMEntry* local = entry(id, QStringLiteral("C"), index);
        QMRemoteEntry* remoteEntry = remote(local, QStringLiteral("C"));
        attachment<QMPhoto>(local, QStringLiteral("M") + id, c.hasData);
        if (c.hasMoment)
            moment(remoteEntry, QStringLiteral("M") + id, c.fileMD5 ? QString::fromLatin1(c.fileMD5) : QString(), {},
                c.uploaded);
        const QMDetailedSyncStatus status = collect(c.optimizes);
        const auto found = std::find_if(status.entries.begin(), status.entries.end(),
            [&](const QMDetailedSyncStatus::EntryStatus& e) { return e.entryID == id; });
        ASSERT_NE(found, status.entries.end()) << c.label;
        ASSERT_EQ(found->attachments.size(), 1) << c.label;
        EXPECT_EQ(QMDetailedSyncStatus::description(found->attachments[0].fileStatus), QString::fromLatin1(c.expected))
            << c.label;
    }
}

TEST_F(QMDetailedSyncStatusTest, the_blocking_form_fills_the_slot_then_signals_once)
{
    ASSERT_EQ(QMDataModel::sharedDataModel(), nullptr);
    std::optional<QMDetailedSyncStatus> slot = QMDetailedSyncStatus {};
    platform::DispatchSemaphore semaphore;
    QMDetailedSyncStatus::collect(slot, semaphore, environment());
    EXPECT_TRUE(semaphore.wait(std::chrono::seconds(5)));
    EXPECT_FALSE(slot) << "no store, no status";
    EXPECT_FALSE(semaphore.wait(std::chrono::milliseconds(50))) << "signalled exactly once";

    const std::shared_ptr<QMDataModel> model = QMDataModel::prepareInMemoryStoreForTesting(/*makeShared=*/true);
    ASSERT_NE(model, nullptr);
    QMDetailedSyncStatus::collect(slot, semaphore, environment());
    EXPECT_TRUE(semaphore.wait(std::chrono::seconds(5)));
    ASSERT_TRUE(slot);
    EXPECT_TRUE(slot->entries.isEmpty());
    EXPECT_EQ(slot->overallDescription, QStringLiteral("Up to date"));
    EXPECT_FALSE(semaphore.wait(std::chrono::milliseconds(50)));
    QMDataModel::setSharedDataModel(nullptr);
}
