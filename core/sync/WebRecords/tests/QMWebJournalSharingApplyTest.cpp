// Applying a shared journal's record fills its sharing information.

#include "core/sync/WebRecords/Journals/QMWebJournal.h"

#include "core/entities/Journals/tests/JournalTestSupport.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"

#include <gtest/gtest.h>

// Applies two decoded records of a shared journal, one after the other, to the same local journal.
// The first creates the sharing information with its limit, owner and member; the second lists one
// participant fewer, and the local set shrinks to match, so a record's list counts as complete.
TEST(QMWebJournalSharingApply, a_shared_journal_record_fills_the_participants)
{
    journaltest::SharedModelScope model;
    platform::ManagedObjectContext& context = model.context();
    QMJournal* journal = journaltest::makeJournal(context, { .name = "Ours" });
    journal->setSyncJournalID(QStringLiteral("J1"));

    const QMResult<QMWebJournal> record = QMJSONDecoder::basaltRecordDecoderSnakeCase().decode<QMWebJournal>(
        QByteArray(R"({"id":"J1","name":"Ours","is_shared":true,"max_participants":5,)"
                   R"("participants":[{"id":"o1","role":"owner","name":"Olga"},{"id":"m1","role":"participant"}]})"));
    ASSERT_TRUE(record.ok()) << record.error().description().toStdString();
    // The JSON has no nested sharing object: the limit and the participants sit beside id and
    // name, and sharingInfo is filled from there.
    ASSERT_TRUE(record->sharingInfo);
    record->applyAttributes(*journal);

    QMSharedJournalInfo* info = journal->sharedJournalInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->maxParticipantsValue(), 5);
    QStringList userIDs;
    for (QMParticipant* participant : info->allParticipants())
        userIDs.append(participant->userID());
    // Sorting keeps the check independent of the order in which participants are returned.
    userIDs.sort();
    EXPECT_EQ(userIDs, (QStringList { QStringLiteral("m1"), QStringLiteral("o1") }));
    ASSERT_NE(info->owner(), nullptr);
    EXPECT_EQ(info->owner()->name(), QStringLiteral("Olga"));

    // A second record without one member removes it.
    const QMResult<QMWebJournal> later = QMJSONDecoder::basaltRecordDecoderSnakeCase().decode<QMWebJournal>(
        QByteArray(R"({"id":"J1","name":"Ours","is_shared":true,"max_participants":5,)"
                   R"("participants":[{"id":"o1","role":"owner","name":"Olga"}]})"));
    ASSERT_TRUE(later.ok());
    later->applyAttributes(*journal);
    // info was taken after the first apply, so this also expects the same object to be updated in
    // place.
    EXPECT_EQ(info->allParticipants().size(), 1);
}
