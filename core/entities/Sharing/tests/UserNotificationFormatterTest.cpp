// The texts of activity notifications: the title and body of every event,
// with and without the journal's name, for the signed-in user and others,
// the reaction and comment variants, the fallback names, and the name of a
// deleted journal decrypted from the notification.

#include "core/entities/Sharing/UserNotificationFormatter.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Sharing/JournalNameDecryption.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMUserNotification.h"
#include "core/entities/Sharing/tests/SharingTestFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace sharingtest;

class UserNotificationFormatterTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The formatter takes no user argument, so this record is how it knows who is signed in.
        // Texts that say "You" depend on the metadata naming this same ID.
        signIn(context(), "ME");
        journal = sharedJournal(context(), "J1");
        journal->setName(QStringLiteral("Garden"));
        // Names in the texts come from these participants: U1 in the metadata becomes "Ada". U7 is
        // deliberately no participant, which gives the tests a user ID without a name.
        participant(journal, "U1", "member", "Ada");
        participant(journal, "ME", "owner", "Me");
        QMEntryComment* comment = QMEntryComment::insertInManagedObjectContext(&context());
        comment->setJournalID("J1");
        comment->setUuid("C1");
        // C1 has text to quote and C2 exists with no contents. C9, used below, is never inserted,
        // so the tests can tell an empty comment from one that can't be found.
        comment->setRichTextJSON(R"({"contents":[{"text":"Lovely"}]})");
        QMEntryComment* empty = QMEntryComment::insertInManagedObjectContext(&context());
        empty->setJournalID("J1");
        empty->setUuid("C2");
        empty->setRichTextJSON(R"({"contents":[]})");
        QMTestStore::save(context());
    }

    // Each test gets a fresh fixture and with it a store of its own, so journals and notifications
    // don't carry over from one test to the next.
    platform::ManagedObjectContext& context() { return store.mainContext(); }
    // Inserts a notification into the context without saving it. Each one gets the same ID, so a
    // loop leaves several with ID "n" behind; that does no harm here because the formatter is
    // handed the object itself and needn't look it up.
    QMUserNotification* notification(const QString& event, const QString& metadata)
    {
        QMUserNotification* n = QMUserNotification::insertInManagedObjectContext(&context());
        n->setNotificationID("n");
        n->setEvent(event);
        n->setMetadata(metadata);
        return n;
    }

    QMTestStore store;
    // Not owned here: the object belongs to the store's context, so the pointer is good only while
    // the store lives.
    QMJournal* journal = nullptr;
};

// One row of a table: the notification's event and metadata, whether the journal's name is wanted,
// and the exact title and body expected.
struct TextCase {
    const char* event;
    const char* metadata;
    bool includeJournalName;
    const char* title;
    const char* body;
};

TEST_F(UserNotificationFormatterTest, each_event_has_its_title_and_body)
{
    // The key that names the person depends on the event: a finished transfer reads new_owner_id,
    // and the removal of the signed-in user is told by named_user_id. For the transfer, U1 gives
    // "Ada is now", ME gives "You are now", and U7, who has no participant, gives "another
    // member". Comment texts depend on the lookup: C1 is quoted as "Lovely", C9 isn't found and
    // gets a sentence without a quote, C2 is found but empty and gives empty quotes, and with no
    // comment_id the quote is dropped.
    const TextCase cases[] = {
        { "shared_journal_user_access_request", R"({"journal_id":"J1","user_id":"U1"})", true, "Access request",
            "Ada has requested access to the journal Garden" },
        { "shared_journal_user_access_request", R"({"journal_id":"J1","user_id":"U1"})", false, "Access request",
            "Ada has requested access to the journal" },
        { "shared_journal_user_joined", R"({"journal_id":"J1","user_id":"ME"})", true, "Let the sharing begin!",
            "Garden is now available for you to read and add to." },
        { "shared_journal_user_joined", R"({"journal_id":"J1","user_id":"U1"})", true, "Journal member added",
            "Ada joined the journal Garden" },
        { "shared_journal_user_joined", R"({"journal_id":"J1","user_id":"ME"})", false, "Let the sharing begin!",
            "Me joined the journal" },
        { "shared_journal_user_removed", R"({"journal_id":"J1","named_user_id":"ME"})", true, "Removed from journal",
            "You have been removed from the journal Garden" },
        { "shared_journal_user_removed", R"({"journal_id":"J1","named_user_id":"ME"})", false, "Removed from journal",
            "You have been removed from the journal" },
        { "shared_journal_user_removed", R"({"journal_id":"J1","user_id":"U1"})", false, "Ada removed from journal",
            "Ada was removed from the journal" },
        { "shared_journal_user_left", R"({"journal_id":"J1","user_id":"U1"})", true, "Ada left your journal",
            "Ada left the journal Garden" },
        { "shared_journal_entry_added", R"({"journal_id":"J1","user_id":"U1"})", true, "Journal entry added",
            "Ada added an entry in Garden" },
        { "shared_journal_entry_deleted", R"({"journal_id":"J1","user_id":"U1"})", true, "Journal entry trashed",
            "Ada has deleted an entry in  Garden" },
        { "shared_journal_entry_deleted", R"({"journal_id":"J1","user_id":"U1"})", false, "Journal entry trashed",
            "Ada moved an entry to the trash" },
        { "shared_journal_entry_updated", R"({"journal_id":"J1","user_id":"U1"})", false, "Journal entry updated",
            "Ada updated an entry" },
        { "shared_journal_transfer_ownership_offer", R"({"journal_id":"J1","user_id":"U1"})", true,
            "Journal ownership transfer", "Ada wants to transfer ownership of the journal Garden to you" },
        { "shared_journal_transfer_ownership_offer", R"({"journal_id":"J1","user_id":"U1"})", false,
            "Journal ownership transfer", "Ada wants to transfer ownership of a journal to you" },
        { "shared_journal_transfer_ownership_completed", R"({"journal_id":"J1","new_owner_id":"U1"})", true,
            "Journal ownership transfer", "Ada is now the owner of the journal Garden" },
        { "shared_journal_transfer_ownership_completed", R"({"journal_id":"J1","new_owner_id":"ME"})", false,
            "Journal ownership transfer", "You are now the owner of the journal" },
        { "shared_journal_transfer_ownership_completed", R"({"journal_id":"J1","new_owner_id":"U7"})", false,
            "Journal ownership transfer", "Ownership of the journal has been given to another member" },
        { "shared_journal_deleted", R"({"journal_id":"J1","user_id":"U1"})", true, "Journal deleted",
            "Ada deleted the Garden" },
        { "shared_journal_deleted", R"({"journal_id":"J1","user_id":"U1"})", false, "Journal deleted",
            "Ada deleted a journal" },
        { "shared_journal_comment_added", R"({"journal_id":"J1","user_id":"U1","comment_id":"C1"})", true,
            "Comment added", "Ada commented \"Lovely\"" },
        { "shared_journal_comment_added", R"({"journal_id":"J1","user_id":"U1","comment_id":"C9"})", true,
            "Comment added", "Ada has commented on your entry" },
        { "shared_journal_comment_reaction", R"({"journal_id":"J1","user_id":"U1","comment_id":"C2"})", false,
            "Comment liked", "Ada liked your comment \"\"" },
        { "shared_journal_comment_reaction", R"({"journal_id":"J1","user_id":"U1"})", false, "Comment liked",
            "Ada liked your comment" },
    };
    for (const TextCase& c : cases) {
        // The same event appears in several rows, so a failure needs the metadata and the flag as
        // well to show which row it came from.
        SCOPED_TRACE(std::string(c.event) + " " + c.metadata + (c.includeJournalName ? " named" : ""));
        QMUserNotification* n = notification(c.event, c.metadata);
        // The last argument turns markdown off, so names are expected bare, without asterisks.
        const UserNotificationFormatter formatter(*n, c.includeJournalName, context(), false);
        EXPECT_EQ(formatter.titleStringValue(), QString(c.title));
        EXPECT_EQ(formatter.bodyStringValue(), QString(c.body));
    }
}

TEST_F(UserNotificationFormatterTest, reactions_name_the_count_or_the_reaction)
{
    // In the rows that include the journal's name, a count above zero wins: "3" gives "Ada and 3
    // others". A count of "0", one that isn't a number such as "x", or none at all leaves the text
    // to the named reaction, where "love" gives "loved", "like" gives "liked" and "haha" gives the
    // general "reacted to". The counts are strings in the metadata, not JSON numbers.
    const TextCase cases[] = {
        { "", R"({"journal_id":"J1","named_user_id":"U1","total_users_reacting":"3"})", true, "",
            "Ada and 3 others reacted to your entry in Garden" },
        { "", R"({"journal_id":"J1","named_user_id":"U1","total_users_reacting":"0","named_user_reaction":"love"})",
            true, "", "Ada loved your entry in Garden" },
        { "", R"({"journal_id":"J1","named_user_id":"U1","total_users_reacting":"x","named_user_reaction":"like"})",
            true, "", "Ada liked your entry in Garden" },
        { "", R"({"journal_id":"J1","named_user_id":"U1","named_user_reaction":"haha"})", true, "",
            "Ada reacted to your entry in Garden" },
        { "", R"({"journal_id":"J1","named_user_id":"U1","named_user_reaction":"like"})", false, "",
            "liked Ada reacted to your entry" },
        { "", R"({"journal_id":"J1","named_user_id":"U1","total_users_reacting":"2","named_user_reaction":"wow"})",
            false, "", " Ada and 2 others reacted to your entry" },
        { "", R"({"journal_id":"J1","named_user_id":"U1","named_user_reaction":"shrug"})", false, "",
            " Ada reacted to your entry" },
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.metadata) + (c.includeJournalName ? " named" : ""));
        // The event is fixed here, which is why the rows leave their event and title blank.
        QMUserNotification* n = notification("shared_journal_entry_reaction", c.metadata);
        const UserNotificationFormatter formatter(*n, c.includeJournalName, context(), false);
        // The title doesn't vary with the count, the reaction or the journal's name, so one
        // expectation serves all rows.
        EXPECT_EQ(formatter.titleStringValue(), QString("New reaction on your entry"));
        EXPECT_EQ(formatter.bodyStringValue(), QString(c.body));
    }
}

TEST_F(UserNotificationFormatterTest, names_fall_back_and_markdown_wraps_only_real_names)
{
    // Participants are reached through the journal, so with the unknown J9 the name of U1 is lost
    // too and both fallbacks appear: "A member" and "a journal". In markdown the person's part is
    // bold even as a fallback, while the journal's is bold only when it is a real name. A username
    // in the metadata goes before the participant's name, so "Cy" replaces "Ada" although U1 is
    // known.
    const struct {
        const char* name;
        const char* metadata;
        bool markdown;
        const char* body;
    } cases[] = {
        { "unknown journal", R"({"journal_id":"J9","user_id":"U1"})", false,
            "A member has requested access to the journal a journal" },
        { "unknown journal in markdown", R"({"journal_id":"J9","user_id":"U1"})", true,
            "**A member** has requested access to the journal a journal" },
        { "names in markdown", R"({"journal_id":"J1","user_id":"U1"})", true,
            "**Ada** has requested access to the journal **Garden**" },
        { "the username comes first", R"({"journal_id":"J1","user_id":"U1","username":"Cy"})", false,
            "Cy has requested access to the journal Garden" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMUserNotification* n = notification("shared_journal_user_access_request", c.metadata);
        // The journal's name is asked for in every row, since its fallback is part of what is
        // tested.
        const UserNotificationFormatter formatter(*n, true, context(), c.markdown);
        EXPECT_EQ(formatter.bodyStringValue(), QString(c.body));
    }
}

TEST_F(UserNotificationFormatterTest, an_unknown_event_has_no_texts)
{
    // Journal and user can both be resolved here, so the event alone is the reason for the missing
    // texts. They are nullopt, not empty strings, which lets a caller tell "nothing to show" from
    // a blank text.
    QMUserNotification* n = notification("shared_journal_poll_started", R"({"journal_id":"J1","user_id":"U1"})");
    const UserNotificationFormatter formatter(*n, true, context(), false);
    EXPECT_EQ(formatter.titleStringValue(), std::nullopt);
    EXPECT_EQ(formatter.bodyStringValue(), std::nullopt);
}

// Decryption that undoes a reversal of the bytes, for a known user and key.
class ReversingDecryptor : public QMDataDecryptor {
public:
    // The prefix plays the part of the key: data opens only for a decryptor built with the prefix
    // it starts with.
    explicit ReversingDecryptor(QByteArray expectedPrefix)
        : m_prefix(std::move(expectedPrefix))
    {
    }
    // Strips the prefix and reverses the rest, so "rsa:yek" opened with "rsa:" gives "key". Data
    // with another prefix gives nullopt, as a wrong key would.
    std::optional<QByteArray> decryptData(const QByteArray& data) const override
    {
        if (!data.startsWith(m_prefix))
            return std::nullopt;
        // mid() yields a separate byte array, so reversing it in place leaves the caller's data as
        // it was.
        QByteArray plain = data.mid(m_prefix.size());
        std::reverse(plain.begin(), plain.end());
        return plain;
    }

private:
    QByteArray m_prefix;
};

// Stands in for the real key services. Its two public fields are switches that a test row flips to
// make one step of the decryption fail.
class FakeKeys : public QMJournalNameDecryptionServices {
public:
    std::optional<QString> user = QStringLiteral("ME");
    bool rsaWorks = true;

    std::optional<QString> currentUserID() const override { return user; }
    std::optional<QMKeyPairData> keyPair(const QString& userID) const override
    {
        // Keys exist for ME alone, so asking for them under another user's ID gives nothing.
        if (userID != "ME")
            return std::nullopt;
        // The contents are placeholders; rsaCryptor() below ignores the pair it is given.
        return QMKeyPairData { "private", "public" };
    }
    std::unique_ptr<QMDataDecryptor> rsaCryptor(const QMKeyPairData&) const override
    {
        // Failure is reported as a null pointer, so the code under test has to check the decryptor
        // before using it.
        return rsaWorks ? std::make_unique<ReversingDecryptor>("rsa:") : nullptr;
    }
    // The decrypted vault key becomes part of the prefix. A name therefore opens only if the vault
    // key was opened correctly first: the key "key" gives the prefix "key:".
    std::unique_ptr<QMDataDecryptor> symmetricCryptor(const QByteArray& keyData) const override
    {
        // The vault key unlocks names sealed under it.
        return std::make_unique<ReversingDecryptor>(keyData + ":");
    }
};

TEST_F(UserNotificationFormatterTest, a_deleted_journal_gone_here_is_named_from_the_notification)
{
    // Both values are built the way the fakes undo them, then put in base64 as the metadata
    // carries them. Opening runs in two steps: "rsa:yek" gives the vault key "key", and with that
    // key "key:dlO" gives the name "Old".
    const QString sealedKey = QString::fromLatin1(QByteArray("rsa:" + QByteArray("yek")).toBase64());
    const QString sealedName = QString::fromLatin1(QByteArray("key:" + QByteArray("dlO")).toBase64());
    // J9 is not in the store, so the journal's name can only come from the sealed value. The
    // username is given because there is no participant to take one from.
    const QString metadata
        = QStringLiteral(R"({"journal_id":"J9","username":"Bo","journal_name":"%1","encrypted_vault_key":"%2"})")
              .arg(sealedName, sealedKey);
    // The first row lets the whole chain succeed, and the next three each take away one link: the
    // user, the RSA decryptor, or the sealed values. Each of those falls back to "a journal". The
    // last row points a copy of the metadata at J1, where the stored name "Garden" goes before the
    // sealed "Old".
    const struct {
        const char* name;
        std::function<void(FakeKeys&)> arrange;
        QString metadata;
        const char* body;
    } cases[] = {
        { "decrypted", [](FakeKeys&) {}, metadata, "Bo deleted the Old" },
        { "nobody signed in", [](FakeKeys& k) { k.user.reset(); }, metadata, "Bo deleted the a journal" },
        { "the vault key does not open", [](FakeKeys& k) { k.rsaWorks = false; }, metadata,
            "Bo deleted the a journal" },
        { "no sealed name", [](FakeKeys&) {}, R"({"journal_id":"J9","username":"Bo"})", "Bo deleted the a journal" },
        { "a journal still here", [](FakeKeys&) {}, QString(metadata).replace("J9", "J1"), "Bo deleted the Garden" },
    };
    // The services are shared by the whole process. They are kept here and put back after the
    // loop, or later tests would decrypt with the fakes.
    const std::shared_ptr<QMJournalNameDecryptionServices> previous = QMJournalNameDecryptionServices::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New keys for each row, so a switch flipped by one row can't affect the next.
        auto keys = std::make_shared<FakeKeys>();
        c.arrange(*keys);
        // The formatter isn't passed the services and finds them through the shared instance, so
        // they must be installed before it is used.
        QMJournalNameDecryptionServices::setShared(keys);
        QMUserNotification* n = notification("shared_journal_deleted", c.metadata);
        const UserNotificationFormatter formatter(*n, true, context(), false);
        // EXPECT rather than ASSERT matters here: a failed ASSERT would return at once and skip
        // putting the previous services back.
        EXPECT_EQ(formatter.bodyStringValue(), QString(c.body));
    }
    QMJournalNameDecryptionServices::setShared(previous);
}

} // namespace
