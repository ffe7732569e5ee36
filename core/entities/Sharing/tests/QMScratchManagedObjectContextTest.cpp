// A scratch context reads the store but never writes to it.

#include "core/entities/Sharing/QMScratchManagedObjectContext.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

namespace {

// Checks that a scratch context can fetch and change stored comments while its save only logs a
// refusal. The scratch context shares the store's coordinator, a recording logger collects the
// messages, and a separate private context counts what is really stored. The text must equal the
// logged message exactly, or no refusal is counted.
const QString kRefusal = QStringLiteral("DO NOT call save on a QMScratchManagedObjectContext. This will do nothing.");

class ScratchContext : public ::testing::Test {
protected:
    void SetUp() override
    {
        logger = std::make_shared<testsupport::RecordingLogger>();
        platform::Log::addLogger(logger);
        scratch.setPersistentStoreCoordinator(&store.coordinator());
    }
    // Log keeps its loggers beyond a single test, so the one added in SetUp is taken out again.
    void TearDown() override { platform::Log::removeLogger(logger); }

    int refusals() const
    {
        // Flushes first, so that messages still on their way to the logger are counted too.
        platform::Log::flush();
        int count = 0;
        for (const platform::LogMessage& message : logger->messages())
            count += message.message == kRefusal ? 1 : 0;
        return count;
    }

    qint64 storedComments()
    {
        // A fresh context has no pending changes of its own, so it counts only saved rows. The -1
        // would show that the block never ran.
        auto reader = store.newPrivateContext();
        qint64 count = -1;
        reader->performAndWait([&] { count = *reader->countForFetchRequest(QMEntryComment::fetchRequest()); });
        return count;
    }

    QMTestStore store;
    QMScratchManagedObjectContext scratch { platform::ManagedObjectContextConcurrencyType::MainQueue };
    std::shared_ptr<testsupport::RecordingLogger> logger;
};

TEST_F(ScratchContext, saving_reports_success_logs_and_writes_nothing)
{
    QMEntryComment* stored = QMEntryComment::insertInManagedObjectContext(&store.mainContext());
    stored->setJournalID(QStringLiteral("J1"));
    stored->setUuid(QStringLiteral("C1"));
    stored->setRichTextJSON(QStringLiteral("stored"));
    QMTestStore::save(store.mainContext());

    QMEntryComment* overlay = QMEntryComment::fetchComment(QStringLiteral("J1"), QStringLiteral("C1"), scratch);
    ASSERT_NE(overlay, nullptr);
    overlay->setRichTextJSON(QStringLiteral("from the server"));
    // Adds an unsaved insert to the unsaved edit above, so that both kinds of change are tested.
    QMEntryComment::insertInManagedObjectContext(&scratch)->setUuid(QStringLiteral("C2"));

    // The result is true although nothing is written, so a caller cannot learn of the refusal from
    // it.
    EXPECT_TRUE(scratch.save());
    EXPECT_EQ(refusals(), 1);
    saveIfPossible(scratch);
    EXPECT_EQ(refusals(), 2);

    EXPECT_EQ(storedComments(), 1);
    // Drops the values the main context has loaded, so that the next read comes from the store and
    // would show a text the scratch context had written.
    store.mainContext().refreshObject(stored, false);
    EXPECT_EQ(stored->richTextJSON(), QStringLiteral("stored"));
    EXPECT_EQ(overlay->richTextJSON(), QStringLiteral("from the server"));
}

} // namespace
