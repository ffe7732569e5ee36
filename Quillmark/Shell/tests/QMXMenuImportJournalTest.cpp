// File > Import: the five items built once, what each starts, and the JSON
// and CSV imports' endings: what came in with an offer to open the journals, why
// nothing came in, and a Cancel that stops the importer.

#include "Quillmark/Migration/tests/ImportTestFixture.h"

#include "Quillmark/Import/ImportAccessoryViewController.h"
#include "Quillmark/Import/QMXCSVImportErrorText.h"
#include "Quillmark/Import/QMXMainWindowControllerImport.h"
#include "Quillmark/Import/QMXMenuImportJournal.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Migration/QMXDataMigrationSheetController.h"
#include "Quillmark/Shell/QMXImportWiring.h"
#include "Quillmark/Shell/QMXMainMenu.h"

#include "core/services/Import/QMCSVError.h"
#include "core/services/Import/tests/ImportTestSupport.h"
#include "core/services/Import/QMImportJSON.h"
#include "core/services/Import/QMImportJSONReader.h"
#include "core/services/Import/QMImporterError.h"

#include "platform/testsupport/WaitUntil.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressSheet.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QScopeGuard>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QApplication>

#include <cerrno>

using namespace importuitest;

namespace {

// Two entries with their own uuids, valid dates and some text, and no media. Tests rely on the
// count: "2 entries" in the summary and two stored texts, so adding or dropping an entry here
// changes what they must expect.
const QByteArray twoEntryDocument = R"({"metadata":{"version":"1.0"},"entries":[
{"uuid":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","creationDate":"2021-03-04T05:06:07Z","text":"Harbour walk"},
{"uuid":"BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB","creationDate":"2021-03-05T10:00:00Z","text":"Back home"}]})";

// An importer whose one file waits until the run is cancelled.
class WaitingImporter : public QMImporter {
public:
    using QMImporter::QMImporter;
    // Succeeds at once, as there is nothing to unpack, so that the run goes straight on to
    // importFileURLs.
    QMStatus prepareImportFiles() override { return {}; }
    QMResult<QList<QUrl>> importFileURLs() override { return QList<QUrl> { importURL() }; }
    QMResult<std::optional<QString>> importFile(const QUrl&) override
    {
        // Set before the wait, so that a test that sees it knows the run is inside importFile and
        // that a Cancel from then on meets a file in progress.
        started = true;
        (void)testsupport::waitUntil([this] { return isCancelled(); });
        // The wait's result is dropped, so the file ends as cancelled whichever way the wait ends,
        // and this importer can never report a success.
        return cancelledError();
    }
    // Atomic because the test polls it while importFile has not yet returned.
    std::atomic<bool> started = false;
};

// An importer of many files, each of which would be a journal.
class ManyFilesImporter : public QMImporter {
public:
    using QMImporter::QMImporter;
    QMStatus prepareImportFiles() override { return {}; }
    // Hands out /nowhere/0.json to /nowhere/11.json. The paths need not exist, since importFile
    // below takes only the name from them. The twelve is the number that the question to the user
    // must show.
    QMResult<QList<QUrl>> importFileURLs() override
    {
        QList<QUrl> files;
        for (int i = 0; i < 12; ++i)
            files.append(QUrl::fromLocalFile(QStringLiteral("/nowhere/%1.json").arg(i)));
        return files;
    }
    QMResult<std::optional<QString>> importFile(const QUrl& url) override
    {
        // Counts the calls, so a zero after the run proves that no file was begun, not merely that
        // no journal was reported.
        ++imported;
        // The journal's name is the file's name without its ending: /nowhere/3.json gives "3".
        return std::optional<QString>(QFileInfo(url.toLocalFile()).completeBaseName());
    }
    std::atomic<int> imported = 0;
};

// An importer of `count` files that waits before each until the test lets
// it go on.
class SteppedImporter : public QMImporter {
public:
    // In the initialiser the outer count is the member and the inner one the parameter. The member
    // is const, so the number of files is settled before the run begins.
    SteppedImporter(const QUrl& url, int count)
        : QMImporter(url)
        , count(count)
    {
    }
    QMStatus prepareImportFiles() override { return {}; }
    QMResult<QList<QUrl>> importFileURLs() override
    {
        QList<QUrl> files;
        for (int i = 0; i < count; ++i)
            files.append(QUrl::fromLocalFile(QStringLiteral("/nowhere/Step%1.json").arg(i)));
        return files;
    }
    QMResult<std::optional<QString>> importFile(const QUrl&) override
    {
        // The old value is the file's index from 0, while started itself then holds its number
        // from 1. With three files, the second call gets index 1, leaves started at 2 and waits
        // until released is above 1. The test sets it to 2 once it has seen "Document 2 of 3".
        const int index = started++;
        (void)testsupport::waitUntil([&] { return released.load() > index || isCancelled(); });
        // An empty optional: the file came in without giving a journal name.
        return std::optional<QString>();
    }
    const int count;
    std::atomic<int> started = 0;
    // How many files may finish. The test raises it by one after checking the sheet; a cancelled
    // run gets past the wait without it.
    std::atomic<int> released = 0;
};

// Puts a shown main window and an import menu on the fixture's model. The menu reaches the window
// through a block, and its panels, alerts and progress sheets hang on that window, so tests act on
// the menu and then look at attached() to see what the user would see.
class ImportMenu : public ImportFixture {
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        // The base SetUp has to come first, because the window is built on the main context of the
        // model it provides.
        controller = std::make_unique<MainWindowController>(nullptr, &model->mainContext());
        controller->showWindow();
        settle();
        menu = std::make_unique<QMXMenuImportJournal>();
        // The menu gets a block, not the window itself, and the block reads the controller member
        // through this fixture. It must therefore not be called once the controller is gone.
        menu->setMainWinControllerBlock([this] { return controller.get(); });
    }
    void TearDown() override
    {
        // The factory is static and outlives a test. The lambdas that tests install hold
        // references to their local variables, so one left in place would reach into a finished
        // test at the next import.
        QMXMenuImportJournal::setJSONImporterFactory({});
        // The menu goes before the window its block points to, and both go before the base class
        // takes down the model under them.
        menu.reset();
        controller.reset();
        ImportFixture::TearDown();
    }
    QWidget* attached() const { return platform::SheetPresenter::attachedSheet(controller->window()); }
    // Polls until the attached sheet is an alert. While a progress sheet is still up the cast
    // gives null and the wait goes on. If no alert has come when runUntil returns, the result is
    // null, so callers check it before using it.
    platform::Alert* waitForAlert()
    {
        platform::Alert* alert = nullptr;
        runUntil([&] { return (alert = qobject_cast<platform::Alert*>(attached())) != nullptr; });
        return alert;
    }
    // Keeps the order of the buttons, which matters because tests click the first one to act and
    // the last one for OK.
    QStringList buttonTitles(platform::Alert* alert) const
    {
        QStringList titles;
        for (QPushButton* button : alert->buttons())
            titles.append(button->text());
        return titles;
    }

    std::unique_ptr<MainWindowController> controller;
    std::unique_ptr<QMXMenuImportJournal> menu;
};

TEST_F(ImportMenu, opening_twice_builds_the_five_items_once)
{
    // The items are made on opening, not by the constructor.
    EXPECT_TRUE(menu->actions().isEmpty());
    emit menu->aboutToShow();
    // A second opening must not append to the first: building again without a check would leave
    // ten actions, and the comparison of the whole list below would fail.
    emit menu->aboutToShow();
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->text());
    EXPECT_EQ(
        titles, (QStringList { "JSON Zip File…", "Classic File…", "Classic App…", "Plain Text File…", "CSV File…" }));
}

TEST_F(ImportMenu, the_format_items_open_the_import_panel_preset_to_their_format)
{
    // Builds the items without opening the menu. Without it actions() is empty and the index used
    // below would be out of range.
    menu->menuNeedsUpdate();
    const struct {
        int item;
        // Only the ending of the panel's filter, since a format's title stands before it: "Text
        // Format (.txt) (*.txt)" ends with "(*.txt)".
        QString filter;
    } cases[] = { { 1, "(*.quillmark)" }, { 3, "(*.txt)" } };
    for (const auto& c : cases) {
        menu->actions().at(c.item)->trigger();
        settle();
        auto* panel = qobject_cast<QFileDialog*>(attached());
        ASSERT_NE(panel, nullptr) << c.item;
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Import Journal"));
        EXPECT_TRUE(panel->nameFilters().first().endsWith(c.filter)) << c.item;
        // The panel must be gone before the next case. Otherwise attached() could hand that case
        // the old panel and its old filter.
        panel->reject();
        settle();
        EXPECT_EQ(attached(), nullptr);
    }
}

TEST_F(ImportMenu, classic_app_without_a_legacy_application_offers_to_choose_the_journal)
{
    menu->menuNeedsUpdate();
    // Item 2 is Classic App. With no legacy application to be found, it answers with an alert
    // instead of a panel.
    menu->actions().at(2)->trigger();
    settle();
    auto* alert = qobject_cast<platform::Alert*>(attached());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText(), QStringLiteral("Could not find the Quillmark Classic journal"));
    EXPECT_EQ(buttonTitles(alert), (QStringList { "Choose Journal", "Cancel" }));
    // The first button is Choose Journal, which replaces the alert on the window with the folder
    // panel checked next.
    alert->buttons().first()->click();
    settle();
    auto* panel = qobject_cast<QFileDialog*>(attached());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Import Quillmark Classic Journal"));
    // A classic journal is picked as a folder, so the panel must accept directories and not files.
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    panel->reject();
    settle();
}

TEST_F(ImportMenu, each_import_panel_is_the_desktops_chooser_unless_it_holds_the_format_chooser)
{
    menu->menuNeedsUpdate();
    const struct {
        const char* name;
        int item;
        bool viaAlert;
        QString title;
        QStringList filters; // the first one's ending where the title is a format's
        QFileDialog::FileMode mode;
        // True where the desktop's own dialog may be used, that is, where DontUseNativeDialog is
        // off. The two items that start the general Import Journal panel have it false, as they
        // need the format chooser inside the panel.
        bool desktopChooser;
    } cases[] = {
        { "JSON", 0, false, "Import JSON Zip Export", { "JSON Zip Export (*.zip)", "All Files (*)" },
            QFileDialog::ExistingFile, true },
        { "classic file", 1, false, "Import Journal", { "(*.quillmark)" }, QFileDialog::Directory, false },
        { "classic app", 2, true, "Import Quillmark Classic Journal", { "(*.quillmark)" }, QFileDialog::Directory,
            true },
        { "plain text", 3, false, "Import Journal", { "(*.txt)" }, QFileDialog::ExistingFile, false },
        { "CSV", 4, false, "Import CSV", { "CSV Files or Zip Archives (*.csv *.CSV *.zip)", "All Files (*)" },
            QFileDialog::ExistingFile, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        menu->actions().at(c.item)->trigger();
        settle();
        // Classic App gets to its panel only through the alert, so that case has one more click
        // before the common checks.
        if (c.viaAlert) {
            auto* alert = qobject_cast<platform::Alert*>(attached());
            ASSERT_NE(alert, nullptr);
            alert->buttons().first()->click();
            settle();
        }
        auto* panel = qobject_cast<QFileDialog*>(attached());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowTitle(), c.title);
        EXPECT_EQ(!panel->testOption(QFileDialog::DontUseNativeDialog), c.desktopChooser);
        // The format chooser stands in Qt's panel, nowhere else.
        EXPECT_EQ(panel->findChild<QComboBox*>(QStringLiteral("fileFormatButton")) == nullptr, c.desktopChooser);
        EXPECT_EQ(panel->fileMode(), c.mode);
        EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(panel->directory().path(), QDir::homePath());
        // One filter in the table means that its title comes from the format, so only the ending
        // is compared, and the list must hold nothing else. Two filters, as for JSON and CSV, are
        // compared whole and in order.
        if (c.filters.size() == 1) {
            ASSERT_EQ(panel->nameFilters().size(), 1) << panel->nameFilters().join(' ').toStdString();
            EXPECT_TRUE(panel->nameFilters().first().endsWith(c.filters.first()))
                << panel->nameFilters().first().toStdString();
        } else {
            EXPECT_EQ(panel->nameFilters(), c.filters);
        }
        panel->reject();
        settle();
        EXPECT_EQ(attached(), nullptr);
    }
}

TEST(ImportMenuTexts, csv_failures_name_the_row_and_column_and_other_errors_keep_their_text)
{
    // Row indexes in the errors count from 0 and the text counts from 1, so index 2 reads "Row 3"
    // and index 0 reads "Row 1". The last case comes from another domain and must pass through
    // with its own description, "Disk full".
    const struct {
        QMError error;
        QString text;
    } cases[] = {
        { QMCSVDataFormatError(2, QStringLiteral("modifiedDate")),
            QString::fromUtf8("Row 3 has a date in \u201CmodifiedDate\u201D that cannot be read.") },
        { QMCSVFormatErrorMake(QMCSVFormatError::typeMismatch,
              { { QMCSVErrorEntryIndexKey, 0 }, { QMCSVErrorColumnKey, QStringLiteral("starred") } }),
            QString::fromUtf8("Row 1 has a value in \u201Cstarred\u201D that cannot be read.") },
        { QMCSVFormatErrorMake(QMCSVFormatError::duplicateColumn, { { QMCSVErrorColumnKey, QStringLiteral("text") } }),
            QString::fromUtf8("The column \u201Ctext\u201D appears twice.") },
        { QMCSVErrorMake(QMCSVError::journalCreationError), QStringLiteral("The file's name gives no journal name.") },
        { QMError::fromRecord(
              QStringLiteral("Other"), 7, { { QMLocalizedDescriptionKey, QStringLiteral("Disk full") } }),
            QStringLiteral("Disk full") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMXImportErrorText(c.error), c.text) << c.error.description().toStdString();
}

TEST(ImportMenuTexts, the_counts_and_buttons_follow_what_came_in)
{
    EXPECT_EQ(QMXMenuImportJournal::importedInformativeText(12, 0), QStringLiteral("12 entries"));
    EXPECT_EQ(QMXMenuImportJournal::importedInformativeText(12, 3), QStringLiteral("12 entries, 3 media items"));
    // The expected number is written with the current locale, as its grouping sign differs between
    // systems. A literal "12,000" would fail on some of them. This case also covers the singular
    // "1 media item".
    EXPECT_EQ(QMXMenuImportJournal::importedInformativeText(12000, 1),
        QStringLiteral("%1 entries, 1 media item").arg(QLocale().toString(12000)));
    EXPECT_EQ(QMXMenuImportJournal::importedInformativeText(1, 0), QStringLiteral("1 entry"));
    // With no journal named there is nothing to open, so only OK is offered. One name gives the
    // singular button and several give the plural, with OK last in both.
    EXPECT_EQ(QMXMenuImportJournal::importedButtonTitles({}), QStringList { "OK" });
    EXPECT_EQ(QMXMenuImportJournal::importedButtonTitles({ "A" }), (QStringList { "Open Journal", "OK" }));
    EXPECT_EQ(QMXMenuImportJournal::importedButtonTitles({ "A", "B", "C" }), (QStringList { "Open Journals", "OK" }));
}

TEST_F(ImportMenu, an_archive_of_many_journals_asks_first_and_a_cancel_makes_none)
{
    // Declining runs first, then accepting, each with a new importer, so the count of the first
    // run cannot leak into the second.
    for (const bool accept : { false, true }) {
        SCOPED_TRACE(accept);
        std::shared_ptr<ManyFilesImporter> importer;
        // The factory keeps a second reference in the test's own variable, so the importer can
        // still be asked for its count after the run has let go of it.
        QMXMenuImportJournal::setJSONImporterFactory([&importer](const QUrl& url) -> std::shared_ptr<QMImporter> {
            importer = std::make_shared<ManyFilesImporter>(url);
            return importer;
        });
        QString asked;
        QTimer answerer;
        // The question comes up in the middle of the run, so a timer looks for it while runUntil
        // below waits. It searches the top-level widgets by object name and takes only a visible
        // alert, so one that has been answered and hidden is not clicked again.
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* alert = qobject_cast<platform::Alert*>(widget);
                if (!alert || alert->objectName() != QStringLiteral("ManyJournalsAlert") || !alert->isVisible())
                    continue;
                asked = alert->messageText();
                // Button 0 goes on with the import and button 1 declines it.
                alert->buttons().at(accept ? 0 : 1)->click();
            }
        });
        answerer.start(10);
        menu->importJSONFromURL(QUrl::fromLocalFile(writeFile(QStringLiteral("Many.zip"), "zip")));
        // Waits for the progress sheet to close, which happens after a declined run as well as
        // after a completed one.
        runUntil([&] { return !menu->progressSheetController()->sheetOpen(); });
        answerer.stop();
        EXPECT_EQ(asked, QStringLiteral("Import 12 journals?"));
        ASSERT_NE(importer, nullptr);
        // Accepting imports all twelve files. Declining must leave the count at 0, because the
        // question has to come before the first file.
        EXPECT_EQ(importer->imported.load(), accept ? 12 : 0);
        // An alert about the result may follow only an accepted run. It is closed with its last
        // button, OK, so that the next run starts with a free window.
        if (platform::Alert* done = qobject_cast<platform::Alert*>(attached())) {
            EXPECT_TRUE(accept) << "a declined import told of what came in";
            done->buttons().last()->click();
            settle();
        }
    }
}

TEST(ImportMenuTexts, the_sheet_names_the_document_of_how_many_when_there_are_several)
{
    const QString text = QStringLiteral("Importing JSON…");
    // A single document, or a count of zero, leaves the text alone. The second line appears only
    // from two documents on.
    EXPECT_EQ(QMXMenuImportJournal::documentSheetText(text, 1, 1), text);
    EXPECT_EQ(QMXMenuImportJournal::documentSheetText(text, 0, 0), text);
    EXPECT_EQ(QMXMenuImportJournal::documentSheetText(text, 2, 3), text + QStringLiteral("\nDocument 2 of 3"));
    // Both numbers are grouped by the locale, so the expected text is built with QLocale as well.
    EXPECT_EQ(QMXMenuImportJournal::documentSheetText(text, 1285, 100000),
        text + QStringLiteral("\nDocument %1 of %2").arg(QLocale().toString(1285), QLocale().toString(100000)));
}

// While an archive's documents come in one by one, the sheet says which.
TEST_F(ImportMenu, the_progress_sheet_follows_the_document_being_imported)
{
    // One document must show the plain text and three must show the numbered line, so both forms
    // of the sheet are followed through a real run.
    for (const int count : { 1, 3 }) {
        SCOPED_TRACE(count);
        std::shared_ptr<SteppedImporter> importer;
        QMXMenuImportJournal::setJSONImporterFactory(
            [&importer, count](const QUrl& url) -> std::shared_ptr<QMImporter> {
                importer = std::make_shared<SteppedImporter>(url, count);
                return importer;
            });
        menu->importJSONFromURL(QUrl::fromLocalFile(writeFile(QStringLiteral("Steps.zip"), "zip")));
        // The factory is called before importJSONFromURL returns, so the importer is already there
        // without a wait.
        ASSERT_NE(importer, nullptr);
        auto* sheet = qobject_cast<platform::ProgressSheet*>(attached());
        ASSERT_NE(sheet, nullptr);
        // Test and importer go in step: the test waits until file number has started, checks the
        // sheet, then sets released to number. With three files, started reads 1, 2 and 3 in turn,
        // and the importer cannot move on before the text for that file has been seen.
        for (int number = 1; number <= count; ++number) {
            ASSERT_TRUE(runUntil([&] { return importer->started.load() == number; }));
            const QString expected = count == 1
                ? QStringLiteral("Importing JSON…")
                : QStringLiteral("Importing JSON…\nDocument %1 of %2").arg(number).arg(count);
            EXPECT_TRUE(runUntil([&] { return sheet->text() == expected; }))
                << "shown: " << sheet->text().toStdString() << ", expected: " << expected.toStdString();
            // This has to follow the check of the text. Released earlier, the importer could start
            // the next file and the sheet would already show its number.
            importer->released = number;
        }
        ASSERT_TRUE(runUntil([&] { return !menu->progressSheetController()->sheetOpen(); }));
        if (platform::Alert* done = waitForAlert()) {
            done->buttons().last()->click();
            settle();
        }
    }
}

TEST_F(ImportMenu, a_json_import_reports_its_entries_and_opens_the_journal)
{
    // The journal takes its name from the file, so Travel.json must end up as the journal "Travel"
    // checked at the end.
    const QString path = writeFile(QStringLiteral("Travel.json"), twoEntryDocument);
    menu->importJSONFromURL(QUrl::fromLocalFile(path));
    platform::Alert* alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText(), QStringLiteral("Journal Imported"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("2 entries"));
    EXPECT_EQ(buttonTitles(alert), (QStringList { "Open Journal", "OK" }));
    // The progress sheet has to make way before the result is told, as both hang on the same
    // window.
    EXPECT_FALSE(menu->progressSheetController()->sheetOpen());
    // Open Journal selects the new journal in the window; the checks below want exactly that one
    // selected.
    alert->buttons().first()->click();
    settle();
    const QSet<QMJournal*> shown = controller->selectedJournals();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ((*shown.begin())->name(), QStringLiteral("Travel"));
}

TEST_F(ImportMenu, the_summary_counts_only_what_came_in_and_names_what_was_left_out)
{
    const QString path = writeFile(QStringLiteral("Export.zip"), QByteArray());
    // The second document goes in under another name of the same length and is renamed afterwards,
    // which leaves two members called Travel.json. The photo has the same bytes that the next test
    // sees imported under their MD5 name; here it is called holiday.jpeg and is left out.
    importtest::writeImportArchive(path,
        { { "Travel.json", twoEntryDocument }, { "photos/holiday.jpeg", importtest::smallJPEG() },
            { "Trxvel.json",
                R"({"metadata":{"version":"1.0"},"entries":[
{"uuid":"CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC","creationDate":"2021-03-06T10:00:00Z","text":"Last copy"}]})" } });
    importtest::renameArchiveMember(path, "Trxvel.json", "Travel.json");
    menu->importJSONFromURL(QUrl::fromLocalFile(path));
    platform::Alert* alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText(), QStringLiteral("Journal Imported"));
    // The refused photo is no media item that came in.
    EXPECT_EQ(alert->informativeText(),
        QString::fromUtf8("1 entry\n\n"
                          "The archive holds \u201CTravel.json\u201D more than once; only the last copy was "
                          "imported.\n\n"
                          "1 media file was left out because it is damaged or not of its folder\u2019s kind: "
                          "\u201Cphotos/holiday.jpeg\u201D"));
    // Of the three entries in the two documents only the one in the last copy may be stored. This
    // matches the "1 entry" in the summary.
    EXPECT_EQ(storedTexts(), QStringList { "Last copy" });
}

TEST_F(ImportMenu, the_summary_names_media_of_another_kind_and_the_entries_dated_at_the_import)
{
    // One image plays two parts: in the photos folder it is the item that comes in, in the pdfs
    // folder it is content of the wrong kind.
    const QByteArray photo = importtest::smallJPEG();
    const QByteArray page = "<!DOCTYPE html><html><body><p>Not a photo</p></body></html>\n";
    // The literal is split because a hex escape takes in as many hex digits as follow, and the E
    // of ELF is one. The length of 8 is given because the last byte is zero, at which a plain
    // conversion from the literal would stop.
    QByteArray program("\x7F"
                       "ELF\x02\x01\x01\0",
        8);
    program += QByteArray(240, '\0');
    const QByteArray note = "Remember the milk.\n";
    // Builds folder/MD5.extension from the content itself, so the name fits the bytes even for the
    // refused files, and it can only be their kind that keeps them out.
    const auto member = [](const char* folder, const QByteArray& bytes, const char* extension) {
        return QByteArray(folder) + '/' + qm_MD5(bytes).toUtf8() + '.' + extension;
    };
    struct Medium {
        QByteArray member;
        QByteArray content;
    };
    // In the order the import meets them: by folder, then by name.
    std::vector<Medium> refused { { member("photos", page, "jpeg"), page },
        { member("photos", program, "png"), program } };
    // Which of the two photos comes first depends on their MD5 sums, so they are sorted by name.
    // The audio and the PDF are added after the sort, because the folders are met as photos,
    // audios, pdfs, which is not alphabetical order.
    std::sort(refused.begin(), refused.end(), [](const Medium& a, const Medium& b) { return a.member < b.member; });
    refused.push_back({ member("audios", note, "m4a"), note });
    refused.push_back({ member("pdfs", photo, "pdf"), photo });

    // Only the first entry has a date that can be read. The others have a number, a month 13 with
    // an hour 25, and null. The last one also has an empty text, so the summary has to call it "an
    // entry without text".
    const QByteArray document = R"({"metadata":{"version":"1.0"},"entries":[
{"creationDate":"2021-03-04T05:06:07Z","text":"Harbour walk"},
{"creationDate":12,"text":"Written on the ferry"},
{"creationDate":"2026-13-45T25:61:61Z","text":"Market day"},
{"creationDate":null,"text":""}]})";
    std::vector<importtest::ArchiveEntry> members { { "Travel.json", document },
        { member("photos", photo, "jpeg"), photo } };
    QStringList refusedNames;
    // The names are gathered in the same loop that adds the members, so the expected list keeps
    // the order in which the alert must name them.
    for (const Medium& medium : refused) {
        members.push_back({ medium.member, medium.content });
        refusedNames.append(QString::fromUtf8("\u201C%1\u201D").arg(QString::fromUtf8(medium.member)));
    }
    const QString path = writeFile(QStringLiteral("Export.zip"), QByteArray());
    importtest::writeImportArchive(path, members);
    menu->importJSONFromURL(QUrl::fromLocalFile(path));
    platform::Alert* alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText(), QStringLiteral("Journal Imported"));
    // All four entries count as imported, also the three without a readable date. Of the five
    // media files one came in and four are listed as left out.
    EXPECT_EQ(alert->informativeText(),
        QString::fromUtf8("4 entries, 1 media item\n\n"
                          "4 media files were left out because they are damaged or not of their folder\u2019s kind: ")
            + refusedNames.join(QStringLiteral(", "))
            + QString::fromUtf8(
                "\n\n3 entries had no date that could be read and are dated at the time of the "
                "import: \u201CWritten on the ferry\u201D, \u201CMarket day\u201D, an entry without text"));

    // Every entry has its date; only the photo came in.
    QMManagedObjectContext& context = model->mainContext();
    context.reset();
    for (QMJournal* journal : QMJournal::allJournalsInContext(context)) {
        for (QMEntry* entry : journal->entries())
            EXPECT_TRUE(entry->creationDate().isValid()) << entry->markdownText().toStdString();
    }
    EXPECT_EQ(storedTexts().first(), QStringLiteral("Harbour walk"));
}

TEST_F(ImportMenu, a_disk_that_fills_while_the_archive_unpacks_is_said_with_its_folder)
{
    // The hook reports a full disk for paths inside the photos folder and 0 for others, so the
    // failure comes with the photo and does not depend on the state of the real disk.
    QMZipSetExtractionHooks({ [](const QString& path) { return path.contains("/photos/") ? ENOSPC : 0; } });
    // The hooks are set for the whole process. The guard clears them even when one of the ASSERT
    // lines below leaves the test early.
    const auto clearHooks = qScopeGuard([] { QMZipSetExtractionHooks({}); });
    const QByteArray photo = importtest::smallJPEG();
    const QString path = writeFile(QStringLiteral("Export.zip"), QByteArray());
    importtest::writeImportArchive(
        path, { { "Travel.json", twoEntryDocument }, { "photos/" + qm_MD5(photo).toUtf8() + ".jpeg", photo } });
    std::shared_ptr<QMImporter> started;
    // The importer is the ordinary JSON one. The factory is used only to keep hold of it, as the
    // test needs its working directory for the expected text.
    QMXMenuImportJournal::setJSONImporterFactory([&started](const QUrl& url) -> std::shared_ptr<QMImporter> {
        started = std::make_shared<QMImportJSON>(url);
        return started;
    });
    menu->importJSONFromURL(QUrl::fromLocalFile(path));
    platform::Alert* alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(started);
    // For the path of a directory, absolutePath() gives the folder that contains it. The alert is
    // thus expected to name the parent of the working directory, not the directory itself.
    const QString folder = QFileInfo(started->workingDirURL().toLocalFile()).absolutePath();
    EXPECT_EQ(alert->messageText(), QStringLiteral("Unable to import file"));
    EXPECT_EQ(alert->informativeText(),
        QString::fromUtf8("\u201CExport.zip\u201D could not be unpacked: the disk that holds \u201C%1\u201D is "
                          "full. Free some space on it, then import the file again.")
            .arg(folder));
    // The document itself was fine, yet nothing of it may be stored when the archive could not be
    // unpacked whole.
    EXPECT_TRUE(storedTexts().isEmpty());
}

TEST(ImportMenuTexts, what_was_left_out_is_named_and_a_long_list_is_cut_short)
{
    // With nothing left out the text is empty, so the summary gets no extra paragraph.
    EXPECT_EQ(QMXMenuImportJournal::skippedInformativeText({}, {}), QString());
    const QStringList seven { "photos/1.jpeg", "photos/2.jpeg", "photos/3.jpeg", "photos/4.jpeg", "photos/5.jpeg",
        "photos/6.jpeg", "videos/7.mov" };
    // Five names are shown and the rest are counted: seven files give five names and "and 2 more".
    // The sixth name must not appear, while the count at the start still covers all seven.
    const QString text = QMXMenuImportJournal::skippedInformativeText({}, seven);
    EXPECT_TRUE(text.startsWith(QStringLiteral("7 media files were left out"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("\u201Cphotos/5.jpeg\u201D, and 2 more"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("photos/6.jpeg")));
}

TEST(ImportMenuTexts, entries_cut_short_and_a_document_nested_too_deep_are_told)
{
    // The total of 3 is passed apart from the two known texts. One is quoted, the empty one
    // becomes "an entry without text", and 3 less 2 leaves "and 1 more".
    const QString cut = QMXMenuImportJournal::skippedInformativeText({}, {}, {}, 0, { "Long day", "" }, 3);
    EXPECT_EQ(cut,
        QString::fromUtf8("3 entries were too long to be kept whole and lost the end of their text: \u201CLong "
                          "day\u201D, an entry without text, and 1 more"));
    // The file's name is passed beside the error and opens the message. The error's own text,
    // "deep", must not be what the user reads.
    const QString deep = QMXImportErrorText(
        QMError::withDescription(QMImportJSONErrorDomain, QMImportJSONTooDeepError, QStringLiteral("deep")),
        QStringLiteral("Deep.zip"));
    EXPECT_EQ(deep,
        QString::fromUtf8("\u201CDeep.zip\u201D could not be read: its JSON text nests values more than 256 deep, "
                          "which no journal export does. Export the journal again and import the new file."));
}

TEST_F(ImportMenu, the_csv_item_asks_for_a_csv_file_and_its_import_opens_the_new_journal)
{
    menu->menuNeedsUpdate();
    menu->actions().at(4)->trigger();
    settle();
    auto* panel = qobject_cast<QFileDialog*>(attached());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), QStringLiteral("CSVImportOpenPanel"));
    EXPECT_TRUE(panel->nameFilters().first().contains(QStringLiteral("*.csv")))
        << panel->nameFilters().join(' ').toStdString();
    // Choosing a file in the panel is not played through. The panel is dismissed and the import is
    // started directly with a URL below.
    panel->reject();
    settle();

    // The file's name really contains "%20", as fromLocalFile takes a percent sign literally, and
    // the journal must still be called "Harbour Days". The quoted "Back, home" checks that a comma
    // inside quotes does not start a new column.
    const QString path = writeFile(QStringLiteral("Harbour%20Days.csv"),
        "date,text\n2021-03-04T05:06:07.089Z,Harbour walk\n2021-03-05T10:00:00.000Z,\"Back, home\"\n");
    menu->importCSVFromURL(QUrl::fromLocalFile(path));
    platform::Alert* alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText(), QStringLiteral("Journal Imported"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("2 entries"));
    alert->buttons().first()->click();
    settle();
    const QSet<QMJournal*> shown = controller->selectedJournals();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ((*shown.begin())->name(), QStringLiteral("Harbour Days"));
}

TEST_F(ImportMenu, a_csv_file_with_a_wrong_header_says_why)
{
    // Column names are matched with their case: "Date" does not count as "date", so the import
    // stops at the header although the row below it is valid.
    menu->importCSVFromURL(
        QUrl::fromLocalFile(writeFile(QStringLiteral("Wrong.csv"), "Date,Text\n2021-03-04T05:06:07.089Z,x\n")));
    platform::Alert* alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText(), QStringLiteral("Unable to import file"));
    EXPECT_EQ(
        alert->informativeText(), QString::fromUtf8("The file has no \u201Cdate\u201D column in its first line."));
    // The failure must not leave an empty journal behind under the file's name.
    EXPECT_EQ(QMJournal::existingJournalWithName(QStringLiteral("Wrong"), model->mainContext()), nullptr);
}

TEST_F(ImportMenu, ok_next_to_open_leaves_the_window_as_it_was)
{
    menu->importJSONFromURL(QUrl::fromLocalFile(writeFile(QStringLiteral("Walks.json"), twoEntryDocument)));
    platform::Alert* alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    // The last button is OK, which only closes the alert.
    alert->buttons().last()->click();
    settle();
    EXPECT_TRUE(controller->selectedJournals().isEmpty());
    // Not opening the journal changes the selection only; both entries have been stored all the
    // same.
    EXPECT_EQ(storedTexts().size(), 2);
}

TEST_F(ImportMenu, a_failed_json_import_says_why_instead_of_journal_imported)
{
    // The text breaks off inside the first entry, so it is no complete JSON document.
    const QString path = writeFile(QStringLiteral("Broken.json"), R"({"metadata":{},"entries":[{"text": )");
    menu->importJSONFromURL(QUrl::fromLocalFile(path));
    platform::Alert* alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText(), QStringLiteral("Unable to import file"));
    EXPECT_FALSE(alert->informativeText().isEmpty());
    EXPECT_EQ(QMJournal::existingJournalWithName(QStringLiteral("Broken"), model->mainContext()), nullptr);
}

TEST_F(ImportMenu, a_failed_import_names_the_file_and_what_to_do_in_plain_words)
{
    struct Case {
        const char* fileName;
        QByteArray content;
        const char* says; // part of the alert's text
    };
    const Case cases[] = {
        { "Notes.zip", "this is no archive", "is not a journal export" },
        { "Broken.json", R"({"metadata":{},"entries":[{"text": )", "its JSON text is damaged or incomplete" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        menu->importJSONFromURL(QUrl::fromLocalFile(writeFile(QString::fromUtf8(c.fileName), c.content)));
        platform::Alert* alert = waitForAlert();
        ASSERT_NE(alert, nullptr);
        // Title and explanation are joined, so the checks below hold for the alert as a whole,
        // wherever a phrase stands.
        const QString shown = alert->messageText() + u'\n' + alert->informativeText();
        EXPECT_EQ(alert->messageText(), QStringLiteral("Unable to import file"));
        EXPECT_TRUE(shown.contains(QString::fromUtf8("\u201C%1\u201D").arg(QString::fromUtf8(c.fileName))))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.says))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Choose")) || shown.contains(QStringLiteral("Export the journal")))
            << "says what to do: " << shown.toStdString();
        // Traces of domains, error codes and the JSON parser that mean nothing to a user. The bare
        // bracket also rules out details added in parentheses.
        for (const char* internal : { "QMCore", "error 1", "json.exception", "parse_error", "Domain", "(" })
            EXPECT_FALSE(shown.contains(QLatin1String(internal))) << shown.toStdString();
        alert->buttons().first()->click();
        // Waits until this very alert has gone. Otherwise waitForAlert() in the next case could
        // return it again, with the previous file's text.
        EXPECT_TRUE(runUntil([&] { return attached() != alert; }));
    }
}

TEST_F(ImportMenu, cancel_on_the_progress_sheet_stops_the_importer_and_reports_nothing)
{
    std::shared_ptr<WaitingImporter> importer;
    QMXMenuImportJournal::setJSONImporterFactory([&](const QUrl& url) {
        importer = std::make_shared<WaitingImporter>(url);
        return importer;
    });
    menu->importJSONFromURL(QUrl::fromLocalFile(writeFile(QStringLiteral("Slow.json"), twoEntryDocument)));
    // The importer is tested for null before its flag is read. Once the flag is set the run is
    // held inside importFile, so the progress sheet stays up for the click.
    ASSERT_TRUE(runUntil([&] { return importer && importer->started.load(); }));
    auto* progress = qobject_cast<platform::ProgressSheet*>(attached());
    ASSERT_NE(progress, nullptr);
    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
    // The click must mark the importer as cancelled at once; no events are processed between the
    // two lines.
    EXPECT_TRUE(importer->isCancelled());
    // The run ends by itself; no alert follows a cancelled import.
    ASSERT_TRUE(runUntil([&] { return importer.use_count() == 1; }));
    settle();
    EXPECT_EQ(attached(), nullptr);
    EXPECT_TRUE(importer->error() && importer->error()->is(QMCocoaErrorDomain, QMUserCancelledError));
}

TEST_F(ImportMenu, a_chosen_folder_that_is_no_legacy_journal_ends_in_the_migrators_error)
{
    // This path is only put together, never created, so there is no journal for the migrator to
    // open.
    const QString missing = QDir(folder).filePath(QStringLiteral("Missing.quillmark"));
    QMXMainWindowControllerImport::of(*controller).importFromQuillmarkClassicWithFileURL(QUrl::fromLocalFile(missing));
    QMXDataMigrationSheetController* sheet = nullptr;
    ASSERT_TRUE(
        runUntil([&] { return (sheet = qobject_cast<QMXDataMigrationSheetController*>(attached())) != nullptr; }));
    EXPECT_FALSE(sheet->passwordField()->isVisibleTo(sheet));
    // The migration sheet comes up even for a missing folder. The error shows after Import is
    // pressed and has to name the folder that was chosen.
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    platform::Alert* alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->messageText().contains(QStringLiteral("Missing.quillmark")))
        << alert->messageText().toStdString();
    alert->buttons().first()->click();
    settle();
    EXPECT_TRUE(storedTexts().isEmpty());
}

TEST_F(ImportMenu, every_menu_bars_import_submenu_gets_the_five_items)
{
    // The wiring goes in before the menu bar is filled, so that the Import submenu made by
    // populate gets its items from it.
    QMXImportWiring::install([this] { return controller.get(); });
    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    QMenu* import = QMXMainMenu::importMenu(&bar);
    ASSERT_NE(import, nullptr);
    QStringList titles;
    // Unlike in the tests above, the submenu is neither opened nor told to update here, so the
    // items have to be there as soon as the bar is filled.
    for (QAction* action : import->actions())
        titles.append(action->text());
    EXPECT_EQ(
        titles, (QStringList { "JSON Zip File…", "Classic File…", "Classic App…", "Plain Text File…", "CSV File…" }));
    import->actions().at(3)->trigger();
    settle();
    auto* panel = qobject_cast<QFileDialog*>(attached());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->nameFilters().first(), QStringLiteral("Text Format (.txt) (*.txt)"));
    panel->reject();
    settle();
    // The wiring holds a lambda that points to this fixture. An empty builder keeps menu bars
    // filled by later tests from calling it after the fixture has gone.
    QMXMainMenu::setImportMenuBuilder({});
}

TEST_F(ImportMenu, open_journals_shows_the_names_that_still_match_and_nothing_when_none_does)
{
    QMJournal* home = QMJournal::insertInManagedObjectContext(&model->mainContext());
    home->setName(QStringLiteral("Home"));
    ASSERT_TRUE(model->mainContext().save().ok());
    // Names without a journal are passed over without an error: "Gone" drops out and "Home" is
    // still found. This matters when a journal is renamed or deleted while the alert is open.
    EXPECT_EQ(QMXMenuImportJournal::journalsNamed({ "Gone", "Home" }, *controller), QList<QMJournal*> { home });
    EXPECT_TRUE(QMXMenuImportJournal::journalsNamed({ "Gone" }, *controller).isEmpty());
}

} // namespace
