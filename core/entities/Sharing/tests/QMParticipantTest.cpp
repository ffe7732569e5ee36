// Participants of shared journals: roles, what they show, who they are and
// what they wrote.

#include "core/entities/Sharing/QMParticipant.h"

#include "core/foundation/Appearance/QMParticipantColors.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Sharing/QMEntryReaction.h"
#include "core/entities/Sharing/QMOwnershipTransfer.h"
#include "core/entities/Sharing/tests/SharingTestFixtures.h"

#include <gtest/gtest.h>

using namespace sharingtest;

namespace {

// Checks participants in two ways: alone, for role, name, initials, colour and dates, and inside
// shared journals, for ownership, counts and authorship. The tests on single values insert a
// participant without a journal, set one or two fields and read the derived value back. The others
// build journals and entries with the shared fixtures, and save before anything is counted or
// authors are collected. A recurring theme is that null and empty texts are different things.
class Participant : public ::testing::Test {
protected:
    platform::ManagedObjectContext& context() { return store.mainContext(); }
    // The participant is in the context but belongs to no journal, which is enough for values
    // derived from its own fields.
    QMParticipant* detached() { return QMParticipant::insertInManagedObjectContext(&context()); }

    QMTestStore store;
};

TEST(ParticipantRoleTest, raw_values_match_exactly_and_titles_name_the_role)
{
    // The raw text of the member role is "participant". The word "member" is only the name of the
    // case and is not accepted as text.
    const struct {
        const char* raw;
        std::optional<ParticipantRole> role;
    } cases[] = {
        { "participant", ParticipantRole::member },
        { "owner", ParticipantRole::owner },
        { "previous", ParticipantRole::previous },
        { "Owner", std::nullopt },
        { "member", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParticipantRoleFromRawValue(QString::fromLatin1(c.raw)), c.role) << c.raw;
    // The round trip over all cases fails if a role is written as a text that is not read back as
    // the same role.
    for (ParticipantRole role : ParticipantRoleAllCases)
        EXPECT_EQ(ParticipantRoleFromRawValue(rawValue(role)), role);
    EXPECT_EQ(description(ParticipantRole::member), QStringLiteral("Member"));
    EXPECT_EQ(description(ParticipantRole::owner), QStringLiteral("Owner"));
    EXPECT_EQ(description(ParticipantRole::previous), QStringLiteral("Removed Member"));
}

TEST_F(Participant, role_type_counts_unknown_and_absent_roles_as_member)
{
    // A wrongly cased "Owner" falls back to member and so gives no owner rights. A previous
    // participant is neither owner nor member, so the two flags are not opposites.
    const struct {
        QString role;
        ParticipantRole type;
        bool owner;
        bool member;
    } cases[] = {
        { QStringLiteral("owner"), ParticipantRole::owner, true, false },
        { QStringLiteral("Owner"), ParticipantRole::member, false, true },
        { QStringLiteral("participant"), ParticipantRole::member, false, true },
        { QStringLiteral("previous"), ParticipantRole::previous, false, false },
        { QString(), ParticipantRole::member, false, true },
    };
    for (const auto& c : cases) {
        QMParticipant* p = detached();
        p->setRole(c.role);
        EXPECT_EQ(p->roleType(), c.type) << c.role.toStdString();
        EXPECT_EQ(p->isOwner(), c.owner) << c.role.toStdString();
        EXPECT_EQ(p->isMember(), c.member) << c.role.toStdString();
    }
}

TEST_F(Participant, display_name_trims_blanks_but_keeps_line_breaks)
{
    // Only a null name is replaced by "Member"; a name of nothing but blanks is trimmed to an
    // empty text and stays so. The no-break space and the em space are trimmed too, but the line
    // break is kept, which QString::trimmed would remove.
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        { QString(), QStringLiteral("Member") },
        { QStringLiteral("  Alex\t"), QStringLiteral("Alex") },
        { QStringLiteral("\u00A0Sam\u2003"), QStringLiteral("Sam") },
        { QStringLiteral(" \t "), QStringLiteral("") },
        { QStringLiteral("Ada\n"), QStringLiteral("Ada\n") },
    };
    for (const auto& c : cases) {
        QMParticipant* p = detached();
        p->setName(c.name);
        EXPECT_EQ(p->displayName(), c.shown) << c.name.toStdString();
    }
}

TEST_F(Participant, initials_come_from_the_server_else_from_the_name)
{
    // Initials from the server win even when they are empty; only null ones are derived from the
    // name. "Ada Lovelace" gives "AL", while "42 things" gives the single digit "4" and nothing
    // for the second word.
    const struct {
        QString initials;
        QString name;
        QString shown;
    } cases[] = {
        { QStringLiteral("XY"), QStringLiteral("Ada Lovelace"), QStringLiteral("XY") },
        { QStringLiteral(""), QStringLiteral("Ada Lovelace"), QStringLiteral("") },
        { QString(), QStringLiteral("Ada Lovelace"), QStringLiteral("AL") },
        { QString(), QStringLiteral("42 things"), QStringLiteral("4") },
        { QString(), QStringLiteral("   "), QStringLiteral("") },
    };
    for (const auto& c : cases) {
        QMParticipant* p = detached();
        p->setInitials(c.initials);
        p->setName(c.name);
        EXPECT_EQ(p->displayInitials(), c.shown) << c.name.toStdString();
    }
}

TEST_F(Participant, colour_falls_back_to_the_default_for_unknown_names)
{
    QMParticipant* p = detached();
    // This name is not in the palette, so the hex text and the colour both fall back to the
    // default.
    p->setProfileColorName(QStringLiteral("SharedJournalColor11"));
    EXPECT_EQ(p->profileColorHex(), QStringLiteral("A66059"));
    EXPECT_EQ(p->color(), defaultParticipantColor());

    p->setProfileColorName(QStringLiteral("SharedJournalColor3"));
    EXPECT_EQ(p->profileColorHex(), *participantHexColor(QStringLiteral("SharedJournalColor3")));
    EXPECT_EQ(p->color(), *participantColor(QStringLiteral("SharedJournalColor3")));
    // Rules out that the two sides above agree merely because both fell back to the default.
    EXPECT_NE(p->color(), defaultParticipantColor());
}

TEST_F(Participant, writing_a_hex_stores_the_name_of_the_exact_match_only)
{
    QMParticipant* p = detached();
    // The optional is dereferenced without a check, so this name has to be one the palette knows.
    const QString third = *participantHexColor(QStringLiteral("SharedJournalColor3"));
    p->setProfileColorHex(third);
    EXPECT_EQ(p->profileColorName(), QStringLiteral("SharedJournalColor3"));

    // No palette name matches this text exactly, so the name stored before is cleared to null. The
    // written text is not kept either: reading gives the default in upper case.
    p->setProfileColorHex(QStringLiteral("a66059"));
    EXPECT_TRUE(p->profileColorName().isNull());
    EXPECT_EQ(p->profileColorHex(), QStringLiteral("A66059"));
}

TEST_F(Participant, member_since_is_a_long_date_without_weekday)
{
    QMParticipant* p = detached();
    // Noon UTC is still 14 March in local time for offsets from UTC-12 to just under UTC+12, so
    // the day checked below does not hang on the machine's time zone there.
    p->setMemberSince(QDateTime(QDate(2023, 3, 14), QTime(12, 0), Qt::UTC));
    const QString text = p->memberSinceString();
    EXPECT_TRUE(text.contains(QStringLiteral("2023"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("14"))) << text.toStdString();
    // 14 March 2023 is a Tuesday, which is day 2 for QLocale, where Monday is 1.
    EXPECT_FALSE(text.contains(QLocale::system().dayName(2, QLocale::LongFormat))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("12:00"))) << text.toStdString();

    p->setMemberSince(QDateTime());
    // An invalid date still gives some text. The test fixes only that it is not empty and differs
    // from the dated one, not its wording.
    EXPECT_FALSE(p->memberSinceString().isEmpty());
    EXPECT_NE(p->memberSinceString(), text);
}

TEST_F(Participant, is_current_user_needs_a_signed_in_user)
{
    QMParticipant* p = detached();
    p->setUserID(QStringLiteral("ME"));
    EXPECT_FALSE(p->isCurrentUser());

    signIn(context(), QStringLiteral("ME"));
    EXPECT_TRUE(p->isCurrentUser());
    p->setUserID(QStringLiteral("U1"));
    EXPECT_FALSE(p->isCurrentUser());
}

TEST_F(Participant, absent_ids_of_participant_and_user_count_as_equal)
{
    // The user is signed in but has a null ID, which is not the same as having no user at all.
    QMUser* user = signIn(context(), QString());
    QMParticipant* p = detached();
    EXPECT_TRUE(p->isCurrentUser());
    // QString's own comparison treats null and empty as equal, so the participant's check has to
    // tell them apart. Null against null matches, empty against null does not, and empty against
    // empty matches again.
    p->setUserID(QStringLiteral(""));
    EXPECT_FALSE(p->isCurrentUser());
    user->setUserID(QStringLiteral(""));
    EXPECT_TRUE(p->isCurrentUser());
}

TEST_F(Participant, pending_next_owner_is_the_transfer_target)
{
    QMJournal* journal = sharedJournal(context(), QStringLiteral("J1"));
    QMParticipant* next = participant(journal, QStringLiteral("U2"));
    QMParticipant* other = participant(journal, QStringLiteral("U3"));
    // Without a pending transfer nobody is the next owner.
    EXPECT_FALSE(next->isPendingNextOwnerOfJournal());

    QMOwnershipTransfer* transfer = QMOwnershipTransfer::insertInManagedObjectContext(&context());
    // The transfer names its target by user ID, not by a link to the participant.
    transfer->setNextOwnerID(QStringLiteral("U2"));
    journal->sharedJournalInfo()->setPendingTransfer(transfer);
    EXPECT_TRUE(next->isPendingNextOwnerOfJournal());
    EXPECT_FALSE(other->isPendingNextOwnerOfJournal());
}

TEST_F(Participant, first_participant_skips_absent_ids_and_keeps_list_order)
{
    QMParticipant* anonymous = detached();
    QMParticipant* first = detached();
    first->setUserID(QStringLiteral("U1"));
    QMParticipant* second = detached();
    second->setUserID(QStringLiteral("U1"));
    // Two participants share U1, so the order of the list decides which one is returned. The one
    // without an ID stands first, to show that it is passed over and that a null ID does not find
    // it.
    const QList<QMParticipant*> list { anonymous, first, second };
    EXPECT_EQ(QMParticipant::firstParticipant(list, QStringLiteral("U1")), first);
    EXPECT_EQ(QMParticipant::firstParticipant(list, QStringLiteral("U9")), nullptr);
    EXPECT_EQ(QMParticipant::firstParticipant(list, QString()), nullptr);
}

TEST_F(Participant, counts_entries_and_reactions_of_the_user_in_the_journal)
{
    QMJournal* journal = sharedJournal(context(), QStringLiteral("J1"));
    QMJournal* other = sharedJournal(context(), QStringLiteral("J2"));
    QMParticipant* alex = participant(journal, QStringLiteral("U1"));
    entryBy(journal, QStringLiteral("U1"), QStringLiteral("E1"));
    QMEntry* second = entryBy(journal, QStringLiteral("U1"), QStringLiteral("E2"));
    entryBy(journal, QStringLiteral("U2"), QStringLiteral("E3"));
    QMEntry* elsewhere = entryBy(other, QStringLiteral("U1"), QStringLiteral("E4"));
    // Puts one reaction of U1 in each journal, so that a count which ignored the journal would
    // give 2 instead of 1.
    for (QMEntry* entry : { second, elsewhere }) {
        QMEntryReaction* reaction = QMEntryReaction::insertInManagedObjectContext(&context());
        reaction->setUserID(QStringLiteral("U1"));
        entry->addReactionsObject(reaction);
    }
    QMTestStore::save(context());

    // U1 wrote E1 and E2 in J1 and E4 in J2. That makes 2 for this participant, 3 when no journal
    // is given and 1 for J2 alone.
    EXPECT_EQ(alex->numberOfEntries(), 2);
    EXPECT_EQ(alex->numberOfReactions(), 1);
    EXPECT_EQ(QMEntryQueries::numberOfEntries(context(), QStringLiteral("U1"), std::nullopt), 3);
    EXPECT_EQ(QMEntryQueries::numberOfEntries(context(), QStringLiteral("U1"), QStringLiteral("J2")), 1);

    // Without a sync journal ID the number of entries is unknown, which is not the same as 0. The
    // reactions are still counted, so they do not depend on that ID. A participant without a
    // journal has neither number.
    journal->setSyncJournalID(QString());
    EXPECT_EQ(alex->numberOfEntries(), std::nullopt);
    EXPECT_EQ(alex->numberOfReactions(), 1);
    EXPECT_EQ(detached()->numberOfEntries(), std::nullopt);
    EXPECT_EQ(detached()->numberOfReactions(), std::nullopt);
}

TEST_F(Participant, unique_entry_authors_keeps_one_participant_per_user_who_wrote)
{
    signIn(context(), QStringLiteral("ME"));
    QMJournal* family = sharedJournal(context(), QStringLiteral("J1"));
    QMJournal* work = sharedJournal(context(), QStringLiteral("J2"));
    participant(family, QStringLiteral("ME"));
    participant(family, QStringLiteral("U1"));
    participant(family, QStringLiteral("SILENT"));
    // A participant without a user ID must not turn up in the results below.
    participant(family, QString());
    participant(work, QStringLiteral("U1"));
    participant(work, QStringLiteral("U2"));
    entryBy(family, QStringLiteral("ME"), QStringLiteral("E1"));
    entryBy(family, QStringLiteral("U1"), QStringLiteral("E2"));
    entryBy(work, QStringLiteral("U2"), QStringLiteral("E3"));
    QMTestStore::save(context());

    // Sorts the IDs because the order of the authors is not part of the check, but keeps
    // duplicates, so a user listed twice would make the comparison fail.
    const auto ids = [](const QList<QMParticipant*>& participants) {
        QStringList result;
        for (QMParticipant* p : participants)
            result.append(p->userID());
        result.sort();
        return result;
    };
    // U1 sits in both journals and is listed once; SILENT wrote nothing and is left out. The
    // second argument decides whether the signed-in user ME is included.
    EXPECT_EQ(ids(QMParticipant::uniqueEntryAuthors(nullptr, true, context())),
        (QStringList { QStringLiteral("ME"), QStringLiteral("U1"), QStringLiteral("U2") }));
    EXPECT_EQ(ids(QMParticipant::uniqueEntryAuthors(nullptr, false, context())),
        (QStringList { QStringLiteral("U1"), QStringLiteral("U2") }));
    EXPECT_EQ(ids(QMParticipant::uniqueEntryAuthors(family, true, context())),
        (QStringList { QStringLiteral("ME"), QStringLiteral("U1") }));
    // U1 also sits in "work" but wrote nothing there.
    EXPECT_EQ(ids(QMParticipant::uniqueEntryAuthors(work, false, context())), (QStringList { QStringLiteral("U2") }));
}

TEST_F(Participant, unique_entry_authors_is_empty_without_a_signed_in_user)
{
    QMJournal* family = sharedJournal(context(), QStringLiteral("J1"));
    participant(family, QStringLiteral("U1"));
    entryBy(family, QStringLiteral("U1"), QStringLiteral("E1"));
    QMTestStore::save(context());
    // U1 did write an entry here, so the empty lists come from the missing user alone.
    EXPECT_TRUE(QMParticipant::uniqueEntryAuthors(nullptr, true, context()).isEmpty());
    EXPECT_TRUE(QMParticipant::uniqueEntryAuthors(family, true, context()).isEmpty());
}

} // namespace
