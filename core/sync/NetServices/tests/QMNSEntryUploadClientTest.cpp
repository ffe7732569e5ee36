// The entry upload client: puts and reports, replies, replaced uploads, failed starts and
// preparations, and cancelling.
#include "core/sync/NetServices/Transfers/QMNSEntryUploadClient.h"
#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadFile.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/sync/NetServices/tests/QMFakeURLSession.h"
#include "core/sync/NetServices/tests/QMNSEntryUploadFakes.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"

#include "platform/testsupport/CallRecorder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace netservices_test;
using timing_test::FakeClock;

namespace entry_upload_client_test {

// One shape for the three callbacks. The error is set only for "fail" and the response only for
// "ok", so check the kind before reading either of them.
struct Report {
    QString kind; // "start", "fail", "ok"
    QString entryID;
    std::optional<QMError> error;
    std::optional<QMNSEntryUploadResponse> response;
};

// Turns the client's callbacks into a list in order of arrival, which lets a test check the order
// and also that nothing was reported. The encryptor is shared and public so that a test can switch
// on its failures after the client exists.
class Delegate : public QMNSEntryUploadClientDelegate {
public:
    void entryUploadClientDidStartRequest(
        QMNSEntryUploadClient&, const std::shared_ptr<QMNSEntryUploadRequest>& r) override
    {
        add({ "start", r->entryID(), std::nullopt, std::nullopt });
    }
    void entryUploadClientRequestDidFail(
        QMNSEntryUploadClient&, const std::shared_ptr<QMNSEntryUploadRequest>& r, const QMError& e) override
    {
        add({ "fail", r->entryID(), e, std::nullopt });
    }
    void entryUploadClientRequestDidSucceed(QMNSEntryUploadClient&, const std::shared_ptr<QMNSEntryUploadRequest>& r,
        const QMNSEntryUploadResponse& response) override
    {
        add({ "ok", r->entryID(), std::nullopt, response });
    }
    std::shared_ptr<QMNSEntryUploadEncryptor> encryptionServiceForEntryUploadClient(QMNSEntryUploadClient&) override
    {
        return encryptor;
    }
    void add(Report report) { reports.record(std::move(report)); }
    // Returns a copy, so a list fetched before a further settle() does not grow with later
    // reports.
    std::vector<Report> all() const
    {
        const QList<Report> all = reports.calls();
        return { all.begin(), all.end() };
    }
    std::shared_ptr<FakeEncryptor> encryptor = std::make_shared<FakeEncryptor>();
    testsupport::CallRecorder<Report> reports;
};

// Wires a real client to a temporary folder, a fake session and fake collaborators. The client is
// declared last, so its reference is released first, before the blocked error that its blocker
// reads and the session list that the factory was given.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::vector<std::shared_ptr<FakeURLSession>> sessions;
    std::optional<QMError> blocked;
    std::shared_ptr<QMNSEntryUploadClient> client;

    // `ownBlocker` false: the user's own opt-out and pause settings decide.
    explicit Fixture(bool ownBlocker = true)
    {
        QMNSEntryUploadClient::Options options;
        options.sessionOptions = { std::make_shared<FakeClock>(), FakeURLSession::factory(&sessions) };
        // The blocker reads `blocked` when it is called, not when it is installed, so a test can
        // set the error later. It captures this, which ties the client to this one fixture object;
        // a copied fixture would not be consulted.
        if (ownBlocker)
            options.syncBlocker = [this] { return blocked; };
        client = *QMNSEntryUploadClient::create(QMURLSessionConfiguration::defaultConfiguration(),
            dir.filePath("uploads/queue"), std::make_shared<FakeEntryUploadWebClient>(), delegate, nullptr, options);
        settle();
    }
    // Waits for the client's queues in turn. A single pass could miss work that a later queue
    // hands back to an earlier one, hence three rounds. Call it after each step that makes the
    // client work, before looking at files, tasks or reports.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            client->sessionClient()->controlQueue().sync([] {});
            client->delegateQueue()->waitUntilAllOperationsAreFinished();
            client->sessionClient()->delegateQueue()->waitUntilAllOperationsAreFinished();
        }
    }
    // Uses at(), so a client that has not created a session throws here instead of reading past
    // the end.
    FakeURLSession& session() { return *sessions.at(0); }
    QStringList files() const { return QDir(dir.filePath("uploads/queue")).entryList(QDir::Files); }
    // Returns after settling, so the preparation has finished and, unless the client is suspended
    // or the preparation failed, the task has started. The parent revision is fixed at 41. The
    // default journal "J1" is a plain one; use an identifier starting with "enc" for an encrypted
    // one.
    std::shared_ptr<QMNSEntryUploadRequest> upload(
        const QString& entryID, const QString& journalID = "J1", std::vector<QMNSUploadMoment> moments = {})
    {
        auto entry = std::make_shared<FakeUploadEntry>();
        entry->momentList = std::move(moments);
        auto revision = std::make_shared<FakeUploadRevision>();
        revision->entryValue = entry;
        auto request = QMNSEntryUploadRequest::uploadRequest(entryID, journalID, revision, 41);
        client->addRequest(request);
        settle();
        return request;
    }
};

TEST(QMNSEntryUploadClient, an_upload_puts_its_file_and_reports_the_accepted_revision)
{
    Fixture f;
    auto request = f.upload("E1");
    ASSERT_EQ(f.files().size(), 1);
    EXPECT_TRUE(f.files()[0].endsWith(".json"));
    // 32 characters of name plus the 5 of ".json".
    EXPECT_EQ(f.files()[0].size(), 37);
    EXPECT_EQ(request->proposedRevision(), nullptr); // dropped once written
    ASSERT_EQ(f.session().started().size(), 1u);
    const QMURLSessionTaskPtr task = f.session().started()[0];
    EXPECT_EQ(task->kind(), QMURLSessionTask::Kind::upload);
    EXPECT_EQ(task->originalRequest().method, "PUT");
    EXPECT_EQ(task->originalRequest().url.path(), "/api/v3/sync/entries/J1/E1");
    // The 41 is the parent revision that Fixture::upload passes.
    EXPECT_EQ(task->originalRequest().url.query(), "parent=41");
    QFile file(task->uploadFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray body = file.readAll();
    // The boundary kept in the request must be the one written to the file. The closing delimiter
    // ends the file with no line break after it.
    EXPECT_TRUE(body.startsWith("--" + request->multipartBoundary().toUtf8() + "\r\n"));
    EXPECT_TRUE(body.endsWith("--" + request->multipartBoundary().toUtf8() + "--"));
    // The upload counts until its reply has been handled; after that the count is 0 and the file
    // is gone.
    EXPECT_EQ(f.client->uploadCount(), 1);

    // The fake web client cuts this at the line feed. The head gives the revision and the outcome
    // "created"; the rest starts with a brace, so it is accepted as entry JSON and the reported
    // revision has an entry.
    f.session().respond(task, 200, "{\"revision\":8,\"outcome\":\"created\"}\n{\"id\":\"E1\"}");
    f.settle();
    const auto reports = f.delegate->all();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].kind, "start");
    EXPECT_EQ(reports[1].kind, "ok");
    EXPECT_EQ(reports[1].response->outcome, "created");
    EXPECT_NE(reports[1].response->revision->entry(), nullptr);
    EXPECT_TRUE(f.files().isEmpty());
    EXPECT_EQ(f.client->uploadCount(), 0);
}

TEST(QMNSEntryUploadClient, replies_and_their_reports)
{
    // errorCode matters only for "fail" rows and hasEntry only for "ok" rows; the other value is
    // just a filler.
    struct Case {
        const char* name;
        QString journal;
        int status;
        QByteArray body;
        QString kind;
        int errorCode;
        bool hasEntry;
    };
    // The last three rows carry the rule: once the reply holds a revision the upload has
    // succeeded, even if its blob cannot be opened. "Q7[x]" for journal enc-J opens and gives an
    // entry; "not-a-blob" and "<<" do not, so they are reported as "ok" without one. A 200 without
    // any revision, on the other hand, is a failure.
    const std::vector<Case> cases = {
        { "409 error document", "J1", 409, R"({"code":409,"message":"conflict"})", "fail", 409, false },
        { "HTML 500", "J1", 500, "<html>oops</html>", "fail", 500, false },
        { "2xx without revision", "J1", 200, "", "fail", -100, false },
        { "undecryptable blob", "enc-J", 200, "{\"revision\":8}\nnot-a-blob", "ok", 0, false },
        { "sealed blob", "enc-J", 200, "{\"revision\":8}\nQ7[x]", "ok", 0, true },
        { "undecodable JSON blob", "J1", 200, "{\"revision\":8}\n<<", "ok", 0, false },
    };
    for (const Case& c : cases) {
        Fixture f;
        f.upload("E1", c.journal);
        ASSERT_EQ(f.session().started().size(), 1u) << c.name;
        f.session().respond(f.session().started()[0], c.status, c.body);
        f.settle();
        const auto reports = f.delegate->all();
        ASSERT_EQ(reports.size(), 2u) << c.name;
        EXPECT_EQ(reports[1].kind, c.kind) << c.name;
        // Branching on the kind keeps the checks away from the optional that is empty for that
        // report.
        if (c.kind == "fail") {
            EXPECT_EQ(reports[1].error->code(), c.errorCode) << c.name;
            EXPECT_EQ(reports[1].error->domain(), QMWebErrorDomain) << c.name;
        } else {
            EXPECT_EQ(reports[1].response->revision->entry() != nullptr, c.hasEntry) << c.name;
        }
        // The file is removed whatever the reply was; a failed upload does not keep it for a later
        // attempt.
        EXPECT_TRUE(f.files().isEmpty()) << c.name;
    }
}

TEST(QMNSEntryUploadClient, a_new_upload_of_the_same_entry_replaces_the_earlier_one)
{
    Fixture f;
    f.upload("E1");
    // Remembered because the second upload must write under a new name, not overwrite the first
    // file.
    const QString firstFile = f.files().value(0);
    f.upload("E1");
    ASSERT_EQ(f.files().size(), 1);
    EXPECT_NE(f.files()[0], firstFile);
    ASSERT_EQ(f.session().started().size(), 2u);
    // The earlier task is ended without any reply from the test. Only the second one is answered
    // below.
    EXPECT_EQ(f.session().started()[0]->state(), QMURLSessionTask::State::completed);
    f.session().respond(f.session().started()[1], 200, "{\"revision\":9}");
    f.settle();
    std::vector<QString> kinds;
    for (const Report& report : f.delegate->all())
        kinds.push_back(report.kind);
    // Two starts but a single end: the replaced upload is dropped silently, so the delegate must
    // not wait for a "fail" or "ok" for each "start".
    EXPECT_EQ(kinds, (std::vector<QString> { "start", "start", "ok" }));
}

TEST(QMNSEntryUploadClient, uploads_that_cannot_start_fail_and_leave_no_file)
{
    struct Case {
        const char* name;
        bool pause;
        bool removeFile;
        QString domain;
        int code;
    };
    const std::vector<Case> cases = {
        { "sync paused", true, false, QMSyncErrorDomain, int(QMSyncError::paused) },
        { "file gone", false, true, QMCocoaErrorDomain, QMFileReadNoSuchFileError },
    };
    for (const Case& c : cases) {
        Fixture f;
        // Suspending first opens a gap between writing the file and starting the task, in which
        // the test can delete the file. Without it upload() would return with the task already
        // started.
        f.client->suspend();
        f.settle();
        if (c.pause)
            f.blocked = QMSyncErrorMake(QMSyncError::paused);
        f.upload("E1");
        if (c.removeFile)
            QFile::remove(QDir(f.dir.filePath("uploads/queue")).filePath(f.files().value(0)));
        f.client->resume();
        f.settle();
        const auto reports = f.delegate->all();
        // Two reports arrive although no session task was ever made, so a report before the
        // failure does not prove that anything was sent.
        ASSERT_EQ(reports.size(), 2u) << c.name;
        EXPECT_EQ(reports[1].kind, "fail") << c.name;
        EXPECT_EQ(reports[1].error->domain(), c.domain) << c.name;
        EXPECT_EQ(reports[1].error->code(), c.code) << c.name;
        EXPECT_TRUE(f.files().isEmpty()) << c.name;
        EXPECT_TRUE(f.session().started().empty()) << c.name;
    }
}

// Each upload fails for a reason of its own. E1 goes to an encrypted journal, where sealing the
// thumbnail fails; E2 goes to a plain one, where the encryptor's flag has no effect, but the slash
// in its moment identifier is refused.
TEST(QMNSEntryUploadClient, a_failed_preparation_is_reported_and_queues_nothing)
{
    Fixture f;
    f.delegate->encryptor->failMedia = true;
    f.upload("E1", "enc-J", { { "IMG-1", QMNSUploadMomentKind::image, true, QByteArray("pix"), {} } });
    f.upload("E2", "J1", { { "bad/id", QMNSUploadMomentKind::image, true, QByteArray("pix"), {} } });
    const auto reports = f.delegate->all();
    // One report per upload and both are "fail": a preparation that goes wrong is never announced
    // with a "start" first.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].kind, "fail");
    EXPECT_EQ(reports[0].error->domain(), "QMCryptoErrorDomain");
    EXPECT_EQ(reports[1].kind, "fail");
    EXPECT_EQ(reports[1].error->code(), QMNSEntryUploadInvalidMomentIdentifier);
    EXPECT_EQ(f.client->uploadCount(), 0);
    EXPECT_TRUE(f.files().isEmpty());
    EXPECT_TRUE(f.session().started().empty());
}

TEST(QMNSEntryUploadClient, cancelling_removes_the_file_and_reports_nothing)
{
    Fixture f;
    f.upload("E1");
    f.client->cancelRequestForEntryID("E1", "J1");
    f.settle();
    EXPECT_TRUE(f.files().isEmpty());
    EXPECT_EQ(f.client->requestForEntryID("E1", "J1"), nullptr);
    // An empty entry identifier finds nothing; it does not act as a wildcard for the journal.
    EXPECT_EQ(f.client->requestForEntryID("", "J1"), nullptr);
    // The one report left is the one from starting the upload. Cancelling adds no "fail", so the
    // caller has to do its own tidying up.
    EXPECT_EQ(f.delegate->all().size(), 1u);
}

TEST(QMNSEntryUploadClient, a_user_who_opted_out_of_sync_uploads_nothing)
{
    // Declared before the fixture so that it is destroyed after it, since the client consults the
    // settings while it runs.
    QMSharedTestStoreStack shared;
    QMSyncSettings::access([](QMSyncSettings& settings) { settings.setUserHasOptedOutOfSyncValue(true); });
    // No blocker is installed, so the decision comes from the client's default, which follows the
    // opt-out set above.
    Fixture f(false);
    f.client->suspend();
    f.settle();
    f.upload("E1");
    f.client->resume();
    f.settle();
    const auto reports = f.delegate->all();
    ASSERT_EQ(reports.size(), 2u);
    ASSERT_EQ(reports[1].kind, "fail");
    // Opting out is reported with the same error as a pause; a caller cannot tell the two apart by
    // the code.
    EXPECT_TRUE(QMSyncErrorIs(*reports[1].error, QMSyncError::paused));
    EXPECT_EQ(reports[1].error->localizedDescription(), "Sync has been paused.");
    EXPECT_TRUE(f.session().started().empty());
    EXPECT_TRUE(f.files().isEmpty());
    // Done while the shared stack still exists, so that the settings context does not carry over
    // into another test.
    QMSyncSettings::resetSharedSettingsContext();
}

// The copy is a separate object but shares the revision: the check compares pointers, so changing
// the revision through one request shows in the other.
TEST(QMNSEntryUploadClient, an_upload_request_copy_keeps_every_field)
{
    auto revision = std::make_shared<FakeUploadRevision>();
    auto request = QMNSEntryUploadRequest::uploadRequest("E1", "J1", revision, 41, { { "source", "test" } });
    request->setFileName("F.json");
    request->setMultipartBoundary("Boundary-1");
    request->setRetryCount(3);
    const auto copy = request->copy();
    ASSERT_NE(copy, request);
    // The journal comes before the entry here, the reverse of the argument order of uploadRequest.
    EXPECT_EQ(copy->absoluteIdentifier(), "entry-upload/J1/E1");
    EXPECT_EQ(copy->parentRevisionID(), 41);
    EXPECT_EQ(copy->proposedRevision(), revision);
    EXPECT_EQ(copy->userInfo().value("source").toString(), "test");
    EXPECT_EQ(copy->fileName(), "F.json");
    EXPECT_EQ(copy->multipartBoundary(), "Boundary-1");
    EXPECT_EQ(copy->retryCount(), 3u);
    // The factory returns null for an empty entry identifier, an empty journal identifier or a
    // null revision, so callers must check its result before adding it to a client.
    for (const auto& [entry, journal] : std::vector<std::pair<QString, QString>> { { "", "J1" }, { "E1", "" } })
        EXPECT_EQ(QMNSEntryUploadRequest::uploadRequest(entry, journal, revision, std::nullopt), nullptr);
    EXPECT_EQ(QMNSEntryUploadRequest::uploadRequest("E1", "J1", nullptr, std::nullopt), nullptr);
}

} // namespace entry_upload_client_test
