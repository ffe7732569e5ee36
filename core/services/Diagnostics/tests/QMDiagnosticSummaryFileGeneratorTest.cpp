// "diagnostics.txt": section order and joining, store statistics, account
// lines, custom sections.

#include "core/services/Diagnostics/QMDiagnosticSummaryFileGenerator.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/Diagnostics/QMDiagnosticServices.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLogArgument.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Users/QMUser.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Checks the plain-text summary by comparing generated sections with expected text. Journal
// statistics are read through a data model whose store URL lies below /dev/null, where no regular
// file can exist; a test fills its main context, saves, and asks a fresh generator for the
// section. The remaining tests cover how sections are joined and how the system, journal and
// custom parts end up in one file. The local key check is a static hook, so the test that sets it
// also clears it.
std::shared_ptr<QMDataModel> inMemoryDataModel(const QString& name)
{
    auto model = std::make_shared<QMDataModel>();
    auto store = model->prepareStoreAtURL(QUrl::fromLocalFile(QStringLiteral("/dev/null/") + name));
    EXPECT_TRUE(store.ok());
    return model;
}

// A null model is allowed and is passed on as it is.
QString journalSectionFor(const std::shared_ptr<QMDataModel>& model)
{
    QMDiagnosticSummaryFileGenerator summary;
    summary.setDataModel(model);
    return summary.generateJournalSection();
}

const QString kSeparator = QStringLiteral("----------------------------\n");

} // namespace

// The heading stays in place when there is nothing to count, so the file keeps its layout without
// a store.
TEST(QMDiagnosticSummary, without_data_model_the_journal_section_is_its_heading)
{
    EXPECT_EQ(journalSectionFor(nullptr), QStringLiteral("Journal Statistics\n") + kSeparator);
}

// Counts and flags print as 0, while absent dates and the absent user ID print as "(null)". The
// account part belongs to the journal section, set off by a blank line and its own heading.
TEST(QMDiagnosticSummary, an_empty_store_has_zero_counts_no_dates_and_no_account)
{
    const QString expected = QStringLiteral("Journal Statistics\n") + kSeparator
        + QStringLiteral("Journal Count: 0\nEntry Count: 0\nEntries with Attachments Count: 0\n"
                         "Starred Count: 0\nTag Count: 0\nFirst Entry: (null)\nLast Entry: (null)\n"
                         "\nAccount\n")
        + kSeparator
        + QStringLiteral("Signed In: 0\nUser ID: (null)\nHas Local Encryption Key: 0\n"
                         "No trash journal\n");
    EXPECT_EQ(journalSectionFor(inMemoryDataModel(QStringLiteral("summary-empty"))), expected);
}

TEST(QMDiagnosticSummary, counts_the_store_and_reports_account_and_trash)
{
    std::shared_ptr<QMDataModel> model = inMemoryDataModel(QStringLiteral("summary-full"));
    QMManagedObjectContext& context = model->mainContext();
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(QStringLiteral("Daily"));
    QMJournal* trash = QMJournal::insertInManagedObjectContext(&context);
    trash->setName(QStringLiteral("TRASH-ID"));
    // The trash journal is recognised by this flag and reported by its name. It still counts as a
    // journal, which is why two are expected below.
    trash->setIsTrashJournal(true);
    trash->setLocalOnly(true);
    trash->setHidden(true);
    // Of three entries, the second is starred and the third has a photo, so starred and attachment
    // counts are both 1 but come from different entries.
    for (int i = 0; i < 3; ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        entry->setStarred(i == 1);
        if (i == 2) {
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
            photo->setEntry(entry);
        }
    }
    QMTag::insertInManagedObjectContext(&context)->setName(QStringLiteral("t"));
    QMUser::insertInManagedObjectContext(&context)->setUserID(QStringLiteral("U-42"));
    QMTestStore::save(context);

    // The test sets no dates itself, so it reads back the modified dates and sorts them. The
    // earliest and latest are what the section must show as first and last entry.
    QList<QDateTime> dates;
    QMResult<platform::FetchRequestResult> entries = context.executeFetchRequest(QMEntry::fetchRequest());
    ASSERT_TRUE(entries.ok());
    for (platform::ManagedObject* object : entries->objects)
        dates.append(static_cast<QMEntry*>(object)->modifiedDate());
    std::sort(dates.begin(), dates.end());

    // Installed after the last ASSERT and cleared right after generating, so no early return can
    // leave the hook set for other tests.
    QMDiagnosticServices::setLocalMasterKeyCheck([] { return true; });
    const QString section = journalSectionFor(model);
    QMDiagnosticServices::setLocalMasterKeyCheck({});

    const QStringList expectedLines {
        QStringLiteral("Journal Count: 2"),
        QStringLiteral("Entry Count: 3"),
        QStringLiteral("Entries with Attachments Count: 1"),
        QStringLiteral("Starred Count: 1"),
        QStringLiteral("Tag Count: 1"),
        QStringLiteral("First Entry: ") + qmDescription(dates.first()),
        QStringLiteral("Last Entry: ") + qmDescription(dates.last()),
        QStringLiteral("Signed In: 1"),
        QStringLiteral("User ID: U-42"),
        QStringLiteral("Has Local Encryption Key: 1"),
        QStringLiteral("Trash journal: TRASH-ID, Local only? : 1, Hidden? : 1"),
    };
    // Whole lines are compared, so "Entry Count: 3" would not be satisfied by "Entry Count: 30".
    // The order of lines is left to the empty-store test, which compares the full text.
    const QStringList lines = section.split(QLatin1Char('\n'));
    for (const QString& line : expectedLines)
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n--- in ---\n" << section.toStdString();
    EXPECT_FALSE(section.contains(QStringLiteral("No trash journal")));
}

// A section brings its own final newline, and one more goes in front when the target already has
// text: "A\n" and "B\n" give "A\n\nB\n". An empty target gets no leading blank line, and an empty
// section adds nothing, not even a separator.
TEST(QMDiagnosticSummary, sections_are_joined_by_one_blank_line)
{
    struct Case {
        QString section;
        QString before;
        QString after;
    };
    const QList<Case> cases {
        { QStringLiteral("A\n"), QString(), QStringLiteral("A\n") },
        { QStringLiteral("B\n"), QStringLiteral("A\n"), QStringLiteral("A\n\nB\n") },
        { QString(), QStringLiteral("A\n"), QStringLiteral("A\n") },
    };
    for (const Case& c : cases) {
        QString target = c.before;
        QMDiagnosticSummaryFileGenerator::appendSection(c.section, target);
        EXPECT_EQ(target, c.after);
    }
}

TEST(QMDiagnosticSummary, file_is_system_journal_and_custom_sections)
{
    QMDiagnosticSummaryFileGenerator summary;
    const QString system = summary.generateSystemSection();
    EXPECT_TRUE(system.startsWith(QStringLiteral("System\n") + kSeparator));
    // The leading newline ties each label to the start of a line, so text inside another value
    // can't match.
    for (const char* prefix : { "App: ", "OS: ", "Device: ", "Device ID: ", "Locale: ", "Time Zone: ", "Disk: " })
        EXPECT_TRUE(system.contains(QLatin1Char('\n') + QLatin1String(prefix))) << prefix;
    EXPECT_TRUE(system.contains(QStringLiteral(" free)\n")));

    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("summary"));
    const QUrl url = QUrl::fromLocalFile(QDir(directory).filePath(QStringLiteral("diagnostics.txt")));
    // No data model or custom sections are set yet, so the file must be the system section, a
    // blank line and the bare journal heading.
    ASSERT_TRUE(summary.generateFileAtURL(url).ok());
    QFile file(url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The free disk space moves while other processes write, so the two
    // generations of the system section are compared without that line.
    const auto withoutDiskLine
        = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\nDisk: [^\n]*"))); };
    // The pattern removes the newline before "Disk: " and stops at the next one, so the lines
    // around it stay separate.
    EXPECT_EQ(withoutDiskLine(QString::fromUtf8(file.readAll())),
        withoutDiskLine(system + QStringLiteral("\nJournal Statistics\n") + kSeparator));

    // The "%2" must come out untouched; it would be at risk if the contents passed through
    // QString::arg as part of a pattern. Neither text ends in a newline, so the generator has to
    // add it.
    summary.setCustomSections({ { QStringLiteral("Prefs"), QStringLiteral("a = 1; %2") },
        { QStringLiteral("Shared"), QStringLiteral("b = 2") } });
    EXPECT_EQ(summary.generateCustomSection(),
        QStringLiteral("Prefs\n") + kSeparator + QStringLiteral("a = 1; %2\n\nShared\n") + kSeparator
            + QStringLiteral("b = 2\n"));
    // Comparing just the end avoids the system section, whose disk line may change between calls.
    // It also pins custom sections as the last part, in the order given.
    EXPECT_TRUE(summary.summaryText().endsWith(QStringLiteral("Statistics\n") + kSeparator + QStringLiteral("\nPrefs\n")
        + kSeparator + QStringLiteral("a = 1; %2\n\nShared\n") + kSeparator + QStringLiteral("b = 2\n")));
}
