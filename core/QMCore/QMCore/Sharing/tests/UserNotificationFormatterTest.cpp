/*
 * Checks the titles and bodies the formatter gives for each kind of event, using in-memory fakes
 * instead of a store and real ciphers. A test fills in a notification, builds a formatter through
 * one of its constructors and compares the texts, which are worked out anew at each request. The
 * fake journal supplies names, participants and comments, the fake lookup hands journals out by
 * identifier, and the fake decryption services undo an XOR that the test data applied beforehand.
 * The fakes note what they were asked for, and a recording logger shows which failures were
 * reported. Logger and decryption services are shared by the whole process, so the fixture clears
 * both after each test.
 */
#include "QMCore/Sharing/UserNotificationFormatter.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

using Values = StringConvertibleNotificationValues;
using Event = NotificationEventType;

// A journal whose answers are public fields. Tests keep a pointer to it and can change a field
// after a formatter has been built, for example to take the name away.
class FakeJournal : public QMNotificationJournal {
public:
    std::optional<QString> nameValue = QStringLiteral("Family");
    std::optional<QString> syncIDValue = QStringLiteral("J1");
    std::optional<QList<QMNotificationParticipant>> participantList = QList<QMNotificationParticipant>{
        { QStringLiteral("U1"), QStringLiteral("Alex"), false },
        { QStringLiteral("ME"), QStringLiteral("Sam"), true },
        { QStringLiteral("U3"), QStringLiteral("Robin"), false },
    };
    QHash<QString, QByteArray> comments; // "journalID/commentID" -> rich text
    // Mutable because the interface's read methods are const. It lets a test prove that no comment
    // was requested at all.
    mutable QStringList commentFetches;

    std::optional<QString> name() const override { return nameValue; }
    std::optional<QString> syncJournalID() const override { return syncIDValue; }
    std::optional<QList<QMNotificationParticipant>> participants() const override { return participantList; }
    std::optional<QByteArray> commentRichTextJSON(const QString& journalID, const QString& commentID) const override
    {
        const QString key = journalID + QLatin1Char('/') + commentID;
        // Noted before the search, so requests for unknown comments count too.
        commentFetches.append(key);
        // The explicit test keeps a missing comment apart from one stored with empty data; value()
        // alone would return an empty array for both.
        if (!comments.contains(key))
            return std::nullopt;
        return comments.value(key);
    }
};

class FakeLookup : public QMNotificationJournalLookup {
public:
    QHash<QString, std::shared_ptr<QMNotificationJournal>> journals;
    mutable QStringList lookups;
    std::shared_ptr<QMNotificationJournal> journalWithSyncJournalID(const QString& id) const override
    {
        // Identifiers are noted even when nothing is found, which lets a test see that an absent
        // identifier never gets this far.
        lookups.append(id);
        // An unknown identifier gives a null pointer, the default value of the map's element type.
        return journals.value(id);
    }
};

// Reversible stand-ins for the two ciphers: "RSA" is XOR with the private
// key's first byte, the symmetric cipher XOR with the key's first byte.
class XorDecryptor : public QMDataDecryptor {
public:
    explicit XorDecryptor(char key) : m_key(key) {}
    std::optional<QByteArray> decryptData(const QByteArray& data) const override
    {
        // Empty input is the one way this decryptor can fail. The case "vault key does not
        // decrypt" depends on it.
        if (data.isEmpty())
            return std::nullopt;
        QByteArray plain = data;
        for (char& c : plain)
            c = char(c ^ m_key);
        return plain;
    }

private:
    char m_key;
};

// The encrypting side of the fakes. Applying the same key twice restores the data: 'K' (0x4B) XOR
// 'R' (0x52) is 0x19, and 0x19 XOR 0x52 is 0x4B again.
QByteArray xorWith(QByteArray data, char key)
{
    for (char& c : data)
        c = char(c ^ key);
    return data;
}

// Follows the chain of the real steps: current user, key pair, decryptor for the vault key,
// decryptor for the name. Each link can be broken through a field, so a test can make one chosen
// stage fail: no user, no key pair, an empty private key, or symmetricUsable set to false.
class FakeDecryption : public QMJournalNameDecryptionServices {
public:
    std::optional<QString> user = QStringLiteral("ME");
    // Only the first byte of the private key matters to the fake cipher; the public part is never
    // read here. "R" must match the key with which the test notification encrypts its vault key.
    QHash<QString, QMKeyPairData> keyPairs{ { QStringLiteral("ME"), QMKeyPairData{ QByteArray("R"), QByteArray("pub") } } };
    bool symmetricUsable = true;

    std::optional<QString> currentUserID() const override { return user; }
    std::optional<QMKeyPairData> keyPair(const QString& userID) const override
    {
        if (!keyPairs.contains(userID))
            return std::nullopt;
        return keyPairs.value(userID);
    }
    std::unique_ptr<QMDataDecryptor> rsaCryptor(const QMKeyPairData& pair) const override
    {
        // An empty private key gives no decryptor, which stands for an unusable key pair. The
        // check has to come before at(0), which needs at least one byte.
        return pair.privateKey.isEmpty() ? nullptr : std::make_unique<XorDecryptor>(pair.privateKey.at(0));
    }
    std::unique_ptr<QMDataDecryptor> symmetricCryptor(const QByteArray& keyData) const override
    {
        // The switch allows a failure at this stage even though the vault key itself was decrypted
        // properly.
        return symmetricUsable && !keyData.isEmpty() ? std::make_unique<XorDecryptor>(keyData.at(0)) : nullptr;
    }
};

// A notification whose vault key "K" is encrypted for the fake user and
// whose journal name is encrypted under "K".
std::shared_ptr<Values> deletedJournalNotification(const QByteArray& name = QByteArray("Old Trips"))
{
    auto n = std::make_shared<Values>();
    n->eventTypeValue = Event::journalDeleted;
    // No lookup knows this identifier unless a test inserts it, so by default the journal counts
    // as gone.
    n->journalIDValue = QStringLiteral("GONE");
    n->userIDValue = QStringLiteral("U1");
    // The one-byte vault key "K" becomes 0x19 under 'R', which is "GQ==" in base 64.
    n->encryptedVaultKeyValue = QString::fromLatin1(xorWith("K", 'R').toBase64());
    // Encrypted under the plain vault key, so the name can be read only after the vault key has
    // been recovered.
    n->encryptedJournalNameValue = QString::fromLatin1(xorWith(name, 'K').toBase64());
    return n;
}

// The journal is created anew for each test, so changes to its name, participants or comments do
// not carry over.
class UserNotificationFormatterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_logger = std::make_shared<testsupport::RecordingLogger>();
        platform::Log::addLogger(m_logger);
        m_journal = std::make_shared<FakeJournal>();
    }
    void TearDown() override
    {
        platform::Log::removeLogger(m_logger);
        // Done after every test, whether it set services or not. A test that expects none would
        // otherwise pick up those of an earlier one.
        QMJournalNameDecryptionServices::setShared(nullptr);
    }

    QStringList logged() const
    {
        // Messages still pending must reach the recorder before it is read. The result holds all
        // messages since SetUp.
        platform::Log::flush();
        QStringList messages;
        for (const platform::LogMessage& message : m_logger->messages())
            messages.append(message.message);
        return messages;
    }

    std::shared_ptr<Values> notification(Event type, const QString& userID = QStringLiteral("U1"))
    {
        auto n = std::make_shared<Values>();
        n->eventTypeValue = type;
        // Equal to the fake journal's own sync identifier.
        n->journalIDValue = QStringLiteral("J1");
        n->userIDValue = userID;
        return n;
    }

    std::shared_ptr<testsupport::RecordingLogger> m_logger;
    std::shared_ptr<FakeJournal> m_journal;
};

} // namespace

TEST_F(UserNotificationFormatterTest, titles_follow_the_event_and_the_current_user)
{
    // userJoined and userRemoved appear twice because their titles address the current user in
    // other words. "NOBODY" is not among the participants, so the title falls back to "A member".
    // The journal name is switched on for all rows, yet none of these titles contains it.
    const struct {
        Event type;
        const char* userID;
        const char* title;
    } cases[] = {
        { Event::userAccessRequest, "U1", "Access request" },
        { Event::userJoined, "U1", "Journal member added" },
        { Event::userJoined, "ME", "Let the sharing begin!" },
        { Event::userRemoved, "U1", "Alex removed from journal" },
        { Event::userRemoved, "ME", "Removed from journal" },
        { Event::userLeft, "U3", "Robin left your journal" },
        { Event::entryAdded, "U1", "Journal entry added" },
        { Event::entryRemoved, "U1", "Journal entry trashed" },
        { Event::entryUpdated, "U1", "Journal entry updated" },
        { Event::entryReaction, "U1", "New reaction on your entry" },
        { Event::journalTransferOffer, "U1", "Journal ownership transfer" },
        { Event::journalTransferComplete, "U1", "Journal ownership transfer" },
        { Event::journalDeleted, "U1", "Journal deleted" },
        { Event::commentAdded, "U1", "Comment added" },
        { Event::commentReaction, "U1", "Comment liked" },
        { Event::userLeft, "NOBODY", "A member left your journal" },
    };
    for (const auto& c : cases) {
        const UserNotificationFormatter formatter(notification(c.type, QString::fromLatin1(c.userID)), m_journal, true, false);
        EXPECT_EQ(formatter.titleStringValue(), QString::fromLatin1(c.title)) << rawValue(c.type).toStdString() << c.userID;
    }
}

TEST_F(UserNotificationFormatterTest, bodies_with_and_without_the_journal_name)
{
    // Each row is formatted twice, with and without the journal name. The two texts are separate
    // sentences, not one with the name cut out: "ownership of the journal Family" becomes
    // "ownership of a journal". Both are therefore spelled out, and they are compared character by
    // character. The completed transfer is left to its own test because it depends on the new
    // owner.
    const struct {
        Event type;
        const char* userID;
        const char* withJournal;
        const char* withoutJournal;
    } cases[] = {
        { Event::userAccessRequest, "U1", "Alex has requested access to the journal Family", "Alex has requested access to the journal" },
        { Event::userJoined, "U1", "Alex joined the journal Family", "Alex joined the journal" },
        { Event::userJoined, "ME", "Family is now available for you to read and add to.", "Sam joined the journal" },
        { Event::userRemoved, "U1", "Alex was removed from the journal Family", "Alex was removed from the journal" },
        { Event::userRemoved, "ME", "You have been removed from the journal Family", "You have been removed from the journal" },
        { Event::userLeft, "U3", "Robin left the journal Family", "Robin left the journal" },
        { Event::entryAdded, "U1", "Alex added an entry in Family", "Alex added an entry" },
        { Event::entryRemoved, "U1", "Alex has deleted an entry in  Family", "Alex moved an entry to the trash" },
        { Event::entryUpdated, "U1", "Alex has updated an entry in Family", "Alex updated an entry" },
        { Event::entryReaction, "U1", "Alex reacted to your entry in Family", " Alex reacted to your entry" },
        { Event::journalTransferOffer, "U1", "Alex wants to transfer ownership of the journal Family to you",
            "Alex wants to transfer ownership of a journal to you" },
        { Event::journalDeleted, "U1", "Alex deleted the Family", "Alex deleted a journal" },
        { Event::commentAdded, "U1", "Alex has commented on your entry", "Alex has commented on your entry" },
        { Event::commentReaction, "U1", "Alex liked your comment", "Alex liked your comment" },
    };
    for (const auto& c : cases) {
        // Both formatters share this notification; they hold it as const and only read it.
        const auto n = notification(c.type, QString::fromLatin1(c.userID));
        EXPECT_EQ(UserNotificationFormatter(n, m_journal, true, false).bodyStringValue(), QString::fromLatin1(c.withJournal))
            << rawValue(c.type).toStdString() << c.userID;
        EXPECT_EQ(UserNotificationFormatter(n, m_journal, false, false).bodyStringValue(),
                  QString::fromLatin1(c.withoutJournal))
            << rawValue(c.type).toStdString() << c.userID;
    }
}

TEST_F(UserNotificationFormatterTest, participant_name_sources_in_order)
{
    // U3 is Robin in the journal, so the first expectation shows that a name given in the
    // notification outranks the participant's.
    auto n = notification(Event::entryAdded, QStringLiteral("U3"));
    n->participantDisplayNameValue = QStringLiteral("Given Name");
    EXPECT_EQ(UserNotificationFormatter(n, m_journal, false, false).bodyStringValue(), QStringLiteral("Given Name added an entry"));
    n->participantDisplayNameValue.reset();
    EXPECT_EQ(UserNotificationFormatter(n, m_journal, false, false).bodyStringValue(), QStringLiteral("Robin added an entry"));
    // Without userID the named user is the participant.
    n->userIDValue.reset();
    // With userID gone, U1 can only be found through the named user.
    n->namedUserIDValue = QStringLiteral("U1");
    EXPECT_EQ(UserNotificationFormatter(n, m_journal, false, false).bodyStringValue(), QStringLiteral("Alex added an entry"));
    n->namedUserIDValue.reset();
    EXPECT_EQ(UserNotificationFormatter(n, m_journal, false, false).bodyStringValue(), QStringLiteral("A member added an entry"));
    // No shared-journal information: nobody is found.
    n->userIDValue = QStringLiteral("U1");
    // The userID is set again first, so the missing participant list is the only reason left for
    // the fallback. The change reaches the formatter because it shares this journal.
    m_journal->participantList.reset();
    EXPECT_EQ(UserNotificationFormatter(n, m_journal, false, false).bodyStringValue(), QStringLiteral("A member added an entry"));
}

TEST_F(UserNotificationFormatterTest, markdown_wraps_names_but_not_the_journal_fallback)
{
    const auto n = notification(Event::entryAdded, QStringLiteral("NOBODY"));
    // The typed empty optional selects the constructor that takes a decrypted name, so there is
    // neither a journal nor a name.
    const UserNotificationFormatter bare(n, std::optional<QString>(), true, true);
    // The fallback for the participant is wrapped like a real name, while the one for the journal
    // stays plain.
    EXPECT_EQ(bare.bodyStringValue(), QStringLiteral("**A member** added an entry in a journal"));
    EXPECT_EQ(bare.titleStringValue(), QStringLiteral("Journal entry added"));

    const UserNotificationFormatter named(notification(Event::userLeft, QStringLiteral("U3")), m_journal, true, true);
    EXPECT_EQ(named.bodyStringValue(), QStringLiteral("**Robin** left the journal **Family**"));
    // Titles are marked up too when they contain a name.
    EXPECT_EQ(named.titleStringValue(), QStringLiteral("**Robin** left your journal"));

    // A decrypted name is wrapped just like the name of a journal that was found.
    const UserNotificationFormatter decrypted(n, std::optional<QString>(QStringLiteral("Old Trips")), true, true);
    EXPECT_EQ(decrypted.bodyStringValue(), QStringLiteral("**A member** added an entry in **Old Trips**"));

    // A journal without a name falls back to the decrypted name.
    m_journal->nameValue.reset();
    UserNotificationFormatter nameless(n, m_journal, true, false);
    // Having a journal is not enough. The name is taken from the journal, then from the decrypted
    // name, and only then from the generic text.
    EXPECT_EQ(nameless.bodyStringValue(), QStringLiteral("A member added an entry in a journal"));
    // The setter takes effect at the next request, since the formatter does not keep finished
    // texts.
    nameless.setDecryptedJournalName(QStringLiteral("Kept"));
    EXPECT_EQ(nameless.bodyStringValue(), QStringLiteral("A member added an entry in Kept"));
}

TEST_F(UserNotificationFormatterTest, reaction_bodies_choose_by_count_and_reaction)
{
    // The count decides first and must be a number above zero: "3" gives the sentence with the
    // others, whatever the reaction. "0", "x", "-2" and " 2" with its leading space count as no
    // number, and the reaction then chooses the wording: love gives "loved", like gives "liked",
    // and wow the general "reacted to".
    const struct {
        std::optional<QString> count;
        std::optional<QString> reaction;
        bool withJournal;
        const char* body;
    } cases[] = {
        { QStringLiteral("3"), QStringLiteral("love"), true, "Alex and 3 others reacted to your entry in Family" },
        { QStringLiteral("0"), QStringLiteral("love"), true, "Alex loved your entry in Family" },
        { QStringLiteral("x"), QStringLiteral("like"), true, "Alex liked your entry in Family" },
        { QStringLiteral("-2"), QStringLiteral("wow"), true, "Alex reacted to your entry in Family" },
        { std::nullopt, std::nullopt, true, "Alex reacted to your entry in Family" },
        { QStringLiteral("2"), QStringLiteral("like"), false, "liked Alex and 2 others reacted to your entry" },
        { QStringLiteral(" 2"), QStringLiteral("love"), false, "loved Alex reacted to your entry" },
        { std::nullopt, QStringLiteral("haha"), false, " Alex reacted to your entry" },
        { std::nullopt, QStringLiteral("LIKE"), true, "Alex reacted to your entry in Family" },
    };
    for (const auto& c : cases) {
        auto n = notification(Event::entryReaction);
        n->totalUsersReactingValue = c.count;
        n->namedUserReactionValue = c.reaction;
        EXPECT_EQ(UserNotificationFormatter(n, m_journal, c.withJournal, false).bodyStringValue(), QString::fromLatin1(c.body))
            << c.body;
    }
    // Reaction names are case-sensitive, so "LIKE" is unknown: it is reported and the general
    // sentence is used.
    EXPECT_TRUE(logged().contains(QStringLiteral("[NotificationFormatter] Missing Emoji for reaction LIKE")));
}

TEST_F(UserNotificationFormatterTest, transfer_completion_names_the_new_owner)
{
    // The new owner is looked up among the participants, apart from the user who caused the event;
    // Alex, the notification's user, appears in no row. The current user is addressed as "You",
    // while an unknown or absent owner becomes "another member".
    const struct {
        std::optional<QString> newOwner;
        bool withJournal;
        const char* body;
    } cases[] = {
        { QStringLiteral("U3"), true, "Robin is now the owner of the journal Family" },
        { QStringLiteral("U3"), false, "Ownership of the journal has been given to Robin" },
        { QStringLiteral("ME"), false, "You are now the owner of the journal" },
        { QStringLiteral("UNKNOWN"), false, "Ownership of the journal has been given to another member" },
        { std::nullopt, true, "another member is now the owner of the journal Family" },
    };
    for (const auto& c : cases) {
        auto n = notification(Event::journalTransferComplete);
        n->newOwnerIDValue = c.newOwner;
        // Markdown is on, and the expected text gets the marks around the journal name alone:
        // "Robin" stays plain while "Family" becomes "**Family**". Rows without the journal name
        // pass through the replacement unchanged.
        EXPECT_EQ(UserNotificationFormatter(n, m_journal, c.withJournal, true).bodyStringValue(),
                  QString::fromLatin1(c.body).replace(QStringLiteral("Family"), QStringLiteral("**Family**")))
            << c.body;
    }
}

TEST_F(UserNotificationFormatterTest, comment_preview_quotes_the_comment_text)
{
    // The preview joins the text pieces in order, "Lovely " and "photo!", and ignores their
    // attributes.
    m_journal->comments.insert(QStringLiteral("J1/C1"),
                               R"({"contents":[{"text":"Lovely "},{"text":"photo!","attributes":{"bold":true}}]})");
    // Valid rich text without pieces gives an empty preview, which is still quoted.
    m_journal->comments.insert(QStringLiteral("J1/EMPTY"), R"({"contents":[]})");
    // Text that cannot be parsed counts as no preview, the same as a missing comment, and leads to
    // the sentence without quotes.
    m_journal->comments.insert(QStringLiteral("J1/BAD"), "not json");
    const struct {
        Event type;
        std::optional<QString> commentID;
        const char* body;
    } cases[] = {
        { Event::commentAdded, QStringLiteral("C1"), "Alex commented \"Lovely photo!\"" },
        { Event::commentReaction, QStringLiteral("C1"), "Alex liked your comment \"Lovely photo!\"" },
        { Event::commentAdded, QStringLiteral("EMPTY"), "Alex commented \"\"" },
        { Event::commentAdded, QStringLiteral("BAD"), "Alex has commented on your entry" },
        { Event::commentAdded, QStringLiteral("MISSING"), "Alex has commented on your entry" },
        { Event::commentReaction, std::nullopt, "Alex liked your comment" },
    };
    for (const auto& c : cases) {
        auto n = notification(c.type);
        n->commentIDValue = c.commentID;
        EXPECT_EQ(UserNotificationFormatter(n, m_journal, false, false).bodyStringValue(), QString::fromLatin1(c.body))
            << c.body;
    }
    // Without a sync identifier the journal is not asked for the comment.
    m_journal->syncIDValue.reset();
    // The loop above has already fetched comments, so the list must be emptied for the last check
    // to mean anything.
    m_journal->commentFetches.clear();
    auto n = notification(Event::commentAdded);
    n->commentIDValue = QStringLiteral("C1");
    // The notification still carries J1 and the comment is still stored, so the journal's missing
    // identifier alone suppresses the preview.
    EXPECT_EQ(UserNotificationFormatter(n, m_journal, false, false).bodyStringValue(),
              QStringLiteral("Alex has commented on your entry"));
    EXPECT_TRUE(m_journal->commentFetches.isEmpty());
}

TEST_F(UserNotificationFormatterTest, unknown_event_type_gives_nothing_and_logs_each_request)
{
    auto n = notification(Event::entryAdded);
    // Only the event type is taken away; the journal and the user stay valid and so cannot be the
    // cause of the missing texts.
    n->eventTypeValue.reset();
    const UserNotificationFormatter formatter(n, m_journal, true, false);
    EXPECT_FALSE(formatter.titleStringValue().has_value());
    EXPECT_FALSE(formatter.bodyStringValue().has_value());
    // One message for the title and one for the body. Building the formatter adds none, and
    // nothing suppresses the repetition.
    EXPECT_EQ(logged().count(QStringLiteral("[NotificationFormatter] Unknown Event Type!")), 2);
}

TEST_F(UserNotificationFormatterTest, keys_are_localised_before_placeholders_are_replaced)
{
    const auto n = notification(Event::userLeft, QStringLiteral("U3"));
    UserNotificationFormatter formatter(n, m_journal, true, false);
    // The localizer keeps a reference to this list, so it must still exist whenever a text is
    // requested.
    QStringList asked;
    formatter.setLocalizer([&](const QString& key, const QString& comment) {
        asked.append(key + QStringLiteral(" | ") + comment);
        // The translation swaps the placeholders and uses the participant twice. The right result
        // is possible only if the key is translated while its placeholders are intact and every
        // occurrence is then replaced. Other keys come back unchanged.
        if (key == QLatin1String("%Participant$@ left the journal %Journal$@"))
            return QStringLiteral("%Journal$@ : départ de %Participant$@ (%Participant$@)");
        return key;
    });
    EXPECT_EQ(formatter.bodyStringValue(), QStringLiteral("Family : départ de Robin (Robin)"));
    // The comment for translators has to arrive together with its key.
    EXPECT_TRUE(asked.contains(QStringLiteral("%Participant$@ left the journal %Journal$@ | User Left Notification")));
}

TEST_F(UserNotificationFormatterTest, context_lookup_finds_the_journal_or_logs)
{
    FakeLookup lookup;
    lookup.journals.insert(QStringLiteral("J1"), m_journal);
    const UserNotificationFormatter found(notification(Event::entryAdded), true, lookup, false);
    // Compares pointers: the formatter keeps the very journal that the lookup returned.
    EXPECT_EQ(found.journal(), m_journal);
    EXPECT_EQ(found.bodyStringValue(), QStringLiteral("Alex added an entry in Family"));

    auto unknown = notification(Event::entryAdded);
    unknown->journalIDValue = QStringLiteral("J9");
    const UserNotificationFormatter missing(unknown, true, lookup, false);
    EXPECT_EQ(missing.journal(), nullptr);
    // The event is not a deletion, so a journal that cannot be found does not lead to decryption.
    EXPECT_FALSE(missing.decryptedJournalName().has_value());

    auto absent = notification(Event::entryAdded);
    absent->journalIDValue.reset();
    const UserNotificationFormatter none(absent, true, lookup, false);
    EXPECT_EQ(none.journal(), nullptr);
    // Two entries for three formatters: an absent identifier is never passed to the lookup. The
    // extra parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(lookup.lookups, (QStringList{ QStringLiteral("J1"), QStringLiteral("J9") }));

    const QStringList lines = logged();
    EXPECT_TRUE(lines.contains(QStringLiteral("[NotificationFormatter]: Could not fetch Journal with ID J9")));
    // For an absent identifier the message simply ends after "ID ".
    EXPECT_TRUE(lines.contains(QStringLiteral("[NotificationFormatter]: Could not fetch Journal with ID ")));
    // One line each for J9 and for the absent identifier, none for the journal that was found.
    EXPECT_EQ(lines.filter(QStringLiteral("Could not fetch")).size(), 2);
}

TEST_F(UserNotificationFormatterTest, deleted_journal_name_is_decrypted_from_the_notification)
{
    auto services = std::make_shared<FakeDecryption>();
    // Must be set before the formatter is built, because the constructor is what decrypts the
    // name.
    QMJournalNameDecryptionServices::setShared(services);
    FakeLookup lookup;
    const UserNotificationFormatter formatter(deletedJournalNotification(), true, lookup, false);
    EXPECT_EQ(formatter.decryptedJournalName(), QStringLiteral("Old Trips"));
    // The name is recovered, but without a journal there are no participants, so U1 can only be "A
    // member".
    EXPECT_EQ(formatter.bodyStringValue(), QStringLiteral("A member deleted the Old Trips"));

    // Other events never decrypt, even with encrypted fields.
    auto added = deletedJournalNotification();
    // The encrypted fields remain filled in, so the event type alone prevents the decryption.
    added->eventTypeValue = Event::entryAdded;
    EXPECT_FALSE(UserNotificationFormatter(added, true, lookup, false).decryptedJournalName().has_value());
    // A journal that still exists is used instead.
    lookup.journals.insert(QStringLiteral("GONE"), m_journal);
    // The journal is now found under "GONE", so nothing is decrypted. Both names come from the
    // journal, and U1 becomes Alex again.
    const UserNotificationFormatter local(deletedJournalNotification(), true, lookup, false);
    EXPECT_FALSE(local.decryptedJournalName().has_value());
    EXPECT_EQ(local.bodyStringValue(), QStringLiteral("Alex deleted the Family"));
}

TEST_F(UserNotificationFormatterTest, decryption_failures_are_logged_by_stage)
{
    const QString vaultFailure = QStringLiteral("[NotificationFormatter] Unable to decrypt vault key.");
    const QString nameFailure = QStringLiteral("[NotificationFormatter] Unable to decrypt journal name data.");
    // Each row starts from a notification and services that work, then breaks a single thing. An
    // empty expectedLog means that no decryption failure may be reported: an absent field is not a
    // failure, whereas a field that is present but unusable is one. An empty QString() in the
    // vault key therefore counts as present and fails at its stage, unlike reset().
    const struct {
        const char* name;
        std::function<void(Values&, FakeDecryption&)> change;
        std::optional<QString> expectedName;
        QString expectedLog;
    } cases[] = {
        { "works", [](Values&, FakeDecryption&) {}, QStringLiteral("Old Trips"), QString() },
        { "no vault key", [](Values& n, FakeDecryption&) { n.encryptedVaultKeyValue.reset(); }, std::nullopt, QString() },
        { "no name", [](Values& n, FakeDecryption&) { n.encryptedJournalNameValue.reset(); }, std::nullopt, QString() },
        { "vault key not base 64", [](Values& n, FakeDecryption&) { n.encryptedVaultKeyValue = QStringLiteral("**"); },
            std::nullopt, vaultFailure },
        { "no current user", [](Values&, FakeDecryption& s) { s.user.reset(); }, std::nullopt, vaultFailure },
        { "no key pair", [](Values&, FakeDecryption& s) { s.keyPairs.clear(); }, std::nullopt, vaultFailure },
        { "unusable key pair", [](Values&, FakeDecryption& s) { s.keyPairs[QStringLiteral("ME")].privateKey.clear(); },
            std::nullopt, vaultFailure },
        { "vault key does not decrypt", [](Values& n, FakeDecryption&) { n.encryptedVaultKeyValue = QString(); },
            std::nullopt, vaultFailure },
        { "name not base 64", [](Values& n, FakeDecryption&) { n.encryptedJournalNameValue = QStringLiteral("a b"); },
            std::nullopt, nameFailure },
        { "unusable vault key", [](Values&, FakeDecryption& s) { s.symmetricUsable = false; }, std::nullopt, nameFailure },
        { "name not UTF-8",
            [](Values& n, FakeDecryption&) {
                // The bytes are encrypted properly, so both decryptions succeed and yield FF FE.
                // Neither byte can occur in UTF-8, so the name is lost only at the final
                // conversion, which reports nothing.
                n.encryptedJournalNameValue = QString::fromLatin1(xorWith(QByteArray("\xff\xfe"), 'K').toBase64());
            },
            std::nullopt, QString() },
    };
    for (const auto& c : cases) {
        // A new notification and new services for each row, so one row's damage cannot reach the
        // next.
        auto n = deletedJournalNotification();
        FakeDecryption services;
        c.change(*n, services);
        // The recorder keeps growing across the rows. With 2 lines present before a row, mid(2)
        // returns just the lines this row added.
        const int before = int(logged().size());
        // The services are passed in directly, so the shared ones play no part.
        EXPECT_EQ(UserNotificationFormatter::decryptJournalNameFrom(*n, services), c.expectedName) << c.name;
        const QStringList lines = logged().mid(before);
        if (c.expectedLog.isEmpty()) {
            EXPECT_TRUE(lines.filter(QStringLiteral("Unable to decrypt")).isEmpty()) << c.name;
        } else {
            // The whole list is compared, so a vault key failure must end the attempt: going on to
            // the name would add a second line.
            EXPECT_EQ(lines, QStringList{ c.expectedLog }) << c.name;
        }
    }
}

TEST_F(UserNotificationFormatterTest, without_encryption_services_a_deleted_journal_falls_back)
{
    FakeLookup lookup;
    // No shared services are set in this test. The constructor still completes, and the formatter
    // simply has no decrypted name.
    const UserNotificationFormatter formatter(deletedJournalNotification(), true, lookup, true);
    EXPECT_FALSE(formatter.decryptedJournalName().has_value());
    EXPECT_EQ(formatter.bodyStringValue(), QStringLiteral("**A member** deleted the a journal"));
    // Missing services are reported at the first stage, like any other failure to get the vault
    // key.
    EXPECT_TRUE(logged().contains(QStringLiteral("[NotificationFormatter] Unable to decrypt vault key.")));
}

TEST(NotificationEventType, raw_values_and_reaction_names)
{
    // The raw values are the notification's strings and need not follow the enumerator names:
    // entryRemoved is written with "deleted".
    EXPECT_EQ(rawValue(Event::entryRemoved), QStringLiteral("shared_journal_entry_deleted"));
    EXPECT_EQ(rawValue(Event::journalTransferComplete), QStringLiteral("shared_journal_transfer_ownership_completed"));
    // Every listed event type must survive the way to its raw value and back, so two types cannot
    // share one string.
    for (Event type : NotificationEventTypeAllCases)
        EXPECT_EQ(NotificationEventTypeFromRawValue(rawValue(type)), type);
    // The string one would form from the enumerator name is not accepted, and neither is the right
    // word in upper case.
    EXPECT_FALSE(NotificationEventTypeFromRawValue(QStringLiteral("shared_journal_entry_removed")).has_value());
    EXPECT_FALSE(NotificationEventTypeFromRawValue(QStringLiteral("SHARED_JOURNAL_DELETED")).has_value());

    // Several names may lead to one reaction: "laugh" and "haha" both give haha, "surprised" and
    // "wow" both give wow. The match covers the whole string and its case, so "Like", "surprise"
    // and an empty string give nothing.
    const struct {
        const char* raw;
        std::optional<UserReactionType> type;
    } reactions[] = {
        { "like", UserReactionType::like }, { "love", UserReactionType::love }, { "laugh", UserReactionType::haha },
        { "haha", UserReactionType::haha }, { "surprised", UserReactionType::wow }, { "wow", UserReactionType::wow },
        { "angry", UserReactionType::angry }, { "care", UserReactionType::care }, { "sad", UserReactionType::sad },
        { "Like", std::nullopt }, { "", std::nullopt }, { "thumbsup", std::nullopt }, { "surprise", std::nullopt },
    };
    for (const auto& r : reactions)
        EXPECT_EQ(UserReactionTypeFromRawValue(QString::fromLatin1(r.raw)), r.type) << r.raw;
}
