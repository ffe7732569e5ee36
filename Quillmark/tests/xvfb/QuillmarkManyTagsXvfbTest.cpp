// An entry with hundreds of tags, as a link, an import or the command line
// can make one, on a real X server: the journal window showing it still
// answers the keyboard, and a termination signal still ends the program
// with what was just typed in the store.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace many_tags_test {

class ManyTags : public RunningCopies, public ::testing::WithParamInterface<int> {
protected:
    void makeStore()
    {
        QProcess* made = start({}, { { QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1") } });
        ASSERT_TRUE(processEnds(*made, 60000));
        ASSERT_EQ(made->exitCode(), 0);
        ASSERT_FALSE(storePath().isEmpty());
    }

    // One entry carrying `count` tags, written as another program writes it.
    void writeTaggedEntry(int count)
    {
        auto opened = QMDataModel::prepareBaseContextWithStoreURL(QUrl::fromLocalFile(storePath()));
        ASSERT_TRUE(opened);
        const std::shared_ptr<QMDataModel> model = *opened;
        QMManagedObjectContext& context = model->mainContext();
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(QMJournal::defaultJournalInContext(context));
        entry->setMarkdownText(QStringLiteral("Heron count\nEvery bird we saw got a tag."));
        QStringList names;
        for (int i = 0; i < count; ++i)
            names.append(QStringLiteral("bird%1").arg(i, 4, 10, QLatin1Char('0')));
        entry->addTagsWithTagNames(names);
        ASSERT_TRUE(context.save().ok());
        model->tearDown();
    }

    int entryCount() const
    {
        int count = -1;
        readStore([&](QMManagedObjectContext& context) { count = int(entriesIn(context).size()); });
        return count;
    }

    QString storedText() const
    {
        QString text;
        readStore([&](QMManagedObjectContext& context) {
            for (QMEntry* entry : entriesIn(context))
                text += entry->markdownText() + QLatin1Char('\n');
        });
        return text;
    }
};

TEST_P(ManyTags, the_window_answers_keys_and_a_termination_signal_keeps_what_was_typed)
{
    QM_REQUIRE_XVFB();
    const int tagCount = GetParam();
    makeStore();
    writeTaggedEntry(tagCount);
    const int before = entryCount();
    ASSERT_GE(before, 1);

    QProcess* running = startRunningCopy();
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window with a " << tagCount << "-tag entry";
    // The timeline shows the tagged entry's row; a frozen main thread never
    // takes the key.
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+n") }));
    ASSERT_TRUE(waitUntil([&] { return entryCount() == before + 1; }, 30000))
        << "the window did not answer Ctrl+N with a " << tagCount << "-tag entry in view";
    const QString typed = QStringLiteral("Egrets on the far bank");
    ASSERT_TRUE(journalwindowtest::typeText(typed));

    ::kill(pid_t(running->processId()), SIGTERM);
    ASSERT_TRUE(processEnds(*running, 30000)) << "SIGTERM did not end the program";
    EXPECT_EQ(running->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running->exitCode(), 0);
    EXPECT_TRUE(storedText().contains(typed)) << "the typed words were lost";
}

INSTANTIATE_TEST_SUITE_P(TagCounts, ManyTags, ::testing::Values(300, 1000));

} // namespace many_tags_test
