// Attachment validation: the media information reply decides the result, and a cancelled operation
// sends nothing.
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/Operations/QMSyncValidateAttachmentsOperation.h"
#include "core/sync/Sync/tests/QMSyncMediaFixture.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include "platform/dispatch/OperationQueue.h"

namespace validate_attachments_test {

using Kind = QMSyncValidateAttachmentsOperation::OperationResult::Kind;

// Answers the encrypted-file check from a table of local bytes.
class CheckingCrypto : public QMSyncEncrypting {
public:
    bool generateJournalKeysIfNeeded() override { return false; }
    QMResult<QByteArray> encryptedWebContentData(const QByteArray&, const QString&) override { return QMError(); }
    QMResult<QByteArray> decryptedWebContentData(const QByteArray&, bool) override { return QMError(); }
    QMResult<bool> validateInputData(const QByteArray& input, const QString& md5, const QByteArray& sample) override
    {
        EXPECT_EQ(md5, QStringLiteral("remote-digest"));
        EXPECT_EQ(sample, QByteArray("sample"));
        if (input == "crypto fails")
            return QMSyncErrorMake(QMSyncError::journalKeyNotDownloaded);
        return input == "sealed the same";
    }
    QMResult<QByteArray> encryptedEntryComment(const QString&, const QString&) override { return QMError(); }
    QMResult<QString> decryptedEntryCommentText(const std::optional<QByteArray>&, const QString&) override
    {
        return QMError();
    }
    QMStatus importKeysFromJournal(const QMWebJournal&) override { return QMError(); }
};

class QMSyncValidateAttachmentsOperationTest : public QMSyncMediaFixture {
protected:
    QMSyncValidateAttachmentsOperationTest()
    {
        owner = entry(QStringLiteral("J1"), QStringLiteral("E1"));
        owner->setChangeID(QStringLiteral("before"));
    }
    // A photo with a moment marked for validation (`marked`).
    QMPhoto* attachment(
        const char* id, const std::optional<QByteArray>& bytes, bool marked = true, bool withMoment = true)
    {
        QMPhoto* made = photo(owner, QString::fromLatin1(id), bytes);
        if (withMoment)
            moment(owner, QString::fromLatin1(id))->setNeedsValidationValue(marked);
        return made;
    }
    static QMWebMediaValidationInfo info(
        const char* id, std::optional<QString> md5, bool encrypted, std::optional<QByteArray> bytes = std::nullopt)
    {
        QMWebMediaValidationInfo made;
        made.momentID = QString::fromLatin1(id);
        made.remoteMD5 = std::move(md5);
        made.isEncrypted = encrypted;
        made.type = QStringLiteral("image");
        made.bytes = std::move(bytes);
        return made;
    }
    std::shared_ptr<QMSyncValidateAttachmentsOperation> operation(const QMWebSession& session = {})
    {
        return std::make_shared<QMSyncValidateAttachmentsOperation>(operationContext, session,
            QMSyncEntryIdentifier(QStringLiteral("J1"), QStringLiteral("E1")), std::make_shared<CheckingCrypto>());
    }
    bool stillMarked(const char* id)
    {
        bool marked = false;
        operationContext->performAndWait([&] {
            QMRemoteMoment* m = QMRemoteMoment::remoteMomentWithIdentifier(QString::fromLatin1(id), *operationContext);
            marked = m && m->needsValidationValue();
        });
        return marked;
    }
    QStringList attachmentIDs()
    {
        QStringList ids;
        operationContext->performAndWait([&] {
            QMEntry* e = QMEntryQueries::entryForUUID(QStringLiteral("E1"), QStringLiteral("J1"), *operationContext);
            for (QMAttachment* a : e->attachments())
                ids.append(a->identifier());
        });
        ids.sort();
        return ids;
    }

    QMEntry* owner = nullptr;
    std::shared_ptr<platform::ManagedObjectContext> operationContext = privateContext();
};

TEST_F(
    QMSyncValidateAttachmentsOperationTest, settled_moments_are_cleared_mismatches_replaced_and_unsure_ones_left_marked)
{
    QMPhoto* plainSame = attachment("PLAIN-SAME", QByteArray("plain bytes"));
    attachment("PLAIN-OTHER", QByteArray("plain bytes that differ"));
    attachment("NO-DIGEST", QByteArray("any"));
    attachment("NO-DATA", std::nullopt);
    attachment("SEALED-SAME", QByteArray("sealed the same"));
    attachment("SEALED-OTHER", QByteArray("sealed otherwise"));
    attachment("NO-SAMPLE", QByteArray("sealed without sample"));
    attachment("CRYPTO-FAILS", QByteArray("crypto fails"));
    attachment("NOT-MARKED", QByteArray("unmarked"), false);
    attachment("NOT-LISTED", QByteArray("not in the reply"));
    attachment("NO-MOMENT", QByteArray("no remote moment"), true, false);
    save();
    QMWebMediaValidationInfoByMoment infos;
    infos.insert("PLAIN-SAME", info("PLAIN-SAME", plainSame->md5().toUpper(), false));
    infos.insert("PLAIN-OTHER", info("PLAIN-OTHER", QStringLiteral("00000000000000000000000000000000"), false));
    infos.insert("NO-DIGEST", info("NO-DIGEST", std::nullopt, true));
    infos.insert("NO-DATA", info("NO-DATA", QStringLiteral("ab"), false));
    for (const char* id : { "SEALED-SAME", "SEALED-OTHER", "CRYPTO-FAILS" })
        infos.insert(id, info(id, QStringLiteral("remote-digest"), true, QByteArray("sample")));
    infos.insert("NO-SAMPLE", info("NO-SAMPLE", QStringLiteral("remote-digest"), true));
    infos.insert("NOT-MARKED", info("NOT-MARKED", QStringLiteral("00"), false));
    infos.insert("NO-MOMENT", info("NO-MOMENT", QStringLiteral("00"), false));

    auto validation = operation();
    Kind outcome = Kind::incomplete;
    operationContext->performAndWait([&] { outcome = validation->compare(infos); });
    EXPECT_EQ(outcome, Kind::madeChanges);

    const struct {
        const char* id;
        bool marked;
        bool replaced;
    } expected[] = {
        { "PLAIN-SAME", false, false },
        { "PLAIN-OTHER", false, true },
        { "NO-DIGEST", false, false },
        { "NO-DATA", false, false },
        { "SEALED-SAME", false, false },
        { "SEALED-OTHER", false, true },
        { "NO-SAMPLE", true, false },
        { "CRYPTO-FAILS", true, false },
        { "NOT-MARKED", false, false },
        { "NOT-LISTED", true, false },
    };
    const QStringList ids = attachmentIDs();
    for (const auto& e : expected) {
        EXPECT_EQ(stillMarked(e.id), e.marked) << e.id;
        EXPECT_EQ(!ids.contains(QString::fromLatin1(e.id)), e.replaced) << e.id;
    }
    EXPECT_TRUE(ids.contains(QStringLiteral("NO-MOMENT")));
    EXPECT_EQ(ids.size(), 11) << "the replaced ones have copies under new identifiers";
    operationContext->performAndWait([&] {
        EXPECT_NE(
            QMEntryQueries::entryForUUID(QStringLiteral("E1"), QStringLiteral("J1"), *operationContext)->changeID(),
            QStringLiteral("before"));
    });
}

TEST_F(QMSyncValidateAttachmentsOperationTest, the_media_information_request_decides_the_result)
{
    testsupport::QMFakeHTTPSServer server;
    const QMWebSession session { server.baseURL(), QMWebAuthToken { QStringLiteral("u"), QStringLiteral("T0K"), {} } };
    QMWebClient::clientForWebSession(session)->addCertificateAuthorities(
        { testsupport::QMFakeHTTPSServer::certificate() });
    attachment("PLAIN", QByteArray("plain bytes"));
    save();
    struct Case {
        const char* name;
        testsupport::QMFakeReply reply;
        Kind kind;
        bool remoteEntryKept;
    };
    const QList<Case> cases = {
        { "no listed moment", testsupport::QMFakeReply::json(200, "{}"), Kind::complete, true },
        { "server error", testsupport::QMFakeReply::errorDocument(500, 500, "down"), Kind::error, true },
        { "entry unknown", testsupport::QMFakeReply::errorDocument(404, 404, "no entry"), Kind::madeChanges, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.enqueue(c.reply);
        auto validation = operation(session);
        platform::OperationQueue queue;
        queue.addOperation(validation);
        queue.waitUntilAllOperationsAreFinished();
        EXPECT_EQ(validation->result().kind, c.kind);
        EXPECT_EQ(server.requests().value(0).target(), "/api/v2/sync/media/media-info/J1/E1?bytes=562");
        bool kept = false;
        operationContext->performAndWait([&] {
            kept = QMRemoteEntry::entryWithUUID(QStringLiteral("E1"), QStringLiteral("J1"), *operationContext);
        });
        EXPECT_EQ(kept, c.remoteEntryKept);
    }
}

TEST_F(QMSyncValidateAttachmentsOperationTest, a_cancelled_operation_sends_nothing_and_stays_incomplete)
{
    auto validation = operation();
    validation->cancel();
    platform::OperationQueue queue;
    queue.addOperation(validation);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(validation->result().kind, Kind::incomplete);
}

} // namespace validate_attachments_test
