// The deleted media report: replacing the stored one, plain digests, empty reports, and the date in
// the sync globals.
#include "core/sync/WebRecords/Moments/QMRemoteDeletedMedia.h"
#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// One stored record's digests: server thumbnail, server original, plain
// thumbnail ("-" for none).
using StoredDigests = std::tuple<QString, QString, QString>;

// The report methods take no context and work on the shared stack, so the fixture has to hold one
// for the whole test. Results are read back through a separate private context, which sees what
// was saved rather than unsaved objects.
class QMRemoteDeletedMediaReport : public ::testing::Test {
protected:
    QList<StoredDigests> storedMedia()
    {
        QList<StoredDigests> stored;
        std::unique_ptr<QMManagedObjectContext> reader = shared.stack->store.newPrivateContext();
        reader->performAndWait([&] {
            platform::FetchRequest request = QMRemoteDeletedMedia::fetchRequest();
            // performAndWait returns after the block has run, so filling the local list by
            // reference is sound. A failed assertion leaves just the block, and the caller then
            // gets an empty list.
            const QMResult<platform::FetchRequestResult> fetched = reader->executeFetchRequest(request);
            ASSERT_TRUE(fetched.ok());
            const auto text = [](const QString& value) { return value.isNull() ? QStringLiteral("-") : value; };
            for (platform::ManagedObject* object : fetched->objects) {
                // The cast relies on the fetch request naming this one entity.
                auto* media = static_cast<QMRemoteDeletedMedia*>(object);
                stored.append({ text(media->serverThumbnailMD5()), text(media->serverOriginalMD5()),
                    text(media->decryptedThumbnailMD5()) });
            }
        });
        // The fetch asks for no order, so the rows are sorted to compare with a fixed list. The
        // dash sorts before letters, which puts rows without a thumbnail digest first.
        std::sort(stored.begin(), stored.end());
        return stored;
    }

    QMSharedTestStoreStack shared;
};

TEST_F(QMRemoteDeletedMediaReport, a_report_replaces_the_stored_one_and_keeps_plain_digests_of_unencrypted_media)
{
    QMRemoteDeletedMedia::updateLocalReport({ { QStringLiteral("old"), QStringLiteral("old-full"), false } });
    ASSERT_EQ(storedMedia().size(), 1);

    // One second of slack on either side keeps rounding of the stored date from failing the
    // comparison.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    QMRemoteDeletedMedia::updateLocalReport({
        { QStringLiteral("t1"), QStringLiteral("f1"), true },
        { QStringLiteral("t2"), QStringLiteral("f2"), false },
        { std::nullopt, QStringLiteral("f3"), false },
        { QStringLiteral("t4"), std::nullopt, true },
    });

    // The third input value marks encrypted media. The t2 row is unencrypted, so its thumbnail
    // digest is also kept as the plain one; t1 and t4 are encrypted and get none, and f3 has no
    // thumbnail digest to keep. The old row is gone.
    const QList<StoredDigests> expected = {
        { "-", "f3", "-" },
        { "t1", "f1", "-" },
        { "t2", "f2", "t2" },
        { "t4", "-", "-" },
    };
    EXPECT_EQ(storedMedia(), expected);
    const std::optional<QDateTime> reported = QMRemoteDeletedMedia::lastReportDate();
    ASSERT_TRUE(reported.has_value());
    EXPECT_GE(*reported, before);
    EXPECT_LE(*reported, QDateTime::currentDateTimeUtc().addSecs(1));
}

TEST_F(QMRemoteDeletedMediaReport, an_empty_report_clears_every_item_and_still_sets_the_date)
{
    QMRemoteDeletedMedia::updateLocalReport({ { QStringLiteral("t1"), QStringLiteral("f1"), false } });
    // The first report set a date. Clearing it makes sure that the date found at the end comes
    // from the empty report.
    QMRemoteDeletedMedia::setLastReportDate(std::nullopt);
    ASSERT_FALSE(QMRemoteDeletedMedia::lastReportDate().has_value());

    QMRemoteDeletedMedia::updateLocalReport({});

    EXPECT_TRUE(storedMedia().isEmpty());
    EXPECT_TRUE(QMRemoteDeletedMedia::lastReportDate().has_value());
}

TEST_F(QMRemoteDeletedMediaReport, the_report_date_lives_in_the_sync_globals)
{
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1'700'000'123'000, Qt::UTC);
    QMRemoteDeletedMedia::setLastReportDate(date);
    EXPECT_EQ(QMRemoteDeletedMedia::lastReportDate(), date);

    std::unique_ptr<QMManagedObjectContext> reader = shared.stack->store.newPrivateContext();
    QDateTime stored;
    // If no globals object exists the date stays invalid and the comparison below fails, which
    // also covers the case where nothing was saved.
    reader->performAndWait([&] {
        if (QMSyncGlobals* globals = QMSyncGlobals::existingGlobalsInContext(*reader))
            stored = globals->lastRemoteDeletedMediaFetchDate();
    });
    EXPECT_EQ(stored, date);

    // Passing no value removes the date, so having no report can be told apart from an old one.
    QMRemoteDeletedMedia::setLastReportDate(std::nullopt);
    EXPECT_FALSE(QMRemoteDeletedMedia::lastReportDate().has_value());
}

} // namespace
