// The restriction list: well-formed journals loaded, malformed ones skipped with a warning, and bad
// roots or missing files.
#include "core/sync/Sync/QMRestrictedEntryInfo.h"

#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include "platform/foundation/Archives/PropertyList.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

namespace {

// Each test writes a property list to a scratch file, loads it through
// QMRestrictedEntryInfo::fromFile and checks both the result and the warnings in the sync log. The
// log capture has to be created before the load, because the messages are counted afterwards.
QString writeList(const QVariant& root)
{
    // Counts up for the whole process, so two lists written in one run get different file names
    // (-1, -2) whatever directory makeScratchDirectory returns.
    static int serial = 0;
    const QString path = testsupport::makeScratchDirectory(QStringLiteral("restricted"))
        + QStringLiteral("/RestrictedEntryIDs-%1.plist").arg(++serial);
    EXPECT_TRUE(platform::PropertyList::writeFile(path, root, platform::PropertyListFormat::XML).ok());
    return path;
}

TEST(QMRestrictedEntryInfo, loads_well_formed_journals_and_skips_malformed_ones_with_a_warning)
{
    QMSyncLogCapture log;
    // J2 fails on a numeric userID, J4 on one number among its entry IDs and J5 on being a plain
    // string: three journals dropped, three warnings. J1 loads in spite of its extra key, and J3
    // shows that an empty list of entries is still well formed.
    const QVariantMap root {
        { "J1", QVariantMap { { "userID", "u1" }, { "entryIDs", QVariantList { "e1", "e2" } }, { "other", 3 } } },
        { "J2", QVariantMap { { "userID", 42 }, { "entryIDs", QVariantList { "e3" } } } },
        { "J3", QVariantMap { { "userID", "u3" }, { "entryIDs", QVariantList {} } } },
        { "J4", QVariantMap { { "userID", "u4" }, { "entryIDs", QVariantList { "e4", 5 } } } },
        { "J5", QStringLiteral("not a dictionary") },
        { "J6", QVariantMap { { "userID", "u6" }, { "entryIDs", QVariantList { "e6" } } } },
    };
    const std::optional<QMRestrictedEntryInfo> info = QMRestrictedEntryInfo::fromFile(writeList(root));
    ASSERT_TRUE(info);
    const auto& journals = info->restrictionInfosByJournalID();
    EXPECT_EQ(journals.keys(), (QStringList { "J1", "J3", "J6" }));
    EXPECT_EQ(journals.value("J1"), (QMRestrictedEntryInfo::RestrictedJournalInfo { { "e1", "e2" }, "u1" }));
    EXPECT_TRUE(journals.value("J3").entryIDs.isEmpty());
    EXPECT_EQ(info->allEntryIDs(), (QStringList { "e1", "e2", "e6" }));
    EXPECT_EQ(log.messages().count("Unable to read restricted journal info"), 3);
}

TEST(QMRestrictedEntryInfo, a_root_that_is_no_dictionary_or_a_missing_file_gives_no_list)
{
    QMSyncLogCapture log;
    EXPECT_FALSE(QMRestrictedEntryInfo::fromFile(writeList(QVariantList { "J1" })));
    EXPECT_FALSE(QMRestrictedEntryInfo::fromFile(QStringLiteral("/nonexistent/RestrictedEntryIDs.plist")));
    EXPECT_EQ(log.messages().count("Unable to find restricted entry IDs plist."), 2);
}

} // namespace
