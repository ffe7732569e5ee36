// A comment arriving through the unified feed: decrypted and stored, kept
// for later while its journal key is missing, dropped when it can never be
// applied.

#include "core/sync/Sync/Sharing/QMEntryCommentFeedHandler.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMEntryCommentReaction.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace comment_feed_test {

// Runs hand-built feed items through the comment and reaction handlers and checks what ends up in
// the store. The fixture sets up three journals: one that wants encryption and has its key, one
// that wants encryption but has no active key, and one without encryption. item() builds the JSON
// payload, sealed() encrypts content with the fixture's crypto service, and upsert() runs the
// handler inside performAndWait on the main context. Handlers and assertions share that context,
// so effects can be checked straight after a call.
class EntryCommentFeed : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key comes before the journal because the journal refers to it by fingerprint. With
        // both in place, content for KEYED can be sealed and opened here.
        const CryptoKeyID key = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("KEYED")));
        addJournal(QStringLiteral("KEYED"), true, key.keyFingerprint);
        // This journal wants encryption but has a null active fingerprint, and no key for it goes
        // into the key store. It plays the journal whose content arrives before its key.
        addJournal(QStringLiteral("WAITING"), true, QString());
        QMJournal* plain = addJournal(QStringLiteral("PLAIN"), false, QString());
        entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setUuid(QStringLiteral("E1"));
        // journals.first() is KEYED because addJournal() appends in call order. A journal added
        // ahead of it would silently move this entry.
        entry->setJournal(journals.first());
        QMEntry* plainEntry = QMEntry::insertInManagedObjectContext(&context);
        // The same entry ID as in KEYED, on purpose: a lookup by entry ID alone could return this
        // entry, so the checks on comment->entry() also prove that the journal is taken into
        // account.
        plainEntry->setUuid(QStringLiteral("E1"));
        plainEntry->setJournal(plain);
        QMTestStore::save(context);
    }

    // Inserts the journal without saving; SetUp() saves once at its end. A null activeKey means
    // that the journal has no active key yet.
    QMJournal* addJournal(const QString& syncID, bool wantsEncryption, const QString& activeKey)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setSyncJournalID(syncID);
        journal->setWantsEncryption(wantsEncryption);
        journal->setActiveKeyFingerprint(activeKey);
        journals.append(journal);
        return journal;
    }

    // A feed item whose payload is the comment record with `content`.
    static QMWebUnifiedEntity item(
        const QString& journalID, const std::optional<QByteArray>& content, const QString& uuid = QStringLiteral("C1"))
    {
        // entry_id is fixed to E1, which exists in both KEYED and PLAIN, so the journal ID decides
        // which entry is meant.
        nlohmann::json data { { "id", uuid.toStdString() }, { "journal_id", journalID.toStdString() },
            { "entry_id", "E1" }, { "author_id", "u1" }, { "created_at", "2024-03-05T07:08:09Z" } };
        // Sealed content is raw bytes, which a JSON string cannot hold, hence the base64. With
        // std::nullopt the key is left out altogether, which is a different case from empty
        // content.
        if (content)
            data["content"] = content->toBase64().toStdString();
        QMWebUnifiedEntity entity { QStringLiteral("comment"), QStringLiteral("create"), uuid, journalID,
            QStringLiteral("E1"), std::nullopt };
        entity.payload = JSONValue::fromData(QByteArray::fromStdString(data.dump())).value();
        return entity;
    }

    // value() presumes that sealing succeeds, so journalID has to name a journal whose key is in
    // the key store, such as KEYED.
    QByteArray sealed(const QString& text, const QString& journalID)
    {
        return service->encryptedEntryComment(text, journalID).value();
    }

    // The block hands its result out through a captured local. That works because performAndWait
    // returns after the block has run, so status is set and still in scope.
    QMStatus upsert(const QMWebUnifiedEntity& entity)
    {
        QMStatus status;
        context.performAndWait([&] { status = EntryCommentFeedHandler(entity, service, context).upsert(); });
        return status;
    }

    // The order of these members matters: context and service are initialised from store, and
    // service also from keys. Destruction runs in reverse, so the service goes before the store it
    // was built on.
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();
    std::shared_ptr<crypto_test::MemoryKeyStore> keys = std::make_shared<crypto_test::MemoryKeyStore>();
    std::shared_ptr<QMSyncCryptoService> service = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
    // Plain pointers to rows owned by the context; the fixture does not delete them.
    QList<QMJournal*> journals;
    QMEntry* entry = nullptr;
};

TEST_F(EntryCommentFeed, a_sealed_comment_is_stored_decrypted_and_attached_to_its_entry)
{
    // The non-ASCII letters show that the text survives encoding, sealing, base64 and decoding
    // unchanged.
    const QString text = QStringLiteral(R"({"ops":["grüße"]})");
    ASSERT_TRUE(upsert(item(QStringLiteral("KEYED"), sealed(text, QStringLiteral("KEYED")))).ok());
    QMEntryComment* comment = QMEntryComment::fetchComment(QStringLiteral("KEYED"), QStringLiteral("C1"), context);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->richTextJSON(), text);
    EXPECT_EQ(comment->authorID(), QStringLiteral("u1"));
    EXPECT_EQ(comment->entry(), entry) << "the entry of the comment's own journal";

    // The same comment again updates the one stored, and keeps its entry.
    ASSERT_TRUE(upsert(item(QStringLiteral("KEYED"), sealed(QStringLiteral("edited"), QStringLiteral("KEYED")))).ok());
    // A count of 1 shows that the second item, again C1, found the stored row. The pointer fetched
    // before the second upsert reads "edited", so that row was changed in place.
    EXPECT_EQ(*context.countForFetchRequest(QMEntryComment::fetchRequest()), 1);
    EXPECT_EQ(comment->richTextJSON(), QStringLiteral("edited"));
    EXPECT_EQ(comment->entry(), entry);
}

TEST_F(EntryCommentFeed, what_cannot_be_applied_now_waits_and_what_never_can_is_dropped)
{
    // Sealed under a key this device does not hold.
    const std::shared_ptr<CryptoKeyPair> foreign = crypto_test::newPair();
    // This key pair is not added to the fixture's key store, so the bytes are properly sealed but
    // nothing here can open them.
    const QByteArray foreignSealed = QMSyncCryptoService::encrypt("hidden", *foreign, true).value();
    const QByteArray plainText = R"({"ops":["in the clear"]})";

    // In each row, waits means that the missing-key error came back, stored that the comment can
    // be fetched afterwards, and a null logLine that the log is not checked.
    const struct {
        const char* name;
        QMWebUnifiedEntity entity;
        bool waits; // missingJournalEncryptionKey
        bool stored;
        const char* logLine; // sync log, prefix
    } cases[] = {
        { "key not downloaded", item(QStringLiteral("WAITING"), foreignSealed), true, false, nullptr },
        { "plain content for an encrypted journal", item(QStringLiteral("KEYED"), plainText), false, false,
            "ENTRY COMMENT FEED - Error upserting EntryComment: " },
        { "plain content for a journal waiting for its key", item(QStringLiteral("WAITING"), plainText), false, false,
            "ENTRY COMMENT FEED - Error upserting EntryComment: " },
        { "no content", item(QStringLiteral("KEYED"), std::nullopt), false, false,
            "ENTRY COMMENT FEED - Error upserting EntryComment: " },
        { "plain content for a plain journal", item(QStringLiteral("PLAIN"), plainText), false, true, nullptr },
    };
    // The rows share one store and the comment ID C1. This works because the lookup also goes by
    // journal, and no row that expects nothing stored follows one that stores into the same
    // journal.
    for (const auto& c : cases) {
        // A new capture for each row, so that the count of 1 below covers this row's messages
        // alone.
        QMSyncLogCapture log;
        const QMStatus status = upsert(c.entity);
        // ok() is tested first because error() has a meaning only on a failed status. A row that
        // does not wait passes with success or with a different error.
        EXPECT_EQ(!status.ok() && SyncFeedErrorIs(status.error(), SyncFeedError::missingJournalEncryptionKey), c.waits)
            << c.name;
        EXPECT_EQ(QMEntryComment::fetchComment(*c.entity.journalID, QStringLiteral("C1"), context) != nullptr, c.stored)
            << c.name;
        if (c.logLine) {
            EXPECT_EQ(log.messages().filter(QLatin1String(c.logLine)).size(), 1)
                << c.name << ": " << log.messages().join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(EntryCommentFeed, a_payload_that_is_no_comment_is_logged_twice_and_dropped)
{
    // item() supplies a valid envelope; its payload is then replaced by an object with nothing but
    // an ID, so decoding fails for lack of the other fields.
    QMWebUnifiedEntity entity = item(QStringLiteral("KEYED"), std::nullopt);
    entity.payload = JSONValue::object({ { QStringLiteral("id"), JSONValue::string(QStringLiteral("C1")) } });
    QMSyncLogCapture log;
    // The status is ok although nothing was stored: an item that cannot be decoded counts as dealt
    // with, unlike one that waits for a key.
    EXPECT_TRUE(upsert(entity).ok());
    EXPECT_EQ(log.messages().filter(QStringLiteral("UnifiedEntity Decoding Error: ")).size(), 1);
    EXPECT_TRUE(log.logged(QStringLiteral("ENTRY COMMENT FEED - Error decoding EntryComment")));
    EXPECT_EQ(*context.countForFetchRequest(QMEntryComment::fetchRequest()), 0);
}

// A reaction item of the feed on comment C1 of KEYED.
QMWebUnifiedEntity reactionItem(const char* event, const QString& externalID, const nlohmann::json& data,
    const std::optional<QString>& journalID = QStringLiteral("KEYED"))
{
    // externalID is the envelope's ID and separate from an "id" inside data. Deletes below pass an
    // empty object, so the envelope's ID is all they carry.
    QMWebUnifiedEntity entity { QStringLiteral("reaction"), QString::fromLatin1(event), externalID, journalID,
        QStringLiteral("E1"), std::nullopt };
    entity.payload = JSONValue::fromData(QByteArray::fromStdString(data.dump())).value();
    return entity;
}

TEST_F(EntryCommentFeed, a_reaction_item_sets_the_one_reaction_of_its_user_and_a_delete_removes_it)
{
    // The journal ID and uuid set here match what the reaction items name: journal KEYED in the
    // envelope and comment C1 in the data.
    QMEntryComment* comment = QMEntryComment::insertInManagedObjectContext(&context);
    comment->setJournalID(QStringLiteral("KEYED"));
    comment->setUuid(QStringLiteral("C1"));
    QMTestStore::save(context);
    // Renders each reaction as user:name:ID, for example u2:like:X1, so one comparison covers all
    // three values and the number of reactions.
    auto reactions = [&] {
        QStringList found;
        for (QMEntryCommentReaction* reaction : comment->reactions())
            found << reaction->userID() + QLatin1Char(':') + reaction->reactionName() + QLatin1Char(':')
                    + reaction->reactionID();
        return found;
    };
    struct Step {
        const char* name;
        QMWebUnifiedEntity item;
        QStringList reactions;
    };
    // The steps build on each other, so their order matters. Step one has no ID in its data and
    // takes X1 from the envelope; step two brings R2, which wins over its envelope's X2. The last
    // delete must therefore name R2 to hit the stored reaction.
    const Step steps[] = {
        { "a new reaction without its own id takes the item's",
            reactionItem("create", "X1", { { "comment_id", "C1" }, { "user_id", "u2" }, { "reaction", "like" } }),
            { "u2:like:X1" } },
        { "the same user again replaces it",
            reactionItem("update", "X2",
                { { "id", "R2" }, { "comment_id", "C1" }, { "user_id", "u2" }, { "reaction", "love" } }),
            { "u2:love:R2" } },
        { "no journal: nothing",
            reactionItem(
                "create", "X3", { { "comment_id", "C1" }, { "user_id", "u3" }, { "reaction", "sad" } }, std::nullopt),
            { "u2:love:R2" } },
        { "an unknown comment: nothing",
            reactionItem("create", "X4", { { "comment_id", "C9" }, { "user_id", "u3" }, { "reaction", "sad" } }),
            { "u2:love:R2" } },
        { "no user: not a reaction", reactionItem("create", "X5", { { "comment_id", "C1" }, { "reaction", "sad" } }),
            { "u2:love:R2" } },
        { "a delete of an unknown ID: nothing", reactionItem("delete", "R9", nlohmann::json::object()),
            { "u2:love:R2" } },
        { "a delete of its ID removes it", reactionItem("delete", "R2", nlohmann::json::object()), {} },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        context.performAndWait([&] {
            EntryReactionFeedHandler handler(step.item, service, context);
            if (step.item.rawEvent == QStringLiteral("delete"))
                handler.remove();
            else
                EXPECT_TRUE(handler.upsert().ok()) << "a reaction never waits for a key";
        });
        // Compared after each step, so a step that should do nothing is shown to leave the earlier
        // reaction alone.
        EXPECT_EQ(reactions(), step.reactions);
    }
}

} // namespace comment_feed_test
