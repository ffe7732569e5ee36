// The running program and its watched auto-import folder: an entry another
// program drops into "Data/Auto Import/Default Journal.quillmark" reaches the
// store once, and neither package keeps a file that could bring it in again.

#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Legacy/QMJournalEntryFile.h"
#include "core/services/Legacy/QMJournalPackageFile.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

using runningcopies::RunningCopies;

namespace autoimportwindowtest {

// The package the program watches, once it made it.
QString watchedPackage(const QString& home)
{
    QDirIterator groups(QDir(home).filePath(QStringLiteral("Group Containers")), QDir::Dirs | QDir::NoDotAndDotDot);
    while (groups.hasNext()) {
        const QString candidate
            = QDir(groups.next()).filePath(QStringLiteral("Data/Auto Import/Default Journal.quillmark"));
        if (QFileInfo(candidate + QStringLiteral("/entries")).isDir())
            return candidate;
    }
    return {};
}

int entriesWithText(const QList<QMEntry*>& entries, const QString& text)
{
    int count = 0;
    for (QMEntry* entry : entries)
        count += entry->markdownText().contains(text) ? 1 : 0;
    return count;
}

} // namespace autoimportwindowtest

TEST_F(RunningCopies, an_entry_dropped_into_the_watched_folder_is_imported_exactly_once)
{
    QM_REQUIRE_XVFB();
    using namespace autoimportwindowtest;
    QProcess* program = startRunningCopy();
    ASSERT_FALSE(waitForJournalWindow(program).isEmpty());
    QString package;
    ASSERT_TRUE(platform::uitest::waitUntil([&] { return !(package = watchedPackage(home)).isEmpty(); }, 30000))
        << "the program made no watched package";

    // What a script writes: an entry file of the legacy layout.
    const QMResult<std::shared_ptr<QMJournalPackageFile>> opened
        = QMJournalPackageFile::open(QUrl::fromLocalFile(package), false);
    ASSERT_TRUE(opened.ok());
    QMJournalEntryFile entry;
    const QString text = QStringLiteral("Dropped in by the evening script");
    entry.setString(text);
    ASSERT_TRUE(entry.saveToJournal(*opened).ok());

    int imported = 0;
    ASSERT_TRUE(platform::uitest::waitUntil(
        [&] {
            if (!readStore(
                    [&](QMManagedObjectContext& context) { imported = entriesWithText(entriesIn(context), text); }))
                return false;
            return imported > 0;
        },
        60000))
        << "the dropped entry never reached the store";
    EXPECT_EQ(imported, 1);
    // Nothing is left behind that a later pass could import again.
    const QString processing = QFileInfo(package).dir().filePath(QStringLiteral(".processing.quillmark"));
    EXPECT_TRUE(platform::uitest::waitUntil([&] {
        return QDir(package + QStringLiteral("/entries")).entryList(QDir::Files).isEmpty()
            && QDir(processing + QStringLiteral("/entries")).entryList(QDir::Files).isEmpty();
    }));
    EXPECT_TRUE(
        readStore([&](QMManagedObjectContext& context) { imported = entriesWithText(entriesIn(context), text); }));
    EXPECT_EQ(imported, 1);
}
