// The export user interface: the order and names of exports, the plain-text
// layout, the Export submenu, the export sheet with its formats, the
// archive formats and the PDF format end to end, printing's paper, and the
// print preview's pages as a screen reader names them.

#include "EntryActionsTestSupport.h"

#include "QMXKit/DataModel/QMXImageCacheDatasource.h"

#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/EntryActions/ExportAccViewController.h"
#include "QMXKit/EntryActions/ExportUtils.h"
#include "QMXKit/EntryActions/QMXExporter.h"
#include "QMXKit/EntryActions/QMXMenuExportEntry.h"
#include "QMXKit/EntryActions/QMXPresswickPDFExporter.h"
#include "QMXKit/EntryActions/tests/PrintedPages.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/foundation/Files/QMZipHelper.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <poppler/qt6/poppler-qt6.h>

#include <cerrno>
#include <memory>
#include <optional>

using namespace entryactionstest;

namespace {

// Tests built on this fixture run real exports and prints but keep the desktop out of it: requests
// to show or open a file land in two lists instead of a file manager or viewer. Whatever a test
// installs process-wide through the fixture (those two handlers, the print runner, the shared
// image cache) is taken back in TearDown, so that the next test starts without it.
class QMXExportersTest : public EntryActionsFixture {
protected:
    // Both handlers capture this fixture and write into its lists, so they must not outlast it.
    // TearDown replaces them with empty ones for that reason.
    void SetUp() override
    {
        QMXSetRevealFileHandler([this](const QUrl& file) { revealed.append(file); });
        QMXSetOpenFileHandler([this](const QUrl& file) { opened.append(file); });
    }
    void TearDown() override
    {
        // Only longEntryWithPhoto() fills `images`. In tests that never call it, the shared cache
        // is left exactly as it was.
        if (images)
            QMImageCache::setSharedImageCache(nullptr);
        QMXSetRevealFileHandler({});
        QMXSetOpenFileHandler({});
        QMXPresswickPDFExporter::setPrintRunner({});
    }
    // Joins a name to the fixture's directory and does nothing on disk. A test may therefore name
    // a place that does not exist, such as "no/such/folder/export.zip", to provoke a failure.
    QString path(const QString& name) const { return QDir(directory).filePath(name); }

    // Prints `entry` as "Print to File" into `file`, as the print dialog sets
    // it, and waits until the printing has ended; false when it did not.
    [[nodiscard]] bool printToFile(QMEntry* entry, const QString& file)
    {
        // The runner stands in for the print dialog: returning true means the user accepted,
        // returning false means the dialog was cancelled. It holds `file` by value because it
        // stays installed after this method has returned, until TearDown or another runner
        // replaces it.
        QMXPresswickPDFExporter::setPrintRunner([file](QPrinter& printer, const QString&, bool) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        });
        // This handle keeps the exporter alive through both waits below, while the rendering and
        // then the printing are still going on.
        auto printing = std::make_shared<QMXPresswickPDFExporter>();
        printing->setPresentationWindow(&window);
        // Empty means that the completion has not been called yet, which a plain bool could not
        // tell apart from a render that failed.
        std::optional<bool> success;
        printing->printEntries({ entry }, [&](bool ok, const std::optional<QMError>&) { success = ok; });
        // The order of the two conditions matters: `*success` may be read only once the wait has
        // shown that it holds a value. A wait that runs out and a failed render both end here.
        if (!waitFor([&] { return success.has_value(); }) || !*success)
            return false;
        // Printing has two stages. printEntries() renders the entries first, and only after its
        // success may the result go to the printer. The returned value tells that printing came to
        // an end, not that a file was written: for an unwritable path this method still returns
        // true and the failure shows up as an alert.
        printing->runPrintOperation();
        return waitFor([&] { return !printing->isPrinting(); });
    }

    // A long entry with a flat-coloured photo between its paragraphs, shown
    // through the program's own image cache as it prints.
    QMEntry* longEntryWithPhoto(const QString& firstHalf, const QString& secondHalf, const QColor& colour)
    {
        // The cache gets its datasource before it becomes the shared one, so nobody can reach it
        // through the shared pointer while it has no source of images. Keeping it in the member is
        // also what tells TearDown to withdraw it.
        images = QMImageCache::create(QUrl::fromLocalFile(path(QStringLiteral("Images"))));
        images->setDatasource(std::make_shared<QMXImageCacheDatasource>());
        QMImageCache::setSharedImageCache(images);
        // The entry starts with empty text because its whole body, the two halves with the photo
        // between them, is set in the next step.
        QMEntry* made = entry(travel, day(3, 1), QString());
        printedpages::setBodyWithPhoto(
            context(), *made, firstHalf, colour, path(QStringLiteral("harbour.png")), secondHalf);
        saveIfPossible(context());
        return made;
    }

    // Files asked to be shown, in the order of the requests. Comparing the list with a single URL
    // therefore also proves that the request was not made twice.
    QList<QUrl> revealed;
    QList<QUrl> opened;
    std::shared_ptr<QMImageCache> images;
};

// The three times cover the turns of a twelve-hour clock. 9:05 gives "9-05-AM", with no zero
// before the hour but one in the minutes; 21:41 becomes 9-41-PM; midnight is 12-00-AM, not 0. The
// month comes before the day, so 7 March reads 03-07.
TEST(ExportUtilsTest, the_suggested_name_is_the_date_and_the_time_of_now)
{
    struct Case {
        QTime time;
        const char* expected;
    };
    for (const Case& c : { Case { QTime(9, 5), "03-07-2024_9-05-AM" }, Case { QTime(21, 41), "03-07-2024_9-41-PM" },
             Case { QTime(0, 0), "03-07-2024_12-00-AM" } }) {
        EXPECT_EQ(
            ExportUtils::suggestedFileName(QDateTime(QDate(2024, 3, 7), c.time)), QString::fromLatin1(c.expected));
    }
}

TEST_F(QMXExportersTest, entries_export_oldest_first_and_equal_dates_by_identifier)
{
    // The two entries of 1 March are created and passed with "BBBB" before "AAAA", so keeping the
    // given order would fail. They also belong to different journals, which shows that the journal
    // plays no part in the order.
    QMEntry* late = entry(travel, day(3, 9), QStringLiteral("late"));
    QMEntry* b = entry(travel, day(3, 1), QStringLiteral("b"));
    QMEntry* a = entry(home, day(3, 1), QStringLiteral("a"));
    b->setUuid(QStringLiteral("BBBB"));
    a->setUuid(QStringLiteral("AAAA"));
    EXPECT_EQ(ExportUtils::sortEntriesForExport({ late, b, a }), (QList<QMEntry*> { a, b, late }));
}

TEST_F(QMXExportersTest, the_plain_text_layout_has_labelled_lines_then_the_text)
{
    QMXExporterTXT exporter;
    // The expected date comes from the exporter's own formatter, so the test checks the layout
    // without depending on how the machine writes dates.
    const QString date = exporter.dateFormatter().stringFromDate(day(3, 1));
    QMEntry* plain = entry(travel, day(3, 1), QStringLiteral("Just words"));
    // An entry without tags or star has no line for them at all, not an empty one. What remains is
    // the date line, one empty line and the text.
    EXPECT_EQ(QString::fromUtf8(exporter.dataForEntry(plain)), QStringLiteral("\tDate:\t%1\n\nJust words").arg(date));

    QMEntry* starred = entry(travel, day(3, 2), QStringLiteral("Shining"));
    starred->setStarredValue(true);
    // The tags are added out of order and in mixed case, so neither the order of adding nor a list
    // with its capitals lost would match "Apple, mango, zebra".
    starred->addTagsWithTagNames({ QStringLiteral("zebra"), QStringLiteral("Apple"), QStringLiteral("mango") });
    const QString starredDate = exporter.dateFormatter().stringFromDate(day(3, 2));
    EXPECT_EQ(QString::fromUtf8(exporter.dataForEntry(starred)),
        QStringLiteral("\tDate:\t%1\n\tTags:\tApple, mango, zebra\n\tStarred\n\nShining").arg(starredDate));

    // Tags come in the collation of the language, never in code order,
    // even where the interface runs in the C locale.
    const QLocale previous;
    // `previous` is a copy of the default locale at the moment it is constructed, so it has to be
    // taken before this call. The default belongs to the whole process, hence it is put back as
    // soon as the text is made, before anything is checked.
    QLocale::setDefault(QLocale::c());
    QMEntry* accented = entry(travel, day(3, 3), QStringLiteral("Sweet"));
    // In code order "éclair" would come last, since é has a higher code than z: Banana, zebra,
    // éclair. Collation puts it between the other two, so this set tells the two orders apart.
    accented->addTagsWithTagNames({ QStringLiteral("zebra"), QStringLiteral("éclair"), QStringLiteral("Banana") });
    const QString accentedText = QString::fromUtf8(exporter.dataForEntry(accented));
    QLocale::setDefault(previous);
    EXPECT_TRUE(accentedText.contains(QStringLiteral("\tTags:\tBanana, éclair, zebra\n")))
        << accentedText.toStdString();

    // Oldest first, exactly one empty line between two entries.
    EXPECT_EQ(exporter.exportEntriesAsString({ starred, plain }),
        QString::fromUtf8(exporter.dataForEntry(plain)) + QStringLiteral("\n\n")
            + QString::fromUtf8(exporter.dataForEntry(starred)));
}

TEST_F(QMXExportersTest, the_export_submenu_has_four_formats_built_once)
{
    QList<QMXExportFormat> chosen;
    QMXMenuExportEntry* menu = QMXMenuExportEntry::exportMenuWithExportBlock(
        [&](QMXMenuExportEntry*, QMXExportFormat format) { chosen.append(format); }, &window);
    // Updating twice imitates a menu that is opened twice. If the items were added on each update,
    // the list of titles below would hold eight instead of four.
    menu->menuNeedsUpdate();
    menu->menuNeedsUpdate();
    QStringList titles;
    for (QAction* item : menu->actions())
        titles.append(item->text());
    EXPECT_EQ(titles, (QStringList { "JSON", "PDF", "Plain Text / Markdown", "CSV" }));
    // Each item must pass on its own format. Triggering them in this order and comparing the whole
    // list would reveal two items that share a format or one that reports twice.
    menu->itemForFormat(QMXExportFormat::pdf)->trigger();
    menu->itemForFormat(QMXExportFormat::txt)->trigger();
    menu->itemForFormat(QMXExportFormat::csv)->trigger();
    EXPECT_EQ(chosen, (QList<QMXExportFormat> { QMXExportFormat::pdf, QMXExportFormat::txt, QMXExportFormat::csv }));
    EXPECT_EQ(menu->targetWindow(), &window) << "the main window when none is set";
}

TEST_F(QMXExportersTest, nothing_to_export_says_so_and_opens_no_panel)
{
    // With an empty list the format and the suggested name make no difference: the user gets an
    // alert and the window must have no file panel among its children.
    ExportUtils::afterDownload_runExportSheetForWindow(&window, {}, QString(), false, QMXExportFormat::json);
    settle();
    platform::Alert* alert = shownAlert(QStringLiteral("NothingToExportAlert"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText(), QStringLiteral("Nothing to export!"));
    EXPECT_EQ(window.findChild<QFileDialog*>(), nullptr);
}

TEST_F(QMXExportersTest, the_sheet_lists_the_chosen_format_first_and_follows_a_change_of_format)
{
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("one"));
    ExportUtils::afterDownload_runExportSheetForWindow(
        &window, { one }, QStringLiteral("My Export"), false, QMXExportFormat::pdf);
    settle();
    ExportAccViewController* controller = ExportUtils::currentExportController();
    ASSERT_NE(controller, nullptr);
    // Asking for PDF moves it to the front, while the others keep the order of the Export submenu:
    // JSON, plain text, CSV. The label names the kind of file that is written, which is a ZIP
    // archive for all but PDF.
    EXPECT_EQ(controller->availableFileFormats(),
        (QStringList { "PDF (.pdf)", "JSON (.zip)", "Plain Text / Markdown (.zip)", "CSV (.zip)" }));
    QFileDialog* panel = controller->savePanel();
    EXPECT_TRUE(panel->isVisible());
    // The format list and the PDF options need Qt's own panel to stand in.
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(panel->nameFilters(), QStringList { QStringLiteral("PDF document (*.pdf)") });
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Export"));
    EXPECT_EQ(panel->labelText(QFileDialog::FileName), QStringLiteral("Export file name:"));
    // isVisibleTo() asks whether the options are shown within the panel, so the answer does not
    // hang on whether the panel itself is on the screen.
    EXPECT_TRUE(controller->pdfOptions()->isVisibleTo(panel));
    EXPECT_TRUE(controller->presswickExporter());

    // One change of format has to carry through to everything that depends on it: the exporter,
    // the file filter, the label of the name field and the PDF options, which disappear. The
    // window title alone stays the same.
    controller->fileFormatButton()->setCurrentText(QStringLiteral("JSON (.zip)"));
    EXPECT_EQ(controller->selectedExporter()->format(), QMXExportFormat::json);
    EXPECT_EQ(panel->nameFilters(), QStringList { QStringLiteral("ZIP archive (*.zip)") });
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Export")) << "a dialog title takes no colon";
    EXPECT_EQ(panel->labelText(QFileDialog::FileName), QStringLiteral("Export zip file name:"));
    EXPECT_FALSE(controller->pdfOptions()->isVisibleTo(panel));
    EXPECT_FALSE(controller->presswickExporter());
    // Rejecting closes the panel without an export, so the test leaves no open sheet behind.
    panel->reject();
    settle();
}

TEST_F(QMXExportersTest, the_font_sizes_and_page_sizes_offered)
{
    // 8.5 is the only half size. From 9 to 21 the sizes go up in whole steps, which makes sixteen
    // in all.
    QList<double> expected { 7, 8, 8.5 };
    for (int size = 9; size <= 21; ++size)
        expected.append(size);
    EXPECT_EQ(ExportAccViewController::avaliableFontSizes(), expected);
    // The sizes are in inches. A tag beyond the known ones gives no size instead of falling back
    // to one, so a caller has to handle the empty result.
    EXPECT_EQ(ExportAccViewController::pageSizeForTag(0), QMXExportPageSize::exportPageSizeForWidth(8.5, 11));
    EXPECT_EQ(ExportAccViewController::pageSizeForTag(2), QMXExportPageSize::exportPageSizeForWidth(8.3, 11.7));
    EXPECT_EQ(ExportAccViewController::pageSizeForTag(3), std::nullopt);
}

TEST_F(QMXExportersTest, a_json_export_writes_the_archive_and_offers_to_show_it)
{
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("first"));
    QMEntry* two = entry(home, day(3, 2), QStringLiteral("second"));
    const QUrl url = QUrl::fromLocalFile(path(QStringLiteral("export.zip")));
    ExportUtils::runExporter(QMXMakeExporter(QMXExportFormat::json), { one, two }, url, false, &window);
    // The export finishes some time after runExporter() has returned, so the file may be looked at
    // only once the alert has appeared.
    ASSERT_TRUE(waitFor([] { return shownAlert(QStringLiteral("ExportCompletedAlert")) != nullptr; }));
    EXPECT_TRUE(QFile::exists(url.toLocalFile()));
    platform::Alert* alert = shownAlert(QStringLiteral("ExportCompletedAlert"));
    EXPECT_EQ(alert->messageText(), QStringLiteral("Export completed"));
    EXPECT_EQ(buttonTitles(*alert), (QStringList { "OK", "Show .zip in File Manager" }));
    EXPECT_TRUE(revealed.isEmpty()) << "only the second button shows it";
    // The button is picked by its position, which the check of the titles above has just
    // established.
    alert->buttons().at(1)->click();
    settle();
    EXPECT_EQ(revealed, QList<QUrl> { url });
}

TEST_F(QMXExportersTest, a_plain_text_export_shows_the_archive_in_the_file_manager)
{
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("Plain words"));
    const QUrl url = QUrl::fromLocalFile(path(QStringLiteral("text.zip")));
    ExportUtils::runExporter(QMXMakeExporter(QMXExportFormat::txt), { one }, url, false, &window);
    // Unlike the JSON export, this one shows its archive without a button being pressed, so the
    // request to reveal the file is itself the sign that the export is done.
    ASSERT_TRUE(waitFor([&] { return !revealed.isEmpty(); }));
    EXPECT_EQ(revealed, QList<QUrl> { url });
    QFile archive(url.toLocalFile());
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const QByteArray bytes = archive.readAll();
    // A ZIP archive begins with these two letters and keeps the names of its files uncompressed in
    // its headers. That is why the raw bytes can be searched for ".txt" without unpacking
    // anything.
    EXPECT_TRUE(bytes.startsWith("PK")) << "a ZIP archive";
    EXPECT_TRUE(bytes.contains(".txt")) << "holding the text file";
}

TEST_F(QMXExportersTest, a_csv_export_writes_one_file_per_journal_and_shows_the_archive)
{
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("Walked the ridge"));
    QMEntry* two = entry(home, day(3, 2), QStringLiteral("Baked bread"));
    const QUrl url = QUrl::fromLocalFile(path(QStringLiteral("table.zip")));
    ExportUtils::runExporter(QMXMakeExporter(QMXExportFormat::csv), { one, two }, url, true, &window);
    ASSERT_TRUE(waitFor([&] { return !revealed.isEmpty(); }));
    EXPECT_EQ(revealed, QList<QUrl> { url });
    const QString unpacked = path(QStringLiteral("unpacked"));
    // The rows inside an archive may be compressed, so unlike the plain-text test this one has to
    // unpack before it can look for words.
    ASSERT_TRUE(unzipFileAtPath(url.toLocalFile(), unpacked).ok());
    QStringList csvFiles = QDir(unpacked).entryList({ QStringLiteral("*.csv") }, QDir::Files);
    csvFiles.sort();
    EXPECT_EQ(csvFiles, (QStringList { "Home.csv", "Travel.csv" }));
    QFile travelFile(QDir(unpacked).filePath(QStringLiteral("Travel.csv")));
    ASSERT_TRUE(travelFile.open(QIODevice::ReadOnly));
    const QByteArray travelRows = travelFile.readAll();
    EXPECT_TRUE(travelRows.contains("Walked the ridge"));
    EXPECT_FALSE(travelRows.contains("Baked bread")) << "each journal's entries in its own file";
    // Both rows end in a line break, the last one included, and the entry's text has none of its
    // own. One entry thus gives exactly two.
    EXPECT_EQ(travelRows.count('\n'), 2) << "the header row and one entry";
}

TEST_F(QMXExportersTest, a_failed_archive_export_tells_the_user_why)
{
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("lost"));
    // The parent folders are missing as well, so the archive has nowhere to go. The test expects
    // an error with a text, and neither a completion alert nor a file shown.
    const QUrl url = QUrl::fromLocalFile(path(QStringLiteral("no/such/folder/export.zip")));
    ExportUtils::runExporter(QMXMakeExporter(QMXExportFormat::json), { one }, url, false, &window);
    ASSERT_TRUE(waitFor([] { return shownAlert(QStringLiteral("ExportErrorAlert")) != nullptr; }));
    EXPECT_FALSE(shownAlert(QStringLiteral("ExportErrorAlert"))->messageText().isEmpty());
    EXPECT_EQ(shownAlert(QStringLiteral("ExportCompletedAlert")), nullptr);
    EXPECT_TRUE(revealed.isEmpty());
}

TEST_F(QMXExportersTest, an_export_into_a_folder_that_cannot_be_written_names_the_folder_and_what_to_do)
{
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("A day by the sea"));
    // A folder this process cannot write to, whoever it runs as.
    QString folder = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permission bits do not stop a process that runs as root, so writing is really tried. If the
    // probe opens, it is removed and /proc takes the place of the folder, because not even root
    // can create ordinary files there.
    if (QFile probe(QDir(folder).filePath(QStringLiteral("probe"))); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        folder = QStringLiteral("/proc");
    }
    for (const QMXExportFormat format : { QMXExportFormat::pdf, QMXExportFormat::json }) {
        SCOPED_TRACE(int(format));
        const QUrl url = QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("entries.out")));
        ExportUtils::runExporter(QMXMakeExporter(format), { one }, url, false, &window);
        ASSERT_TRUE(waitFor([] { return shownAlert(QStringLiteral("ExportErrorAlert")) != nullptr; }));
        platform::Alert* alert = shownAlert(QStringLiteral("ExportErrorAlert"));
        EXPECT_EQ(alert->messageText(), QStringLiteral("Export Problem"));
        const QString text = alert->informativeText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("The export could not be completed. "))) << text.toStdString();
        // The message must name the folder in curly quotes and, separately, the file, so the user
        // can tell which place refused the export.
        EXPECT_TRUE(text.contains(QString::fromUtf8("\u201C%1\u201D").arg(folder))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("entries.out"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Choose a folder you can write to"))) << text.toStdString();
        // Names from inside the program must not reach the user. The title and the text are
        // searched together, since either could carry them.
        for (const char* internal : { "multipleErrors", "dataConsumer", "CGDataConsumer", "Domain", "QMCore", "([" })
            EXPECT_FALSE((alert->messageText() + text).contains(QLatin1String(internal))) << text.toStdString();
        EXPECT_EQ(shownAlert(QStringLiteral("ExportCompletedAlert")), nullptr);
        // The alert must be gone before the next format runs. Otherwise the next wait would find
        // this old alert at once and check the wrong export.
        alert->buttons().first()->click();
        ASSERT_TRUE(waitFor([] { return shownAlert(QStringLiteral("ExportErrorAlert")) == nullptr; }));
    }
    // The locked folder is named afresh because `folder` may point to /proc by now. With write
    // permission back, the folder can be cleaned up like any other.
    QFile::setPermissions(
        path(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(QMXExportersTest, an_export_onto_a_full_disk_says_the_disk_is_full_and_leaves_nothing)
{
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("A day by the sea"));
    QMEntry* two = entry(home, day(3, 2), QStringLiteral("Baked bread"));
    // The disk fills as the finished file would take its name.
    platform::AtomicFile::setHooks({ .beforeRename = [](const QString&) { return ENOSPC; } });
    const struct {
        QMXExportFormat format;
        const char* file;
    } cases[] = {
        { QMXExportFormat::json, "entries.zip" },
        { QMXExportFormat::csv, "table.zip" },
        { QMXExportFormat::txt, "text.zip" },
        { QMXExportFormat::pdf, "entries.pdf" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each format gets a folder of its own, for instance "full-table.zip", so anything found
        // there afterwards can only come from that export.
        const QString folder = path(QStringLiteral("full-") + QString::fromLatin1(c.file));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QUrl url = QUrl::fromLocalFile(QDir(folder).filePath(QString::fromLatin1(c.file)));
        ExportUtils::runExporter(QMXMakeExporter(c.format), { one, two }, url, false, &window);
        ASSERT_TRUE(waitFor([] { return shownAlert(QStringLiteral("ExportErrorAlert")) != nullptr; }));
        platform::Alert* alert = shownAlert(QStringLiteral("ExportErrorAlert"));
        const QString text = alert->informativeText();
        EXPECT_TRUE(text.contains(QString::fromUtf8("because the disk that holds the folder \u201C%1\u201D is full")
                                      .arg(QDir::toNativeSeparators(folder))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.file))) << text.toStdString();
        // These phrases belong to other explanations. The text has to give the full disk as the
        // cause and must not bury it under a more general complaint about the archive, the drawing
        // or the folder.
        for (const char* wrong :
            { "fewer entries", "could not be drawn", "Unable to make archive", "cannot be written" })
            EXPECT_FALSE(text.contains(QLatin1String(wrong))) << text.toStdString();
        // Hidden and system files are listed too, since a temporary file may have a name starting
        // with a dot. The entries "." and ".." are left out, as they would keep the list from ever
        // being empty.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList())
            << "nothing half-made is left";
        alert->buttons().first()->click();
        ASSERT_TRUE(waitFor([] { return shownAlert(QStringLiteral("ExportErrorAlert")) == nullptr; }));
    }
    platform::AtomicFile::setHooks({});
}

// A user who cancels needs no error message, so a render failure made up of nothing but
// cancellations yields no error, and neither does an empty list. One real error among the
// cancellations is enough to have it reported.
TEST(QMXPresswickPDFExporterRules, a_cancelled_render_reports_no_error_and_any_other_failure_does)
{
    using E = QMPDFContextError;
    struct Case {
        const char* name;
        E error;
        bool reported;
    };
    const QList<Case> cases = {
        { "cancelled", E::cancelled(), false },
        { "only cancellations", E::multipleErrors({ E::cancelled(), E::cancelled() }), false },
        { "an empty list", E::multipleErrors({}), false },
        { "a cancellation and a limit", E::multipleErrors({ E::cancelled(), E::limitsReached() }), true },
        { "an entry that cannot be drawn", E::appendEntry(QStringLiteral("loop")), true },
        { "no data model", E::noDataModel(), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMXPresswickPDFExporter::errorForRenderFailure(c.error).has_value(), c.reported) << c.name;
}

TEST(QMXPresswickPDFExporterRules, printing_uses_the_export_page_size_else_a_narrow_letter_without_margins)
{
    QMXPresswickPDFExporter exporter;
    // With no size set, printing uses 604.8 x 792 points, which is 8.4 x 11 inches at 72 points an
    // inch. A chosen size is converted the same way: 5.5 x 8.5 inches give 396 x 612.
    EXPECT_EQ(exporter.printPaperSizeInPoints(), QSizeF(604.8, 792));
    exporter.setExportPageSize(QMXExportPageSize::exportPageSizeForWidth(5.5, 8.5));
    EXPECT_EQ(exporter.printPaperSizeInPoints(), QSizeF(396, 612));
    QPrinter printer;
    exporter.configurePrinter(printer);
    // The size is read back from the printer, not from the exporter, to show that it really was
    // applied. One point of tolerance leaves room for rounding in the printer's page size.
    const QSizeF paper = printer.pageLayout().pageSize().size(QPageSize::Point);
    EXPECT_NEAR(paper.width(), 396, 1);
    EXPECT_NEAR(paper.height(), 612, 1);
    EXPECT_EQ(printer.pageLayout().margins(QPageLayout::Point), QMarginsF(0, 0, 0, 0));
}

TEST_F(QMXExportersTest, a_pdf_export_renders_the_entries_and_offers_to_view_or_show_the_file)
{
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("A day by the sea"));
    QMEntry* two = entry(travel, day(3, 5), QStringLiteral("Back home"));
    const QUrl url = QUrl::fromLocalFile(path(QStringLiteral("entries.pdf")));
    // The test keeps its own handle on the exporter so that it can look at the PDF context after
    // the export has ended.
    const std::shared_ptr<QMXJournalExporter> exporter = QMXMakeExporter(QMXExportFormat::pdf);
    ExportUtils::runExporter(exporter, { two, one }, url, false, &window);
    ASSERT_TRUE(waitFor([] { return shownAlert(QStringLiteral("ExportCompletedAlert")) != nullptr; }));
    auto* pdf = dynamic_cast<QMXPresswickPDFExporter*>(exporter.get());
    ASSERT_TRUE(pdf && pdf->pdfContext());
    EXPECT_NE(dynamic_cast<QMXEntryEditorView*>(&pdf->pdfContext()->view()), nullptr)
        << "entries are laid out as the editor shows them";
    QFile file(url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    platform::Alert* alert = shownAlert(QStringLiteral("ExportCompletedAlert"));
    EXPECT_EQ(buttonTitles(*alert), (QStringList { "OK", "View PDF", "Show PDF in File Manager" }));
    // This is the "View PDF" button. It must go to the open handler alone, which is why the list
    // of revealed files is checked to be still empty.
    alert->buttons().at(1)->click();
    settle();
    EXPECT_EQ(opened, QList<QUrl> { url });
    EXPECT_TRUE(revealed.isEmpty());
}

TEST_F(QMXExportersTest, print_preview_renders_a_temporary_file_and_previews_it_without_the_print_dialog)
{
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("To print"));
    // The runner copies out what the test needs while it is being called, instead of holding on to
    // the printer.
    struct Printed {
        QString path;
        bool preview = false;
        QSizeF paper;
    };
    QList<Printed> printed;
    QMXPresswickPDFExporter::setPrintRunner([&](QPrinter& printer, const QString& pdfPath, bool preview) {
        printed.append({ pdfPath, preview, printer.pageLayout().pageSize().size(QPageSize::Point) });
        return false; // the dialog cancelled
    });
    auto exporter = std::make_shared<QMXPresswickPDFExporter>();
    exporter->setPresentationWindow(&window);
    std::optional<bool> success;
    exporter->previewEntries({ one }, [&](bool ok, const std::optional<QMError>&) { success = ok; });
    // The preview flag is set as soon as previewEntries() returns, before the rendering has
    // finished.
    EXPECT_TRUE(exporter->previewOnly());
    ASSERT_TRUE(waitFor([&] { return success.has_value(); }));
    ASSERT_TRUE(*success);
    exporter->runPrintOperation();
    ASSERT_EQ(printed.size(), 1);
    // previewEntries() is given no path, so the exporter picks the output file itself. The runner
    // must receive that very file.
    EXPECT_EQ(printed[0].path, exporter->outputURL().toLocalFile());
    EXPECT_TRUE(printed[0].preview);
    EXPECT_NEAR(printed[0].paper.width(), 604.8, 1);
    EXPECT_NEAR(printed[0].paper.height(), 792, 1);

    // Print keeps a chosen file and shows the print dialog.
    auto printing = std::make_shared<QMXPresswickPDFExporter>();
    printing->setPresentationWindow(&window);
    // The variable is used a second time. Without the reset it would still hold the preview's
    // result and the next wait would end at once, before anything had been rendered for printing.
    success.reset();
    printing->printEntries({ one }, [&](bool ok, const std::optional<QMError>&) { success = ok; });
    ASSERT_TRUE(waitFor([&] { return success.has_value(); }));
    ASSERT_TRUE(*success);
    printing->runPrintOperation();
    ASSERT_EQ(printed.size(), 2);
    EXPECT_FALSE(printed[1].preview);
}

TEST_F(QMXExportersTest, printing_to_a_file_writes_the_pages_with_their_text_and_no_pictures_of_them)
{
    // Letter pairs that fonts like to join into one glyph (ti, fi, fl, ffi)
    // must still read as their letters.
    const QString text = QStringLiteral("The tide was out, fine flowers filled the office");
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("# Evening\n") + text);
    const QString printedFile = path(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(printToFile(one, printedFile));
    EXPECT_EQ(shownAlert(QStringLiteral("PrintFailedAlert")), nullptr);

    QFile file(printedFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "nothing was printed";
    const QByteArray bytes = file.readAll();
    const std::unique_ptr<Poppler::Document> document(Poppler::Document::loadFromData(bytes));
    ASSERT_TRUE(document && !document->isLocked());
    ASSERT_GE(document->numPages(), 1);
    QString printedText;
    // An empty rectangle asks Poppler for the text of the whole page. The pages are joined so that
    // the sentence is found whichever page it is on.
    for (int index = 0; index < document->numPages(); ++index)
        printedText += std::unique_ptr<Poppler::Page>(document->page(index))->text(QRectF()) + QLatin1Char('\n');
    // simplified() turns every run of white space into one space, so a sentence broken over
    // several lines still matches.
    EXPECT_TRUE(printedText.simplified().contains(text)) << "no text to find in: " << printedText.toStdString();
    // An entry without pictures prints without any: no page drawn as one.
    EXPECT_FALSE(bytes.contains("/Subtype /Image")) << "the pages were printed as pictures";
    const std::unique_ptr<Poppler::Page> first(document->page(0));
    EXPECT_NEAR(first->pageSizeF().width(), 604.8, 1) << "the paper of printing";
}

TEST_F(QMXExportersTest, printing_to_a_file_that_cannot_be_written_tells_the_user)
{
    QMEntry* one = entry(travel, day(3, 1), QStringLiteral("Nowhere to go"));
    const QString unwritable = path(QStringLiteral("no-such-folder/printed.pdf"));
    // A true result here means just that the printing ended. Whether it worked is told by the
    // alert, which is waited for separately.
    ASSERT_TRUE(printToFile(one, unwritable));
    platform::Alert* alert = nullptr;
    ASSERT_TRUE(waitFor([&] { return (alert = shownAlert(QStringLiteral("PrintFailedAlert"))) != nullptr; }))
        << "the failed print was not told";
    EXPECT_EQ(alert->messageText(), QStringLiteral("The entries could not be printed"));
    EXPECT_FALSE(QFileInfo::exists(unwritable));
    alert->buttons().at(0)->click();
    settle();
}

TEST_F(QMXExportersTest, cancelling_the_render_reports_failure_without_an_error)
{
    QList<QMEntry*> entries;
    for (int index = 0; index < 3; ++index)
        entries.append(entry(travel, day(3, index + 1), QStringLiteral("Entry %1").arg(index)));
    auto exporter = std::make_shared<QMXPresswickPDFExporter>();
    std::optional<bool> success;
    std::optional<QMError> error;
    exporter->exportEntries(entries, QUrl::fromLocalFile(path(QStringLiteral("cancelled.pdf"))),
        [&](bool ok, const std::optional<QMError>& failure) {
            success = ok;
            error = failure;
        });
    // The export is cancelled straight after it was started, before the test has waited for any of
    // it. The completion must still be called, since a caller that waits for it would otherwise
    // never hear the end.
    exporter->cancelExport();
    ASSERT_TRUE(waitFor([&] { return success.has_value(); }));
    EXPECT_FALSE(*success);
    // `error` is also empty when the completion never ran, so this check means something only
    // after the wait above has seen `success` filled.
    EXPECT_FALSE(error.has_value());
}

TEST_F(QMXExportersTest, exported_and_printed_entries_fill_the_text_column_whole_with_their_photo)
{
    // Long enough for several pages, with the photo in the middle; the
    // column of a letter page holds well over ten of these words a line.
    const QString firstHalf = printedpages::longEntryText(1, 24);
    // The first half has paragraphs 1 to 24, the second has 36 more starting at 25, sixty
    // together. The closing sentence is found nowhere else in this test, so an export that loses
    // its end cannot pass for a whole one.
    const QString secondHalf
        = printedpages::longEntryText(25, 36) + QStringLiteral(" The lanterns went out at midnight.");
    const QColor photoColour(200, 40, 160);
    QMEntry* long_ = longEntryWithPhoto(firstHalf, secondHalf, photoColour);

    // A way for an entry to become a PDF. Each is given the path to write and returns false when
    // it did not get through, so one set of layout checks serves them all.
    struct Road {
        const char* name;
        std::function<bool(const QString&)> produce;
    };
    const QList<Road> roads = {
        { "the export sheet of File, Export, PDF",
            [&](const QString& file) {
                // As the File menu runs it: every entry, one file per journal.
                ExportUtils::runExportSheetForWindow(
                    &window, { long_ }, ExportUtils::suggestedFileName(), true, QMXExportFormat::pdf);
                settle();
                ExportAccViewController* sheet = ExportUtils::currentExportController();
                if (!sheet || !sheet->savePanel() || !sheet->savePanel()->isVisible()
                    || sheet->availableFileFormats().value(0) != QStringLiteral("PDF (.pdf)"))
                    return false;
                QFileDialog* panel = sheet->savePanel();
                panel->setDirectory(QFileInfo(file).path());
                // The name field is found by the object name that it has in Qt's own file dialog.
                // A native panel would have no such child, so this relies on the sheet not using
                // one.
                auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!name)
                    return false;
                name->setText(QFileInfo(file).fileName());
                // selectedFiles() combines the typed name with the panel's directory, so both must
                // have taken effect before the panel is accepted.
                if (!waitFor([&] { return panel->selectedFiles() == QStringList { file }; }))
                    return false;
                // QFileDialog makes done() protected while it is public in QDialog, hence the
                // cast. The call is virtual and still reaches the file dialog's own version.
                static_cast<QDialog*>(panel)->done(QDialog::Accepted);
                const bool completed
                    = waitFor([] { return shownAlert(QStringLiteral("ExportCompletedAlert")) != nullptr; });
                // Pressing OK clears the alert away, so it does not stay open while the next way
                // of making the PDF runs.
                if (completed)
                    shownAlert(QStringLiteral("ExportCompletedAlert"))->buttons().at(0)->click();
                return completed;
            } },
        { "printing to a file", [&](const QString& file) { return printToFile(long_, file); } },
    };
    for (qsizetype index = 0; index < roads.size(); ++index) {
        const Road& road = roads.at(index);
        SCOPED_TRACE(road.name);
        const QString file = path(QStringLiteral("long-entry-%1.pdf").arg(index));
        ASSERT_TRUE(road.produce(file));
        const std::optional<printedpages::PrintedDocument> document = printedpages::readPrintedFile(file);
        ASSERT_TRUE(document) << "no readable PDF";
        printedpages::LayoutExpectation expected;
        expected.text = firstHalf + QLatin1Char('\n') + secondHalf;
        // An upper limit catches text squeezed into a narrow column, which would need many more
        // pages. The check for at least two pages further down guards the other side, where
        // content is missing.
        expected.maximumPages = 8;
        expected.photo = photoColour;
        // At 240 points wide the photo is 180 high, an area of 43200, so the limit sits a little
        // below that.
        expected.photoPixels = 40000; // 800 x 600 shown at least 240 points wide
        const QStringList problems = printedpages::layoutProblems(*document, expected);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();
        EXPECT_GE(document->pageCount(), 2) << "sixty paragraphs and a photo fill more than one page";
        settle();
    }
}

} // namespace

TEST(PrintPreviewReading, the_view_of_the_pages_that_takes_the_keys_has_a_name)
{
    // The dialog works with a pointer to this printer, so the printer is declared first and
    // thereby destroyed last.
    QPrinter printer;
    QPrintPreviewDialog dialog(&printer);
    QMXPresswickPDFExporter::namePreviewPages(dialog);
    const auto* pages = dialog.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    // The search covers all scrolling views inside the preview, however deeply nested, and each
    // must carry the name. An empty result has to fail by itself, because the loop below would
    // then check nothing.
    const QList<QAbstractScrollArea*> views = pages->findChildren<QAbstractScrollArea*>();
    ASSERT_FALSE(views.isEmpty()) << "the preview shows its pages in no view";
    for (QAbstractScrollArea* view : views) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(view);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Pages")) << view->metaObject()->className();
    }
}
