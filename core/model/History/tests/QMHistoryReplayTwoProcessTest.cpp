// A save made by another process of another application bundle reaches this
// process's main context through remote-change replay.

#include "HistoryReplayTestSupport.h"

#include "core/model/History/QMHistoryReplay.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/objectstore/history/PersistentHistoryChangeRequest.h"
#include "platform/testsupport/SelfProcess.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdlib>

using namespace platform;
using namespace historyreplay;
using namespace std::chrono_literals;

namespace {

// Checks that a save made in a second process reaches an object this process has already loaded.
// The replay test sets up the store, the host and a registered replay, then uses runSelf to start
// the disabled writer test, handing it the store path, the note's URI and a bundle directory
// through the environment. The writer renames the note; the parent then runs its main queue until
// the object and the stored token have caught up.
const char* kStoreVariable = "QM_HISTORY_REPLAY_STORE";
const char* kNoteVariable = "QM_HISTORY_REPLAY_NOTE";
const QString kWriterBundle = QStringLiteral("com.quillmark.tests.history-writer");

// A main bundle directory whose Info.plist names `identifier`.
QString bundleDirectory(const QString& identifier)
{
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("writer-bundle"));
    QFile info(QDir(directory).filePath(QStringLiteral("Info.plist")));
    EXPECT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                              "<plist version=\"1.0\"><dict>"
                              "<key>CFBundleIdentifier</key><string>%1</string>"
                              "<key>CFBundleName</key><string>HistoryWriter</string>"
                              "</dict></plist>\n")
                   .arg(identifier)
                   .toUtf8());
    return directory;
}

// The other process: renames the note and saves once.
TEST(QMHistoryReplayWriterProcess, DISABLED_RenameNote)
{
    const char* path = std::getenv(kStoreVariable);
    const char* note = std::getenv(kNoteVariable);
    // Started without the two variables, for example when disabled tests are run by hand, the
    // writer has no store to open and skips.
    if (!path || !note)
        GTEST_SKIP();
    // Stops before the save if the bundle override did not take hold, since the parent's last
    // check relies on the transaction carrying this identifier.
    ASSERT_EQ(Bundle::main().bundleIdentifier(), kWriterBundle);
    Writer writer(QString::fromLocal8Bit(path));
    const std::optional<ManagedObjectID> id
        = writer.coordinator().managedObjectIDForURIRepresentation(QUrl(QString::fromLocal8Bit(note)));
    ASSERT_TRUE(id);
    writer.setTitle(*id, QStringLiteral("renamed by the writer process"));
}

TEST(QMHistoryReplay, another_processs_save_reaches_the_main_context)
{
    const QString path = newStorePath("replay-two-process");
    TestHost host(path, ownBundleID());
    Writer sameBundle(path);
    const ManagedObjectID id = sameBundle.insertNote(QStringLiteral("before"));
    // The note is loaded before the writer runs, so the new title can show up only if this
    // existing object is refreshed.
    ManagedObject* note = loadNote(host.mainContext(), id);
    QMHistoryTokenStore tokens(ownBundleID());
    QMHistoryReplay replay(host, tokens);
    replay.registerRemoteChangeObserver();
    ASSERT_TRUE(tokens.currentBundleToken());
    // Copied now because replay moves the stored token on. The insert above is already behind this
    // position, so the fetch at the end does not see it.
    const PersistentHistoryToken start = *tokens.currentBundleToken();

    const QUrl uri = host.coordinator().URIRepresentation(id);
    const testsupport::SelfRun run
        = testsupport::runSelf(QStringLiteral("QMHistoryReplayWriterProcess.DISABLED_RenameNote"),
            { { QString::fromLatin1(kStoreVariable), path }, { QString::fromLatin1(kNoteVariable), uri.toString() },
                { QStringLiteral("QUILLMARK_MAIN_BUNDLE"), bundleDirectory(kWriterBundle) } });
    ASSERT_TRUE(run.helperPassed()) << run.output.toStdString();

    EXPECT_TRUE(
        runMainQueueUntil([&] { return titleOf(note) == QLatin1String("renamed by the writer process"); }, 120s))
        << "the main context still shows " << titleOf(note).toStdString();
    // Awaited apart from the title, so the test does not assume that the object and the token
    // change in the same step.
    EXPECT_TRUE(runMainQueueUntil(
        [&] { return tokens.currentBundleToken() == host.coordinator().currentPersistentHistoryToken(); }, 60s));

    // The change came in under the writer's bundle identifier.
    QMResult<PersistentHistoryResult> history
        = host.coordinator().executeHistoryRequest(PersistentHistoryChangeRequest::fetchHistoryAfterToken(start));
    ASSERT_TRUE(history.ok()) << history.error().description().toStdString();
    // One save in the writer gives one transaction. A second would mean that something else, such
    // as replay itself, had also saved. The assertion also protects first() from an empty list.
    ASSERT_EQ(history->transactions.size(), 1);
    EXPECT_EQ(history->transactions.first().bundleID, kWriterBundle);
}

} // namespace
