// The server's comments of an entry laid over the stored ones in a scratch
// context, against the local HTTPS server.

#include "core/sync/Encryption/EntryCommentVeneerProvider.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <nlohmann/json.hpp>

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;

namespace veneer_test {

const QString kError = QStringLiteral("[EntryCommentVeneerProvider] Error upserting comment: ");

class EntryCommentVeneer : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Log::addLogger(logger);
        const CryptoKeyID key = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("J1")));
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setSyncJournalID(QStringLiteral("J1"));
        journal->setWantsEncryption(true);
        journal->setActiveKeyFingerprint(key.keyFingerprint);
        QMTestStore::save(store.mainContext());
    }
    void TearDown() override { platform::Log::removeLogger(logger); }

    // The server's comment `uuid` sealed for J1; no content when `text` is null.
    nlohmann::json serverComment(const QString& uuid, const QString& text)
    {
        nlohmann::json comment { { "id", uuid.toStdString() }, { "journal_id", "J1" }, { "entry_id", "E1" },
            { "author_id", "u1" } };
        if (!text.isNull())
            comment["content"]
                = crypto->encryptedEntryComment(text, QStringLiteral("J1")).value().toBase64().toStdString();
        return comment;
    }
    void reply(const std::vector<nlohmann::json>& comments)
    {
        server.enqueue(
            QMFakeReply::json(200, QByteArray::fromStdString(nlohmann::json { { "comments", comments } }.dump())));
    }

    QMEntryComment* overlay(const QString& uuid)
    {
        return QMEntryComment::fetchComment(QStringLiteral("J1"), uuid, provider.scratchContext());
    }
    int errorLogs() const
    {
        platform::Log::flush();
        int count = 0;
        for (const platform::LogMessage& message : logger->messages())
            count += message.message.startsWith(kError) ? 1 : 0;
        return count;
    }

    QMFakeHTTPSServer server;
    QMTestStore store;
    std::shared_ptr<crypto_test::MemoryKeyStore> keys = std::make_shared<crypto_test::MemoryKeyStore>();
    std::shared_ptr<QMSyncCryptoService> crypto = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
    EntryCommentVeneerProvider provider { store.coordinator(),
        QMWebSession { server.baseURL(), QMWebAuthToken { QStringLiteral("u1"), QStringLiteral("T0K"), {} } }, crypto,
        [](const QMWebSession& session) {
            auto client = std::make_shared<QMWebClient>(session);
            client->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
            return client;
        } };
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
};

TEST_F(EntryCommentVeneer, comments_that_do_not_decrypt_are_skipped_and_the_others_shown)
{
    reply({ serverComment(QStringLiteral("C1"), QStringLiteral("first")),
        serverComment(QStringLiteral("C2"), QString()), serverComment(QStringLiteral("C3"), QStringLiteral("third")) });
    provider.fetchCommentsFromServer(QStringLiteral("E1"), QStringLiteral("J1"));

    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().first().target(), "/api/journals/J1/entries/E1/comments/");
    ASSERT_NE(overlay(QStringLiteral("C1")), nullptr);
    EXPECT_EQ(overlay(QStringLiteral("C1"))->richTextJSON(), QStringLiteral("first"));
    EXPECT_EQ(overlay(QStringLiteral("C2")), nullptr);
    ASSERT_NE(overlay(QStringLiteral("C3")), nullptr);
    EXPECT_EQ(overlay(QStringLiteral("C3"))->richTextJSON(), QStringLiteral("third"));
    EXPECT_EQ(errorLogs(), 1);

    auto reader = store.newPrivateContext();
    reader->performAndWait(
        [&] { EXPECT_EQ(*reader->countForFetchRequest(QMEntryComment::fetchRequest()), 0) << "nothing is stored"; });
}

TEST_F(EntryCommentVeneer, no_comments_or_a_failed_request_change_nothing_and_log_nothing)
{
    reply({});
    server.enqueue(QMFakeReply::errorDocument(401, 2, "expired"));
    server.enqueue(QMFakeReply::json(200, "{}"));
    for (int call = 0; call < 3; ++call)
        provider.fetchCommentsFromServer(QStringLiteral("E1"), QStringLiteral("J1"));
    EXPECT_EQ(server.requestCount(), 3);
    EXPECT_TRUE(provider.scratchContext().registeredObjects().isEmpty());
    EXPECT_FALSE(provider.scratchContext().hasChanges());
    // The web client reports the refused request itself; the veneer adds
    // nothing.
    platform::Log::flush();
    for (const platform::LogMessage& message : logger->messages())
        EXPECT_FALSE(message.message.contains(QStringLiteral("EntryCommentVeneerProvider")))
            << message.message.toStdString();
}

TEST_F(EntryCommentVeneer, a_stored_comment_shows_the_servers_values_only_in_the_veneer)
{
    QMEntryComment* stored = QMEntryComment::insertInManagedObjectContext(&store.mainContext());
    stored->setJournalID(QStringLiteral("J1"));
    stored->setUuid(QStringLiteral("C1"));
    stored->setRichTextJSON(QStringLiteral("stored"));
    QMTestStore::save(store.mainContext());

    reply({ serverComment(QStringLiteral("C1"), QStringLiteral("from the server")) });
    provider.fetchCommentsFromServer(QStringLiteral("E1"), QStringLiteral("J1"));
    QMEntryComment* shown = overlay(QStringLiteral("C1"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->richTextJSON(), QStringLiteral("from the server"));
    EXPECT_FALSE(shown->isInserted()) << "the stored comment was found, not a second one made";

    EXPECT_TRUE(provider.scratchContext().save().ok());
    auto reader = store.newPrivateContext();
    reader->performAndWait([&] {
        QMEntryComment* kept = QMEntryComment::fetchComment(QStringLiteral("J1"), QStringLiteral("C1"), *reader);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->richTextJSON(), QStringLiteral("stored"));
        EXPECT_EQ(kept->authorID(), QString());
    });
}

TEST_F(EntryCommentVeneer, what_other_contexts_save_reaches_the_veneer)
{
    QMEntryComment* stored = QMEntryComment::insertInManagedObjectContext(&store.mainContext());
    stored->setJournalID(QStringLiteral("J1"));
    stored->setUuid(QStringLiteral("C9"));
    stored->setAuthorID(QStringLiteral("u1"));
    QMTestStore::save(store.mainContext());
    QMEntryComment* shown = overlay(QStringLiteral("C9"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->authorID(), QStringLiteral("u1"));

    stored->setAuthorID(QStringLiteral("u2"));
    QMTestStore::save(store.mainContext());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->authorID(), QStringLiteral("u2"));
}

} // namespace veneer_test
