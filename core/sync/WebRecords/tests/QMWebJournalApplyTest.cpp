// Applying journal records: unchanged round trips, overwriting what differs, and shared records
// staying shared.
#include "core/sync/WebRecords/Journals/QMWebJournal.h"

#include "core/entities/Journals/tests/JournalTestSupport.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"

#include <gtest/gtest.h>

namespace {

// Applies QMWebJournal records to a saved local journal. Each test builds its record from the
// journal itself, so the two match at first and later differences come only from the fields the
// test edits before applyAttributes. SetUp saves the journal so that hasChanges starts out false.
// The model must stay declared before context, which is taken from it.
class QMWebJournalApply : public ::testing::Test {
protected:
    journaltest::SharedModelScope model;
    platform::ManagedObjectContext& context = model.context();
    QMJournal* journal = nullptr;

    void SetUp() override
    {
        journal = journaltest::makeJournal(context, { .name = "Travel" });
        journal->setSyncJournalID(QStringLiteral("J1"));
        journal->setJournalDescription(QStringLiteral("Trips"));
        journal->setColorHexValue(0xff);
        journal->setConnectedServices({ QStringLiteral("a"), QStringLiteral("b") });
        journal->setShouldBeIncludedInStreaksValue(false);
        ASSERT_TRUE(context.save().ok());
    }
};

} // namespace

TEST_F(QMWebJournalApply, the_record_of_a_journal_applied_back_changes_nothing)
{
    QMWebJournal record(*journal);
    EXPECT_EQ(record.journalID, QStringLiteral("J1"));
    // The stored colour 0xff has only its lowest byte set, which is blue, hence #0000ff.
    EXPECT_EQ(record.colorHex, QStringLiteral("#0000ff"));
    EXPECT_EQ(record.snakeyJournalDescription, QStringLiteral("Trips"));
    // The journal's single description fills both record fields.
    EXPECT_EQ(record.legacyJournalDescription, QStringLiteral("Trips"));
    // The flag is inverted between the two sides: included in streaks = false becomes hideStreaks
    // = true.
    EXPECT_TRUE(record.hideStreaks);
    EXPECT_FALSE(record.hideOnThisDay);
    EXPECT_EQ(record.connectedServices, (QSet<QString> { QStringLiteral("b"), QStringLiteral("a") }));
    EXPECT_FALSE(record.journalHash || record.state || record.encryptionInfo || record.cursor);

    record.connectedServices = QSet<QString> { QStringLiteral("b"), QStringLiteral("a") };
    record.applyAttributes(*journal);
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(QMWebJournalApply, received_attributes_overwrite_what_differs)
{
    QMWebJournal record(*journal);
    record.name.reset();
    // An absent description clears the local one. Both fields are reset so that neither still
    // carries the old text.
    record.snakeyJournalDescription.reset();
    record.legacyJournalDescription.reset();
    record.connectedServices.reset();
    record.hideStreaks = false;
    record.shouldRotateKeys = true;
    record.colorHex = QStringLiteral("#3366cc");
    record.applyAttributes(*journal);
    EXPECT_TRUE(context.hasChanges());
    EXPECT_EQ(journal->name(), QString());
    EXPECT_TRUE(journal->journalDescription().isEmpty());
    EXPECT_TRUE(journal->connectedServices().isEmpty());
    EXPECT_TRUE(journal->shouldBeIncludedInStreaksValue());
    EXPECT_TRUE(journal->shouldRotateKeysValue());
    EXPECT_EQ(journal->color().rgb(), qRgb(0x33, 0x66, 0xcc));
}

TEST_F(QMWebJournalApply, a_shared_record_makes_the_journal_shared_and_never_back)
{
    QMWebJournal record(*journal);
    record.isShared = true;
    record.applyAttributes(*journal);
    EXPECT_EQ(journal->journalType(), QMJournalType::shared);
    ASSERT_NE(journal->sharedJournalInfo(), nullptr);
    QMSharedJournalInfo* info = journal->sharedJournalInfo();
    EXPECT_EQ(info->journal(), journal);

    record.isShared = false;
    record.applyAttributes(*journal);
    EXPECT_EQ(journal->journalType(), QMJournalType::shared);
    // The same pointer as before: the existing sharing information is kept, not dropped or
    // rebuilt.
    EXPECT_EQ(journal->sharedJournalInfo(), info);
}
