// The import format chooser (the panel follows the chosen format) and the
// preview sheet: matching a file to an importer, stepping through the
// entries, re-parsing with a format, importing, and a cancel that the
// importer sees before its store save.

#include "Quillmark/Migration/tests/ImportTestFixture.h"

#include "Quillmark/Errors/QMMPresentError.h"
#include "Quillmark/Import/ImportAccessoryViewController.h"
#include "Quillmark/Import/ImportSheetController.h"

#include "core/services/Import/QMEntryMetadataFormatter.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/services/Import/JournalImporter.h"
#include "core/services/Import/Quillmark1xImporter.h"
#include "core/services/Import/TXTJournalImporter.h"

#include "platform/objectstore/store/SaveNotification.h"
#include "platform/ui/Alert.h"
#include "platform/ui/testing/WindowTexts.h"

#include "core/foundation/Localization/QMTranslation.h"

#include <QTranslator>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace importuitest;

namespace {

// Drives the format chooser and the preview sheet through their real widgets. The fixture's
// begin() opens a sheet on a file, keeps each end code in `ended` and lets a delegate count the
// outcomes; the tests then click the sheet's own buttons and read its labels. An import finishes
// only while events run, so those tests wait for `ended` to fill before they look at the store.
// The three records here differ on purpose: one starred, one plain, one with a topic, so a step
// that shows the wrong record is noticed.
const QByteArray threeRecords = "Date: 2023-04-05 14:30\nStarred\n\nFirst\n\n"
                                "Date: 2023-04-06 08:00\n\nSecond\n\n"
                                "Date: 2023-04-07 21:15\nTopic: Trip\n\nThird";

// Counts the calls instead of setting flags, so that a second report of the same import shows as
// 2, and a quiet end as 0 for both.
class RecordingSheetDelegate : public ImportSheetControllerDelegate {
public:
    void importSheetControllerDidFinish(ImportSheetController&) override { ++finished; }
    void importSheetControllerDidFailWithError(ImportSheetController&, const QMError& error) override
    {
        ++failed;
        lastError = error;
    }
    int finished = 0;
    int failed = 0;
    // Empty until a failure is reported; a later failure replaces the earlier one.
    std::optional<QMError> lastError;
};

// Holds one sheet with its delegate. A test calls begin() first, since `sheet` is null until then.
class ImportSheet : public ImportFixture {
protected:
    // A sheet begun on `path`, or null.
    ImportSheetController* begin(const QString& path, std::optional<QMError>* error = nullptr)
    {
        // Stored in the member before the attempt to begin, so that a test whose begin() returned
        // null can still ask the sheet whether it is open.
        sheet = new ImportSheetController(window.get());
        // The delegate and the end signal are in place before the sheet begins, so nothing it
        // reports from then on is missed.
        sheet->setDelegate(&delegate);
        connect(sheet, &platform::Sheet::sheetDidEnd, [this](platform::ModalResponse code) { ended.append(code); });
        if (!sheet->beginImportSheetForURL(
                QUrl::fromLocalFile(path), TXTJournalImporter::defaultTitle(), window.get(), error))
            return nullptr;
        settle();
        return sheet;
    }
    // The sheet is sender and context object at once, so the connection goes away with the sheet.
    // The signal is typed as a member of the base class platform::Sheet, where sheetDidEnd is
    // declared.
    static void connect(ImportSheetController* sheet, void (platform::Sheet::*signal)(platform::ModalResponse),
        std::function<void(platform::ModalResponse)> slot)
    {
        QObject::connect(sheet, signal, sheet, std::move(slot));
    }

    ImportSheetController* sheet = nullptr;
    RecordingSheetDelegate delegate;
    // One code per end, in order. Comparing the whole list therefore also checks that the sheet
    // ended exactly once.
    QList<platform::ModalResponse> ended;
};

// Runs the chooser with each importable format, with no format, and with a value that belongs to
// neither; the last two must both fall back to text.
TEST(ImportAccessory, the_default_format_comes_first_and_sets_the_panels_files)
{
    const struct {
        const char* name;
        // Empty stands for a caller without a preference.
        std::optional<JournalImporterClass> given;
        QString firstTitle;
        QString filter;
        // A legacy journal is a folder on disk, so the panel has to pick directories for it, while
        // text needs a single existing file.
        QFileDialog::FileMode mode;
    } cases[] = {
        { "text", JournalImporterClass::txt, TXTJournalImporter::defaultTitle(), "*.txt", QFileDialog::ExistingFile },
        { "legacy", JournalImporterClass::quillmark1x, Quillmark1xImporter::defaultTitle(), "*.quillmark",
            QFileDialog::Directory },
        { "none", std::nullopt, TXTJournalImporter::defaultTitle(), "*.txt", QFileDialog::ExistingFile },
        { "not_importable", JournalImporterClass(7), TXTJournalImporter::defaultTitle(), "*.txt",
            QFileDialog::ExistingFile },
    };
    for (const auto& c : cases) {
        QFileDialog panel;
        // Only Qt's own dialog is made of widgets the chooser can be put into; a native panel
        // would leave no place for it.
        panel.setOption(QFileDialog::DontUseNativeDialog);
        ImportAccessoryViewController accessory(&panel, c.given);
        // Fatal on a wrong size, because first() on an empty list is not allowed. The same holds
        // for the name filters below, and for the importer before its title is read.
        ASSERT_EQ(accessory.availableFileFormats().size(), 2) << c.name;
        EXPECT_EQ(accessory.availableFileFormats().first(), c.firstTitle) << c.name;
        EXPECT_EQ(accessory.fileFormatButton()->currentText(), c.firstTitle) << c.name;
        ASSERT_TRUE(accessory.selectedImporter()) << c.name;
        EXPECT_EQ(accessory.selectedImporter()->title(), c.firstTitle) << c.name;
        ASSERT_EQ(panel.nameFilters().size(), 1) << c.name;
        // Compares only the end, such as "(*.txt)"; the title in front of it is left to the next
        // test, which compares the whole filter.
        EXPECT_TRUE(panel.nameFilters().first().endsWith(QStringLiteral("(%1)").arg(c.filter))) << c.name;
        EXPECT_EQ(panel.fileMode(), c.mode) << c.name;
        EXPECT_TRUE(accessory.view()->isAncestorOf(accessory.fileFormatButton()));
        EXPECT_TRUE(panel.isAncestorOf(accessory.view())) << "the chooser sits in the panel";
    }
}

// Starts on the legacy format and switches to text, so that importer, name filter and file mode
// all have to change.
TEST(ImportAccessory, switching_the_pop_up_switches_the_importer_and_the_allowed_files)
{
    QFileDialog panel;
    panel.setOption(QFileDialog::DontUseNativeDialog);
    ImportAccessoryViewController accessory(&panel, JournalImporterClass::quillmark1x);
    // The importer is held by its base type, so the cast is what tells which format was really
    // made.
    EXPECT_TRUE(dynamic_cast<Quillmark1xImporter*>(accessory.selectedImporter().get()));
    QComboBox* popUp = accessory.fileFormatButton();
    popUp->setCurrentText(TXTJournalImporter::defaultTitle());
    // Choosing an item from code does not emit QComboBox::activated, the signal of a user's
    // choice, so the handler is called directly.
    accessory.fileFormatChanged();
    EXPECT_TRUE(dynamic_cast<TXTJournalImporter*>(accessory.selectedImporter().get()));
    EXPECT_EQ(panel.nameFilters(), QStringList { TXTJournalImporter::defaultTitle() + QStringLiteral(" (*.txt)") });
    EXPECT_EQ(panel.fileMode(), QFileDialog::ExistingFile);
    // Each choice makes a new importer: nothing of an earlier parse is kept.
    const JournalImporter* before = accessory.selectedImporter().get();
    accessory.fileFormatChanged();
    EXPECT_NE(accessory.selectedImporter().get(), before);
    // A title that is neither format's gives null instead of the text fallback used for the
    // default format.
    EXPECT_EQ(accessory.importerWithTitle(QStringLiteral("Other")), nullptr);
    // The map leads from the shown title to the importer class, the way back from the pop-up's
    // text.
    EXPECT_EQ(ImportAccessoryViewController::titleToExportClass().value(Quillmark1xImporter::defaultTitle()),
        JournalImporterClass::quillmark1x);
}

// Walks the whole file forwards and back, checking every label at each stop and both ends of the
// range.
TEST_F(ImportSheet, three_records_open_on_the_first_and_step_to_the_last)
{
    ASSERT_TRUE(begin(writeFile(QStringLiteral("three.txt"), threeRecords)));
    EXPECT_TRUE(sheet->isSheetOpen());
    EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("3"));
    // One row per record. A topic becomes the first paragraph of the text: "Topic: Trip" above
    // "Third" is shown as "Trip", a blank line, "Third".
    const struct {
        QString index;
        QString text;
        bool starred;
        bool previous;
        bool next;
        QDate date;
        QTime time;
    } steps[] = {
        { "1 of 3", "First", true, false, true, QDate(2023, 4, 5), QTime(14, 30) },
        { "2 of 3", "Second", false, true, true, QDate(2023, 4, 6), QTime(8, 0) },
        { "3 of 3", "Trip\n\nThird", false, true, false, QDate(2023, 4, 7), QTime(21, 15) },
    };
    // Written as the journal window writes an entry's date and time.
    QMLocalizedDateFormatter dates;
    // The expected texts come from the same templates and the current locale, so the test holds on
    // machines with other date formats.
    dates.setLocalizedDateFormatFromTemplate(QMEntryMetadataFormatter::dateTemplate());
    QMLocalizedDateFormatter times;
    times.setLocalizedDateFormatFromTemplate(QMEntryMetadataFormatter::timeTemplate());
    for (const auto& step : steps) {
        EXPECT_EQ(sheet->entryIndexLabel()->text(), step.index);
        EXPECT_EQ(sheet->textLabel()->toPlainText(), step.text) << step.index.toStdString();
        // isVisibleTo() asks whether the label would show if the sheet did, so the answer does not
        // depend on the window being on screen.
        EXPECT_EQ(sheet->starredLabel()->isVisibleTo(sheet), step.starred) << step.index.toStdString();
        EXPECT_EQ(sheet->previousButton()->isEnabled(), step.previous) << step.index.toStdString();
        EXPECT_EQ(sheet->nextButton()->isEnabled(), step.next) << step.index.toStdString();
        EXPECT_EQ(sheet->dateLabel()->text(), dates.stringFromDate(QDateTime(step.date, step.time)));
        EXPECT_EQ(sheet->timeLabel()->text(), times.stringFromDate(QDateTime(step.date, step.time)));
        // Clicked after the checks, so each round looks at the record the last click led to. The
        // third click meets a disabled button and changes nothing.
        QTest::mouseClick(sheet->nextButton(), Qt::LeftButton);
    }
    // Past the end and back again.
    EXPECT_EQ(sheet->entryIndex(), 2);
    // From index 2 the three clicks lead to 1, to 0, and then to a disabled button. entryIndex()
    // counts from 0 while the label counts from 1.
    QTest::mouseClick(sheet->previousButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->previousButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->previousButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->entryIndex(), 0);
    EXPECT_FALSE(sheet->previousButton()->isEnabled());
}

TEST_F(ImportSheet, a_translation_reaches_every_text_of_the_sheet)
{
    // The pseudo-translation marks every text the sources wrap with "⟦…⟧".
    const std::unique_ptr<QTranslator> pseudo
        = QMLoadTranslations(QStringLiteral(QM_PSEUDO_TRANSLATION_DIR), QLocale(QLocale::Esperanto));
    ASSERT_NE(pseudo, nullptr);
    // Installed before the sheet is made: a string that tr() has already returned does not change
    // when a translator comes later.
    QCoreApplication::installTranslator(pseudo.get());
    // Kept in a bool and asserted further down, because a fatal failure here would return past the
    // removal of the translator.
    const bool begun = begin(writeFile(QStringLiteral("three.txt"), threeRecords)) != nullptr;
    QStringList untranslated;
    if (begun) {
        // The file's own texts, and the date and time the locale writes.
        QMLocalizedDateFormatter dates;
        dates.setLocalizedDateFormatFromTemplate(QMEntryMetadataFormatter::dateTemplate());
        QMLocalizedDateFormatter times;
        times.setLocalizedDateFormatFromTemplate(QMEntryMetadataFormatter::timeTemplate());
        const QDateTime first(QDate(2023, 4, 5), QTime(14, 30));
        // Texts that cannot carry the marks because no source wraps them: the records, the file's
        // name with and without its extension, and the date and time of the first record, the one
        // on show.
        const QStringList fileTexts { "First", "Second", "Trip\n\nThird", "three.txt", "three",
            dates.stringFromDate(first), times.stringFromDate(first) };
        // U+27E6 is the opening "⟦"; a text without it that is not in `fileTexts` is reported.
        untranslated = platform::uitest::untranslatedTextsOf(sheet, QChar(0x27e6), fileTexts);
    }
    // Removed before the assertions, which may leave the test at once; other tests here compare
    // plain English texts.
    QCoreApplication::removeTranslator(pseudo.get());
    ASSERT_TRUE(begun);
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.size() << " texts pass no translator:\n"
                                        << untranslated.join(QLatin1Char('\n')).toStdString();
}

// Blank content is a valid file with no records, not an error: the sheet opens with a count of 0,
// and both step buttons are off because there is no entry to move to.
TEST_F(ImportSheet, a_file_without_records_opens_with_nothing_to_step_through)
{
    ASSERT_TRUE(begin(writeFile(QStringLiteral("empty.txt"), "   ")));
    EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("0"));
    EXPECT_TRUE(sheet->dateLabel()->text().isEmpty());
    EXPECT_TRUE(sheet->timeLabel()->text().isEmpty());
    EXPECT_TRUE(sheet->entryIndexLabel()->text().isEmpty());
    EXPECT_FALSE(sheet->previousButton()->isEnabled());
    EXPECT_FALSE(sheet->nextButton()->isEnabled());
}

TEST_F(ImportSheet, a_file_no_importer_reads_never_shows_the_sheet_and_gives_the_reason)
{
    std::optional<QMError> error;
    // One date that cannot be read refuses the whole file. begin() passes the error out, and the
    // delegate plays no part.
    EXPECT_FALSE(begin(writeFile(QStringLiteral("bad.txt"), "Date: someday\n\nText"), &error));
    EXPECT_FALSE(sheet->isSheetOpen());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(), QStringLiteral("Unable to import file"));
    // The reason quotes the text that failed, "someday", so the user can find the record.
    EXPECT_EQ(QMMErrorAlertTexts::informativeTextOf(*error),
        QStringLiteral("Could not parse date string: someday. Ensure that the exported file uses the same date "
                       "format as this computer."));
}

// A record whose text has a long run with no place to break (a data address,
// a minified file) wraps anywhere: at word boundaries 300,000 such
// characters took five seconds to show. The next record wraps between words.
TEST_F(ImportSheet, a_record_with_a_long_unbroken_run_wraps_anywhere_and_prose_between_words)
{
    // 3,000 characters without a space, against the second record, whose longest word has five.
    const QByteArray run(3000, 'x');
    ASSERT_TRUE(begin(writeFile(QStringLiteral("run.txt"),
        "Date: 2023-04-05 14:30\n\nSee " + run + " here\n\nDate: 2023-04-06 08:00\n\nA walk by the river")));
    EXPECT_EQ(
        sheet->textLabel()->toPlainText(), QStringLiteral("See ") + QString::fromLatin1(run) + QStringLiteral(" here"));
    EXPECT_EQ(sheet->textLabel()->wordWrapMode(), QTextOption::WrapAnywhere);
    // The wrap mode belongs to the record, not to the sheet: stepping on has to set it back, or
    // prose would break inside words.
    QTest::mouseClick(sheet->nextButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->textLabel()->toPlainText(), QStringLiteral("A walk by the river"));
    EXPECT_EQ(sheet->textLabel()->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TEST_F(ImportSheet, a_name_without_extension_is_read_with_the_formats_extension)
{
    // The returned path is not used: the sheet is given "notes", which does not exist under that
    // name, and has to find "notes.txt".
    writeFile(QStringLiteral("notes.txt"), "Date: 2023-04-05 14:30\n\nFrom notes.txt");
    ASSERT_TRUE(begin(QDir(folder).filePath(QStringLiteral("notes"))));
    EXPECT_EQ(sheet->textLabel()->toPlainText(), QStringLiteral("From notes.txt"));
}

TEST_F(ImportSheet, import_saves_the_previewed_entries_and_reports_once)
{
    ASSERT_TRUE(begin(writeFile(QStringLiteral("three.txt"), threeRecords)));
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    // Checked right after the click, before events run: the buttons must be off at once, so that a
    // second click cannot start another import or move the preview.
    EXPECT_FALSE(sheet->importButton()->isEnabled());
    EXPECT_FALSE(sheet->nextButton()->isEnabled());
    EXPECT_TRUE(sheet->progress()->isVisibleTo(sheet));
    ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
    // Also proves a single end; the delegate's counts below prove a single report.
    EXPECT_EQ(ended, (QList<platform::ModalResponse> { 1000 }));
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(delegate.failed, 0);
    EXPECT_FALSE(sheet->progress()->isVisibleTo(sheet));
    EXPECT_EQ(storedTexts(), (QStringList { "First", "Second", "Trip\n\nThird" }));
}

// Cancels in the middle of an import: the entries are already saved in the importer's own context
// but not yet in the store, the last point at which nothing has to be undone.
TEST_F(ImportSheet, a_cancel_seen_before_the_store_save_closes_quietly_and_writes_nothing)
{
    ASSERT_TRUE(begin(writeFile(QStringLiteral("three.txt"), threeRecords)));
    // The user presses Cancel once the entries reached the saving context.
    platform::ObserverToken token = sheet->importer()->importingContext()->notificationCenter().addObserver(
        platform::ManagedObjectContextDidSaveNotification, sheet->importer()->importingContext(), {},
        [this](const platform::Notification&) { QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton); });
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
    // An import stopped while running ends with 1001, a completed one with 1000.
    EXPECT_EQ(ended, (QList<platform::ModalResponse> { 1001 }));
    // Both counts only grow, so a sum of 0 means that neither method was called.
    EXPECT_EQ(delegate.finished + delegate.failed, 0);
    EXPECT_TRUE(storedTexts().isEmpty());
}

TEST_F(ImportSheet, cancel_from_the_preview_ends_without_telling_the_delegate)
{
    ASSERT_TRUE(begin(writeFile(QStringLiteral("three.txt"), threeRecords)));
    // Sent to the sheet itself, not to its Cancel button, and before any import has started; the
    // sheet has to end with the plain cancel code.
    QTest::keyClick(sheet, Qt::Key_Escape);
    settle();
    EXPECT_EQ(ended, (QList<platform::ModalResponse> { platform::ModalResponseCancel }));
    EXPECT_EQ(delegate.finished + delegate.failed, 0);
    EXPECT_TRUE(storedTexts().isEmpty());
}

} // namespace
