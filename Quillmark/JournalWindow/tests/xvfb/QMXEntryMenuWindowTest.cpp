// The entry menu on an X server: a right click on a timeline row opens it,
// Export and then "Plain Text / Markdown" or "CSV" chosen with real clicks
// lead to the export sheet, whose file then holds the entry; a PDF export into a
// folder that cannot be written ends in an alert that names the folder in plain
// words; Edit and Tag open the tag
// picker, where a new tag's name and Return make the tag and tag the entry; Edit and
// Location open the place's own menu, whose Remove, confirmed, takes the place off the
// entry; the info button of an
// entry's own window opens the same menu with its counts; the print
// preview of that entry; and Print to File in the print dialog, whose file
// holds the entry's text. A long entry with a photo, exported as a PDF from
// its row's menu or printed to a file, reads back with its text filling the
// page's column to its last words and its photo drawn. The pictures go to
// docs/screenshots/entry-menu/.

#include "Quillmark/EntryDisplay/QMXSingleEntryRootViewController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryToolbar.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryWindowController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/DataModel/QMXImageCachePreparation.h"
#include "QMXKit/EntryActions/ContextualEntryMenu.h"
#include "QMXKit/EntryActions/ExportAccViewController.h"
#include "QMXKit/EntryActions/ExportUtils.h"
#include "QMXKit/EntryActions/QMXLocationMenu.h"
#include "QMXKit/EntryActions/QMXMenuEditEntry.h"
#include "QMXKit/EntryActions/QMXMenuExportEntry.h"
#include "QMXKit/EntryActions/QMXMultipleEntryTagEditingController.h"
#include "QMXKit/EntryActions/QMXRemoveLocationConfirmationAlert.h"
#include "QMXKit/Pickers/QMXTagsPopover.h"
#include "QMXKit/Pickers/QMXTagsPopoverViewController.h"
#include "QMXKit/EntryActions/QMXPresswickPDFExporter.h"
#include "QMXKit/EntryActions/tests/PrintedPages.h"
#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Files/QMZipHelper.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/ui/testing/ShownAlert.h"
#include "platform/testsupport/TestHome.h"
#include "platform/ui/Alert.h"
#include "platform/ui/UiClock.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"
#include "platform/ui/text/Mnemonics.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace entry_menu_window_test {

using journalwindowtest::clickAt;
using journalwindowtest::clickOn;
using journalwindowtest::SharedStore;

// Passed to each screenshot call below, so the pictures of all the tests land in one place under
// different names.
const QString screenshotArea = QStringLiteral("entry-menu");

// Three short entries in the default journal, already saved when the list comes back. Tests pick
// them by index: 0 is "Harbour walk", 1 is "Market morning" and 2 is "Rain". Their texts differ
// enough that finding one title in an export, and not another, tells which entry was written.
QList<QMEntry*> makeEntries(QMManagedObjectContext& context)
{
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    const QStringList texts = {
        QStringLiteral("# Harbour walk\nThe tide was out and the boats lay on the mud, tilted like sleeping dogs."),
        QStringLiteral("# Market morning\nFigs, bread and a long talk about boats with the fishmonger."),
        QStringLiteral("# Rain\nStayed in and read by the window while the gutters sang."),
    };
    QList<QMEntry*> entries;
    for (int i = 0; i < texts.size(); ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        entry->setMarkdownText(texts.at(i));
        // The day is 3 + 6 * i, so the entries fall on 3, 9 and 15 June 2024. The zone is given as
        // UTC both in the date and beside it, which keeps the machine's own time zone out of the
        // result.
        entry->setCreationDate(QDateTime(QDate(2024, 6, 3 + 6 * i), QTime(8, 15), QTimeZone::utc()), QTimeZone::utc());
        entries.append(entry);
    }
    // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
    // functions that return void.
    EXPECT_TRUE(context.save().ok());
    return entries;
}

// A long entry (several pages of words) with a flat-coloured photo in the
// middle; `text` is its body as written.
struct LongEntry {
    QMEntry* entry = nullptr;
    // The two halves of the body joined by a line break, without anything for the photo, to be
    // compared with the text read back from the pages.
    QString text;
    // Pages are searched for pixels of this colour, so it has to be one that text and paper do not
    // show.
    QColor photo = QColor(200, 40, 160);
};

// `folder` also gives the place of the photo's file, harbour.png. The context is saved before the
// entry is handed back, so a window opened afterwards starts from stored data.
LongEntry makeLongEntryWithPhoto(QMManagedObjectContext& context, const QString& folder)
{
    LongEntry made;
    made.entry = QMEntry::insertInManagedObjectContext(&context);
    made.entry->setJournal(QMJournal::defaultJournalInContext(context));
    made.entry->setCreationDate(QDateTime(QDate(2024, 7, 2), QTime(8, 15), QTimeZone::utc()), QTimeZone::utc());
    const QString firstHalf = printedpages::longEntryText(1, 24);
    // The fixed closing sentence makes the entry's last words known: a document cut short before
    // its end would lack them.
    const QString secondHalf
        = printedpages::longEntryText(25, 36) + QStringLiteral(" The lanterns went out at midnight.");
    printedpages::setBodyWithPhoto(
        context, *made.entry, firstHalf, made.photo, QDir(folder).filePath(QStringLiteral("harbour.png")), secondHalf);
    made.text = firstHalf + QLatin1Char('\n') + secondHalf;
    EXPECT_TRUE(context.save().ok());
    return made;
}

// What the long entry's pages must look like read back from `file`; the
// first page is kept as a picture.
void expectLongEntryLaidOut(const LongEntry& long_, const QString& file, const QString& pictureName)
{
    // The ASSERT on this result leaves only this function. The callers do not check for that, so
    // they still go on to close their alert and window after a failure here.
    const std::optional<printedpages::PrintedDocument> document = printedpages::readPrintedFile(file);
    ASSERT_TRUE(document) << "no readable PDF at " << file.toStdString();
    printedpages::LayoutExpectation expected;
    expected.text = long_.text;
    expected.maximumPages = 8;
    expected.photo = long_.photo;
    // At 240 points wide an 800 x 600 photo is 180 points high, and 240 x 180 = 43200, which
    // clears 40000 even at one pixel to the point.
    expected.photoPixels = 40000; // 800 x 600 shown at least 240 points wide
    // The problems come back as a list and are joined into one message, so a single run reports
    // all that is wrong with the layout.
    const QStringList problems = printedpages::layoutProblems(*document, expected);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();
    // Pages are tried in order and the loop stops at the first one with at least one pixel of the
    // photo's colour. That page is the picture kept, whether or not it is page one; if the photo
    // is on no page, no picture is saved.
    for (int page = 0; page < document->pageCount(); ++page) {
        if (printedpages::pixelsOfColour(document->pages.at(page), long_.photo) > 0) {
            const Screenshot shot = saveScreenshot(document->pages.at(page), screenshotArea, pictureName);
            EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
            break;
        }
    }
}

using platform::uitest::shownAlert;

// Puts the program's image cache in for a test and the previous one back.
struct ProgramImageCache {
    // The initialiser reads the shared cache before the body replaces it. In the other order
    // `previous` would hold the new cache and the old one could not be put back.
    ProgramImageCache()
        : previous(QMImageCache::sharedImageCache())
    {
        QMXPrepareSharedImageCache();
    }
    // The tests declare this object after their SharedStore, so it is destroyed first and the
    // previous cache is back before the store goes.
    ~ProgramImageCache() { QMImageCache::setSharedImageCache(previous); }
    // Shared ownership keeps the previous cache alive while another one is installed.
    std::shared_ptr<QMImageCache> previous;
};

// A right click at the screen point.
bool rightClickAt(const QPoint& global)
{
    // Button 3 is the right button in X's numbering.
    return platform::uitest::pressAtWhenReady(global, { .button = 3 });
}

// Titles are compared as the user sees them, so markup for keyboard mnemonics in an item's text
// does not get in the way. The first match in menu order wins; null means that no item has the
// title.
QAction* itemTitled(QMenu* menu, const QString& title)
{
    for (QAction* item : menu->actions()) {
        if (platform::titleAsShown(item->text()) == title)
            return item;
    }
    return nullptr;
}

// The journal window, where the screenshots expect it, made active.
bool openWindow(MainWindowController& controller)
{
    controller.applyDefaults();
    // The fixed geometry comes after the defaults are applied and before the window is shown, so
    // the window appears at the size the pictures are taken at.
    controller.window()->setGeometry(30, 40, 980, 620);
    controller.showWindow();
    return showAndActivate(controller.window());
}

// A real right click on `target`'s timeline row; `menu` is the entry menu
// it opens.
void rightClickRowOf(MainWindowController& controller, QMEntry* target, ContextualEntryMenu*& menu)
{
    // If a step here fails, the ASSERT returns from this helper alone. Callers therefore start
    // `menu` at null and either wrap the call in ASSERT_NO_FATAL_FAILURE or check the pointer
    // before they use it.
    QMXTimeLineViewController* timeline = nullptr;
    // Both the timeline and the entry's row may turn up some time after the window does. The
    // timeline is asked for again on each try, and a negative row means the entry is not listed
    // yet.
    ASSERT_TRUE(waitUntil([&] {
        timeline = controller.rootViewController()->journalContents()->timeline();
        return timeline && timeline->model()->rowOfEntry(target) >= 0;
    }));
    InteractionTableView* table = timeline->table();
    // The rectangle is in the viewport's coordinates, so the click point must be mapped from the
    // viewport and not from the table. It lies 80 pixels in from the row's left edge, at half its
    // height.
    const QRect row = table->visualRect(table->model()->index(timeline->model()->rowOfEntry(target), 0));
    ASSERT_TRUE(rightClickAt(table->viewport()->mapToGlobal(QPoint(row.left() + 80, row.center().y()))));
    ASSERT_TRUE(waitUntil([&] {
        // findChild returns one menu without regard to visibility, which suits a test that opens a
        // single menu over the table. The export test that opens two looks through all of them
        // instead.
        menu = table->findChild<ContextualEntryMenu*>();
        return menu && menu->isVisible();
    })) << "no entry menu over the row";
}

// Edit in `menu` clicked: `editMenu` is the menu it shows and `item` its
// item titled `title`, ready for a click.
void showEditItem(ContextualEntryMenu* menu, const QString& title, QMXMenuEditEntry*& editMenu, QAction*& item)
{
    // `menu` must already be visible, since the click point is worked out from where the Edit item
    // lies on the screen.
    QAction* edit = menu->itemWithTag(ContextualEntryMenu::edit);
    ASSERT_TRUE(edit);
    ASSERT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(edit).center())));
    editMenu = menu->editMenu();
    ASSERT_TRUE(editMenu);
    // Being visible is not enough: the wait also asks for the titled item, so that the caller does
    // not get a null action from a menu without it.
    ASSERT_TRUE(waitUntil([&] { return editMenu->isVisible() && itemTitled(editMenu, title); }));
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";
    // Looked up once more after the screen has settled, so the action and its place are those of
    // the menu as it now stands.
    item = itemTitled(editMenu, title);
}

// Both formats go through one window, one after the other, so the second pass also shows that the
// menu opens again after an export. The end of an export is noticed through the handler that would
// reveal the finished file.
TEST(QMXEntryMenuWindow, a_right_click_on_a_row_exports_its_entry_as_plain_text_or_csv)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    const QList<QMEntry*> entries = makeEntries(store.context());
    QList<QUrl> revealed;
    // The handler takes the place of showing the file in a file manager and notes its URL. It
    // holds a reference to the local list, so it is taken out again before the test ends.
    QMXSetRevealFileHandler([&](const QUrl& file) { revealed.append(file); });

    // Set before the controller is made, so that no journal selection left in the preferences
    // bears on the rows the timeline lists.
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    ASSERT_TRUE(openWindow(controller));
    JournalWindowRootViewController* root = controller.rootViewController();
    QMXTimeLineViewController* timeline = nullptr;
    // The middle entry by date, with a neighbour on either side, so a click that landed one row
    // off would show up as the wrong entry.
    QMEntry* target = entries.at(1);
    // The timeline found here is used for both passes of the loop below.
    ASSERT_TRUE(waitUntil([&] {
        timeline = root->journalContents()->timeline();
        return timeline && timeline->model()->rowOfEntry(target) >= 0;
    }));
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("entry-menu-export"));

    // `firstFormat` is the title expected at the head of the sheet's format list. The file names
    // differ so that the second export does not meet the first one's file.
    struct Case {
        QMXExportFormat format;
        const char* firstFormat;
        const char* fileName;
    };
    for (const Case& c : { Case { QMXExportFormat::txt, "Plain Text / Markdown (.zip)", "market.zip" },
             Case { QMXExportFormat::csv, "CSV (.zip)", "market-table.zip" } }) {
        SCOPED_TRACE(c.firstFormat);
        // Without this the second pass would find the first pass's URL and take its own export for
        // finished before it had been written.
        revealed.clear();
        InteractionTableView* table = timeline->table();
        const QRect row = table->visualRect(table->model()->index(timeline->model()->rowOfEntry(target), 0));
        ASSERT_TRUE(rightClickAt(table->viewport()->mapToGlobal(QPoint(row.left() + 80, row.center().y()))));
        ContextualEntryMenu* menu = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            menu = nullptr;
            // The table may still own the menu of the previous pass, so a menu counts only if it
            // is visible.
            for (ContextualEntryMenu* shown : table->findChildren<ContextualEntryMenu*>()) {
                if (shown->isVisible())
                    menu = shown;
            }
            return menu != nullptr;
        })) << "no entry menu over the row";
        EXPECT_EQ(menu->entry(), target);
        EXPECT_EQ(menu->entries(), QList<QMEntry*> { target });
        EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";
        // The menu is pictured in the plain text pass alone; a second picture would be of the same
        // menu.
        if (c.format == QMXExportFormat::txt) {
            // A popup can reach beyond the window's frame, so the area grabbed is the smallest
            // rectangle that holds both.
            const QRect area = controller.window()->frameGeometry().united(menu->frameGeometry());
            const Screenshot shot
                = saveScreenshot(grabScreenImage(area), screenshotArea, QStringLiteral("timeline-entry-menu"));
            EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        }

        // Export, then the format, with real clicks.
        QAction* exportItem = menu->itemWithTag(ContextualEntryMenu::exportItem);
        ASSERT_TRUE(exportItem);
        ASSERT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(exportItem).center())));
        QMXMenuExportEntry* exportMenu = menu->exportMenu();
        // The submenu has to have its items as well as be visible, because the next step looks one
        // of them up by format.
        ASSERT_TRUE(waitUntil([&] { return exportMenu->isVisible() && !exportMenu->actions().isEmpty(); }));
        QAction* chosen = exportMenu->itemForFormat(c.format);
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";
        ASSERT_TRUE(clickAt(exportMenu->mapToGlobal(exportMenu->actionGeometry(chosen).center())));

        ExportAccViewController* sheet = nullptr;
        // The sheet and its panel are made in response to the click, so the whole chain of
        // pointers is checked on each try.
        ASSERT_TRUE(waitUntil([&] {
            sheet = ExportUtils::currentExportController();
            return sheet && sheet->savePanel() && sheet->savePanel()->isVisible();
        })) << "no export sheet";
        // The format chosen in the menu has to lead the list. value(0) gives an empty string for
        // an empty list, so that case fails the comparison instead of reading past the end.
        EXPECT_EQ(sheet->availableFileFormats().value(0), QString::fromUtf8(c.firstFormat));
        const QString zip = QDir(directory).filePath(QString::fromLatin1(c.fileName));
        QFileDialog* panel = sheet->savePanel();
        panel->setDirectory(directory);
        // "fileNameEdit" is the object name of the name field in Qt's own file dialog. A native
        // dialog would have no such child, and the ASSERT below would stop the test.
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_FALSE(name->text().isEmpty()) << "a suggested name";
        name->setText(QString::fromLatin1(c.fileName));
        // The panel must have resolved the typed name to the full path before it is accepted, as
        // this is the path the export is expected to write.
        ASSERT_TRUE(waitUntil([&] { return panel->selectedFiles() == QStringList { zip }; }));
        // QFileDialog declares done() protected while QDialog has it public, hence the cast. The
        // call is virtual, so the file dialog's own handling still runs.
        static_cast<QDialog*>(panel)->done(QDialog::Accepted);
        ASSERT_TRUE(waitUntil([&] { return !revealed.isEmpty(); }, 20000)) << "the export did not finish";
        EXPECT_EQ(revealed, QList<QUrl> { QUrl::fromLocalFile(zip) });
        QFile file(zip);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A zip archive with files in it begins with the letters PK, the mark of its first local
        // header.
        EXPECT_TRUE(file.readAll().startsWith("PK"));
        if (c.format == QMXExportFormat::csv) {
            const QString unpacked = QDir(directory).filePath(QStringLiteral("unpacked"));
            // The CSV archive is opened as well, to see that the right-clicked entry is in the
            // table and its neighbour is not. For plain text the check ends at the archive's first
            // bytes.
            ASSERT_TRUE(unzipFileAtPath(zip, unpacked).ok());
            const QStringList tables = QDir(unpacked).entryList({ QStringLiteral("*.csv") }, QDir::Files);
            ASSERT_EQ(tables.size(), 1) << tables.join(u',').toStdString();
            QFile table(QDir(unpacked).filePath(tables.front()));
            ASSERT_TRUE(table.open(QIODevice::ReadOnly));
            const QByteArray rows = table.readAll();
            EXPECT_TRUE(rows.contains("Market morning")) << "the row's entry";
            EXPECT_FALSE(rows.contains("Harbour walk")) << "only the row's entry";
        }
    }
    // The handler refers to `revealed`, a local of this test, so it must not stay installed after
    // the test returns.
    QMXSetRevealFileHandler({});
    // Told before closing, so that this window's state is not written into the defaults when it
    // closes.
    controller.setSaveDefaultsOnClose(false);
    controller.close();
}

// No reveal handler is set here: the end of this export is the completion alert, and the file is
// read back while that alert is still up.
TEST(QMXEntryMenuWindow, a_right_click_on_a_row_exports_a_long_entry_as_a_pdf_that_fills_the_page_with_its_photo)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    ProgramImageCache images;
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("entry-menu-export-pdf"));
    // The scratch directory has to exist by now, since the photo's file and later the PDF are both
    // placed in it. The image cache is also installed first, before a photo is attached.
    const LongEntry long_ = makeLongEntryWithPhoto(store.context(), directory);

    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    ASSERT_TRUE(openWindow(controller));
    ContextualEntryMenu* menu = nullptr;
    // An ASSERT inside the helper ends only the helper. The wrapper carries the failure over, so
    // the test stops here and does not go on with a menu that was not found.
    ASSERT_NO_FATAL_FAILURE(rightClickRowOf(controller, long_.entry, menu));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->entries(), QList<QMEntry*> { long_.entry });

    // Export, then PDF, with real clicks; the sheet offers PDF first.
    QAction* exportItem = menu->itemWithTag(ContextualEntryMenu::exportItem);
    ASSERT_TRUE(exportItem);
    ASSERT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(exportItem).center())));
    QMXMenuExportEntry* exportMenu = menu->exportMenu();
    ASSERT_TRUE(waitUntil([&] { return exportMenu->isVisible() && !exportMenu->actions().isEmpty(); }));
    QAction* pdf = exportMenu->itemForFormat(QMXExportFormat::pdf);
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";
    ASSERT_TRUE(clickAt(exportMenu->mapToGlobal(exportMenu->actionGeometry(pdf).center())));
    ExportAccViewController* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = ExportUtils::currentExportController();
        return sheet && sheet->savePanel() && sheet->savePanel()->isVisible();
    })) << "no export sheet";
    EXPECT_EQ(sheet->availableFileFormats().value(0), QStringLiteral("PDF (.pdf)"));
    // This exact path is used three times: to check what the panel has selected, as the export's
    // destination, and to read the pages back.
    const QString file = QDir(directory).filePath(QStringLiteral("harbour.pdf"));
    QFileDialog* panel = sheet->savePanel();
    panel->setDirectory(directory);
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("harbour.pdf"));
    ASSERT_TRUE(waitUntil([&] { return panel->selectedFiles() == QStringList { file }; }));
    static_cast<QDialog*>(panel)->done(QDialog::Accepted);

    platform::Alert* completed = nullptr;
    // The lambda assigns and tests in one step, so `completed` holds the visible alert once the
    // wait succeeds. It gets 30 seconds, more than the 20 given to the short entries' exports.
    ASSERT_TRUE(
        waitUntil([&] { return (completed = shownAlert(QStringLiteral("ExportCompletedAlert"))) != nullptr; }, 30000))
        << "the export did not finish";
    EXPECT_EQ(shownAlert(QStringLiteral("ExportErrorAlert")), nullptr);
    expectLongEntryLaidOut(long_, file, QStringLiteral("exported-long-entry-page"));
    completed->buttons().at(0)->click();
    controller.setSaveDefaultsOnClose(false);
    controller.close();
}

// The permission bits are taken away first and then tried out, because they do not bind root.
// Depending on that trial, the export aims at the locked folder or at one in the kernel's file
// system.
TEST(QMXEntryMenuWindow, a_pdf_export_into_a_folder_that_cannot_be_written_says_so_in_plain_words)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    const QList<QMEntry*> entries = makeEntries(store.context());
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    ASSERT_TRUE(openWindow(controller));
    // A folder this process cannot write to, whoever it runs as.
    QString folder = QDir(testsupport::makeScratchDirectory(QStringLiteral("entry-menu-locked")))
                         .filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Read and execute stay, so the panel can still enter and list the folder; without write no
    // file can be made in it. The folder has to be created before this step.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Keeps the first path, because `folder` may be pointed elsewhere just below. The panel's
    // directory and the restoring of permissions go by this one, the expected target and message
    // by `folder`.
    const QString lockedFolder = folder;
    // Root writes into any folder: then a folder of the kernel's that nobody
    // writes into. The panel is left in the locked folder and given the whole
    // path, so that it lists none of the kernel's files.
    if (QFile probe(QDir(folder).filePath(QStringLiteral("probe"))); probe.open(QIODevice::WriteOnly)) {
        // The probe opens only when the permission bits did not stop this process. The file it
        // made is removed at once and the target moves on.
        probe.remove();
        // The kernel decides which files exist in this tree, so creating one fails even for root.
        folder = QStringLiteral("/sys/kernel");
    }

    ContextualEntryMenu* menu = nullptr;
    rightClickRowOf(controller, entries.at(1), menu);
    ASSERT_TRUE(menu);
    QAction* exportItem = menu->itemWithTag(ContextualEntryMenu::exportItem);
    ASSERT_TRUE(exportItem);
    ASSERT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(exportItem).center())));
    QMXMenuExportEntry* exportMenu = menu->exportMenu();
    ASSERT_TRUE(waitUntil([&] { return exportMenu->isVisible() && !exportMenu->actions().isEmpty(); }));
    QAction* pdf = exportMenu->itemForFormat(QMXExportFormat::pdf);
    ASSERT_TRUE(pdf);
    ASSERT_TRUE(clickAt(exportMenu->mapToGlobal(exportMenu->actionGeometry(pdf).center())));
    ExportAccViewController* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = ExportUtils::currentExportController();
        return sheet && sheet->savePanel() && sheet->savePanel()->isVisible();
    })) << "no export sheet";
    QFileDialog* panel = sheet->savePanel();
    panel->setDirectory(lockedFolder);
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // An absolute path typed into the name field overrides the panel's directory. As root, for
    // example, the panel stays in the locked folder while the file selected is
    // /sys/kernel/market.pdf.
    const QString target = QDir(folder).filePath(QStringLiteral("market.pdf"));
    name->setText(target);
    ASSERT_TRUE(waitUntil([&] { return panel->selectedFiles() == QStringList { target }; }));
    static_cast<QDialog*>(panel)->done(QDialog::Accepted);

    platform::Alert* alert = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            alert = nullptr;
            // The alert is found by its object name among all of the application's widgets, and a
            // hidden one does not count. The name also sets it apart from the alert of a completed
            // export.
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* found = qobject_cast<platform::Alert*>(widget);
                    found && found->isVisible() && found->objectName() == QStringLiteral("ExportErrorAlert"))
                    alert = found;
            return alert != nullptr;
        },
        20000))
        << "no export alert";
    const QString title = alert->messageText();
    const QString text = alert->informativeText();
    EXPECT_EQ(title, QStringLiteral("Export Problem"));
    // The folder is expected in curly quotes, as the user reads it: with the fallback in use the
    // text must contain “/sys/kernel”.
    EXPECT_TRUE(text.contains(QString::fromUtf8("\u201C%1\u201D").arg(folder))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("market.pdf"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Choose a folder you can write to"))) << text.toStdString();
    // None of these pieces may reach the user. Title and text are joined so that one search covers
    // both.
    for (const char* internal : { "multipleErrors", "dataConsumer", "CGDataConsumer", "Domain", "QMCore", "([" })
        EXPECT_FALSE((title + text).contains(QLatin1String(internal))) << (title + text).toStdString();
    // A failed export must not leave a file behind at the target.
    EXPECT_FALSE(QFile::exists(target));
    alert->buttons().first()->click();
    // Write permission goes back to the folder it was taken from, whichever folder the export
    // aimed at.
    QFile::setPermissions(lockedFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    controller.setSaveDefaultsOnClose(false);
    controller.close();
}

// The tag is checked twice: on the entry object in memory right after Return, and then through a
// second context, which shows that it was saved and not just set.
TEST(QMXEntryMenuWindow, a_tag_typed_in_the_rows_tag_picker_is_made_on_return_and_kept)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    const QList<QMEntry*> entries = makeEntries(store.context());
    QMEntry* target = entries.at(2);
    // With no tags to begin with, the typed name cannot match an existing one, so the tag found
    // later must have been made by Return.
    ASSERT_TRUE(QMTag::tagsSortedByNameInContext(store.context()).isEmpty()) << "a store without tags";

    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    ASSERT_TRUE(openWindow(controller));
    ContextualEntryMenu* menu = nullptr;
    ASSERT_NO_FATAL_FAILURE(rightClickRowOf(controller, target, menu));

    // Edit, then Tag, with real clicks.
    QMXMenuEditEntry* editMenu = nullptr;
    QAction* tag = nullptr;
    ASSERT_NO_FATAL_FAILURE(showEditItem(menu, QStringLiteral("Tag"), editMenu, tag));
    ASSERT_TRUE(clickAt(editMenu->mapToGlobal(editMenu->actionGeometry(tag).center())));
    // A QPointer turns null when the popover is deleted, so the wait after Escape can ask about it
    // whether it was hidden or destroyed.
    QPointer<QMXTagsPopover> picker;
    ASSERT_TRUE(waitUntil([&] {
        // The tag editor may not be there yet when the polling starts, so each link is tested
        // before the next is followed.
        picker = menu->tagEditor() ? menu->tagEditor()->popover() : nullptr;
        return picker && picker->popoverWindow() && picker->popoverWindow()->isVisible();
    })) << "no tag picker";
    QLineEdit* field = picker->tagsController()->searchTextField();
    // Typed keys go to whatever has the focus, so typing waits until the search field has it.
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); })) << "the search field does not take the keys";

    // A first tag: its name and Return, as typed.
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("river")));
    // Keys pass through the X server and arrive some time after they are sent. Return must wait
    // until the whole word is in the field, or it could act on part of the name.
    ASSERT_TRUE(waitUntil([&] { return field->text() == QStringLiteral("river"); }));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
    // Comparing the whole list also rules out a second tag, for example one made from a half-typed
    // name.
    EXPECT_TRUE(waitUntil([&] { return target->tagNames() == QStringList { QStringLiteral("river") }; }))
        << "Return made no tag";
    const QRect area = controller.window()->frameGeometry().united(picker->popoverWindow()->frameGeometry());
    const Screenshot shot = saveScreenshot(grabScreenImage(area), screenshotArea, QStringLiteral("tag-picker-new-tag"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return !picker || !picker->isShown(); })) << "Escape left the picker open";

    // What lasts: the store, read afresh, holds the tag on the entry.
    const QString uuid = target->uuid();
    // The save may come some time after the change, so reading the store before the context has no
    // changes left could find the old state.
    EXPECT_TRUE(waitUntil([&] { return !store.context().hasChanges(); })) << "the tag was never saved";
    auto reader = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    QStringList stored;
    // performAndWait returns after the block has run, so `stored` is ready on the next line. If
    // the entry is not found the list stays empty, and the comparison fails.
    reader->performAndWait([&] {
        if (QMEntry* fresh = QMEntryQueries::entryForUUID(uuid, *reader))
            stored = fresh->tagNames();
    });
    EXPECT_EQ(stored, QStringList { QStringLiteral("river") });
    controller.setSaveDefaultsOnClose(false);
    controller.close();
}

// The place must stay until the confirmation is answered and be gone afterwards, first in memory
// and then in the store.
TEST(QMXEntryMenuWindow, edit_location_is_the_places_menu_whose_remove_takes_the_place_off_the_entry)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    const QList<QMEntry*> entries = makeEntries(store.context());
    QMEntry* target = entries.at(0);
    QMLocation* pier = QMLocation::insertInManagedObjectContext(&store.context());
    pier->setLatitudeValue(50.3644);
    pier->setLongitudeValue(-4.1428);
    pier->setPlaceName(QStringLiteral("Harbour Pier"));
    target->setLocation(pier);
    // Saved before the window opens, so that the later wait for a context without changes is about
    // the removal and not about this setup.
    ASSERT_TRUE(store.context().save().ok());

    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    ASSERT_TRUE(openWindow(controller));
    ContextualEntryMenu* menu = nullptr;
    ASSERT_NO_FATAL_FAILURE(rightClickRowOf(controller, target, menu));
    EXPECT_EQ(menu->entries(), QList<QMEntry*> { target });

    // Edit, then Location: the place's own menu, with real clicks.
    QMXMenuEditEntry* editMenu = nullptr;
    QAction* location = nullptr;
    ASSERT_NO_FATAL_FAILURE(showEditItem(menu, QStringLiteral("Location"), editMenu, location));
    // Location is an item with a submenu. The cast checks that the submenu is of the expected
    // class before the click, and the same pointer is then watched for becoming visible.
    auto* placeMenu = qobject_cast<QMXLocationMenu*>(location->menu());
    ASSERT_NE(placeMenu, nullptr) << "Location carries no menu of the place";
    ASSERT_TRUE(clickAt(editMenu->mapToGlobal(editMenu->actionGeometry(location).center())));
    ASSERT_TRUE(waitUntil([&] { return placeMenu->isVisible(); })) << "the place's menu did not open";
    QStringList shown;
    // Separators are left out, while the order of the remaining items is part of the comparison.
    for (QAction* item : placeMenu->actions()) {
        if (!item->isSeparator())
            shown.append(platform::titleAsShown(item->text()));
    }
    // The extra parentheses are needed: without them the preprocessor would split the braced list
    // at its commas into further macro arguments.
    EXPECT_EQ(shown,
        (QStringList { "Open in Quillmark Map", "Open in Map Application", "Open in Google Maps", "Copy Address",
            "Remove", "Edit" }));
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";
    const QRect area = controller.window()->frameGeometry().united(placeMenu->frameGeometry());
    const Screenshot shot = saveScreenshot(grabScreenImage(area), screenshotArea, QStringLiteral("edit-location-menu"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Remove, and the confirmation's Remove.
    QAction* remove = itemTitled(placeMenu, QStringLiteral("Remove"));
    ASSERT_TRUE(clickAt(placeMenu->mapToGlobal(placeMenu->actionGeometry(remove).center())));
    QMXRemoveLocationConfirmationAlert* alert = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            alert = nullptr;
            for (QWidget* widget : QApplication::allWidgets()) {
                // Here the alert is recognised by its class, which sets it apart from any other
                // alert the program might have open.
                if (auto* found = dynamic_cast<QMXRemoveLocationConfirmationAlert*>(widget);
                    found && found->isVisible())
                    alert = found;
            }
            return alert != nullptr;
        },
        20000))
        << "no confirmation before the place goes";
    EXPECT_EQ(alert->messageText(), QStringLiteral("Are you sure you want to remove the location from this entry?"));
    ASSERT_FALSE(alert->buttons().isEmpty());
    EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("Remove"));
    // Checked while the question is still open, so a removal made before the answer would be
    // caught.
    EXPECT_EQ(target->location(), pier) << "nothing changes before the answer";
    // The window manager places the sheet before it takes a click.
    waitUntil([] { return false; }, 300);
    ASSERT_TRUE(clickOn(alert->buttons().first()));
    EXPECT_TRUE(waitUntil([&] { return target->location() == nullptr; })) << "the place stayed on the entry";

    // What lasts: the store, read afresh, holds the entry without a place.
    const QString uuid = target->uuid();
    EXPECT_TRUE(waitUntil([&] { return !store.context().hasChanges(); })) << "the removal was never saved";
    auto reader = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // Both flags start at the failing value: if the entry cannot be read back, `found` stays false
    // and `placed` stays true, so a missing entry cannot pass for one without a place.
    bool found = false;
    bool placed = true;
    reader->performAndWait([&] {
        if (QMEntry* fresh = QMEntryQueries::entryForUUID(uuid, *reader)) {
            found = true;
            placed = fresh->location() != nullptr;
        }
    });
    EXPECT_TRUE(found);
    EXPECT_FALSE(placed) << "the stored entry still has its place";
    controller.setSaveDefaultsOnClose(false);
    controller.close();
}

// The menu and the preview share one window. The preview is started by calling the root view
// controller directly, and a print runner set by the test shows the dialog in place of the
// program's own.
TEST(QMXEntryMenuWindow, the_entry_windows_info_button_opens_the_menu_and_print_preview_shows_the_entry)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    const QList<QMEntry*> entries = makeEntries(store.context());
    // The controller is given this object's address, so the manager is declared first and outlives
    // it.
    QMXAppLockingManager locking;
    auto controller
        = std::make_unique<QMXSingleEntryWindowController>(&locking, entries.at(0), platform::UiClock::system());
    platform::Window* window = controller->windowIfLoaded();
    ASSERT_TRUE(window);
    window->setGeometry(60, 60, 520, 620);
    controller->showWindow();
    ASSERT_TRUE(showAndActivate(window));

    QToolButton* info = controller->toolbar()->infoButton();
    ASSERT_TRUE(info);
    ASSERT_TRUE(waitUntil([&] { return info->isVisible(); }));
    ASSERT_TRUE(clickOn(info));
    ContextualEntryMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The toolbar is asked again on each try, because its menu may not exist until the button
        // has been clicked.
        menu = controller->toolbar()->entryMenu();
        return menu && menu->isVisible();
    })) << "the info button opened no menu";
    EXPECT_EQ(menu->entry(), entries.at(0));
    EXPECT_TRUE(menu->showCounts());
    // A tab stands between an item's label and the text set at its right, so this checks the label
    // and that a count column follows, not the number itself.
    EXPECT_TRUE(platform::titleAsShown(menu->itemWithTag(ContextualEntryMenu::wordsCount)->text())
                    .startsWith(QStringLiteral("Words\t")));
    // Popups opened from this menu are to be placed by the button that opened it.
    EXPECT_EQ(menu->positioningViewForPopups(), info);
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";
    const QRect menuArea = window->frameGeometry().united(menu->frameGeometry());
    const Screenshot menuShot
        = saveScreenshot(grabScreenImage(menuArea), screenshotArea, QStringLiteral("entry-window-menu"));
    EXPECT_TRUE(menuShot.ok()) << menuShot.problem.toStdString();
    // The menu is put away first, so that it does not lie over the preview or take its input.
    menu->hide();

    // Print Preview renders the entry and shows it in the print preview.
    bool previewed = false;
    // The runner receives the printer, the path of the rendered PDF and whether a preview was
    // asked for. It refers to locals of this test, so it is removed once the preview has been
    // seen.
    QMXPresswickPDFExporter::setPrintRunner([&](QPrinter& printer, const QString& pdfPath, bool preview) {
        EXPECT_TRUE(preview);
        QPrintPreviewDialog dialog(&printer, window);
        // Qt emits paintRequested when the preview needs its pages, and they are then drawn from
        // the PDF. The path is captured by value, so the handler has its own copy.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            [pdfPath](QPrinter* target) { QMXPresswickPDFExporter::drawPDFPages(pdfPath, *target); });
        dialog.resize(760, 860);
        // show() returns at once, unlike exec(), so the runner can wait for the dialog, picture it
        // and close it by itself.
        dialog.show();
        EXPECT_TRUE(waitUntil([&] { return dialog.isVisible(); }));
        EXPECT_TRUE(journalwindowtest::screenSettles(dialog.frameGeometry())) << "the window keeps changing";
        const Screenshot shot = screenshotOfWindow(&dialog, screenshotArea, QStringLiteral("print-preview"));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        dialog.close();
        // Set last, so the wait outside ends only after the picture has been taken and the dialog
        // closed.
        previewed = true;
        return false; // closed without printing
    });
    ASSERT_TRUE(window->isVisible());
    controller->rootViewController()->pdfPreviewOfSelectedEntries();
    // The entry is rendered before the runner is called, and the call above may return before that
    // is done, so up to 20 seconds are allowed.
    EXPECT_TRUE(waitUntil([&] { return previewed; }, 20000)) << "no print preview";
    QMXPresswickPDFExporter::setPrintRunner({});
    controller->close();
    controller.reset();
}

// The visible print dialog, once it has the keys.
QPrintDialog* activePrintDialog()
{
    // Being visible is not enough: keys sent before the dialog is the active window would go to
    // another one.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QPrintDialog*>(widget);
            dialog && dialog->isVisible() && dialog->isActiveWindow())
            return dialog;
    }
    return nullptr;
}

// File > Print in the entry's window, answered in the print dialog with
// keys in its output file field ("Print to File (PDF)", the one printer of
// a machine without a print service), then Return. The dialog runs its own
// loop, so it is answered from a timer there.
void printThroughTheDialog(QMXSingleEntryWindowController& controller, const QString& printed)
{
    // Empty until the dialog has been dealt with, then "typed" or the reason it was turned away.
    // It is both the signal that the wait below looks for and the outcome that is checked.
    QString answered;
    QTimer answer;
    answer.setInterval(200);
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        QPrintDialog* dialog = activePrintDialog();
        // The timer keeps firing, so ticks before the dialog is active and ticks after the one
        // answer both do nothing.
        if (!dialog || !answered.isEmpty())
            return;
        // "filename" is the object name of the output file field in Qt's own print dialog.
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!field || !field->isVisible() || !field->isEnabled()) {
            answered = QStringLiteral("no output file field");
            // Without a usable field the dialog is closed, so that its loop ends and the test can
            // report the reason instead of hanging.
            dialog->reject();
            return;
        }
        // Noted before the keys are sent: if a further tick arrives while they are on their way,
        // it returns at once and does not type the path a second time.
        answered = QStringLiteral("typed");
        clickOn(field);
        // Selects the path the dialog suggests, so that the typed one replaces it and is not added
        // to it.
        journalwindowtest::pressKeys(QStringLiteral("ctrl+a"));
        journalwindowtest::typeText(printed);
        journalwindowtest::pressKeys(QStringLiteral("Return"));
    });
    // Must be running before printing starts, because the print call may not return until the
    // dialog has been answered.
    answer.start();
    controller.rootViewController()->printSelectedEntries();
    // If the call returned before the dialog came up, this wait keeps events going so that the
    // timer can still answer it. An answer already given ends it at once.
    ASSERT_TRUE(waitUntil([&] { return !answered.isEmpty(); }, 30000)) << "no print dialog";
    ASSERT_EQ(answered, QStringLiteral("typed"));
}

// The short entry has no photo, so an image in the file could only come from a page drawn as a
// picture instead of as text.
TEST(QMXEntryMenuWindow, print_to_a_file_in_the_print_dialog_writes_the_entrys_pages_as_text)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    const QList<QMEntry*> entries = makeEntries(store.context());
    QMXAppLockingManager locking;
    auto controller
        = std::make_unique<QMXSingleEntryWindowController>(&locking, entries.at(0), platform::UiClock::system());
    platform::Window* window = controller->windowIfLoaded();
    ASSERT_TRUE(window);
    window->setGeometry(60, 60, 520, 620);
    controller->showWindow();
    ASSERT_TRUE(showAndActivate(window));
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString printed = QDir(scratch.path()).filePath(QStringLiteral("printed.pdf"));

    ASSERT_NO_FATAL_FAILURE(printThroughTheDialog(*controller, printed));
    QPdfDocument document;
    ASSERT_TRUE(waitUntil(
        [&] {
            // The file can exist before it is complete. An empty one is passed over, and loading
            // is tried again until the document parses and has at least one page.
            return QFileInfo(printed).size() > 0 && document.load(printed) == QPdfDocument::Error::None
                && document.pageCount() > 0;
        },
        30000))
        << "nothing was printed to " << printed.toStdString();
    QString text;
    for (int page = 0; page < document.pageCount(); ++page)
        text += document.getAllText(page).text() + QLatin1Char('\n');
    // simplified() turns line breaks and runs of spaces into single spaces, so the sentence is
    // found even where the page wraps it.
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("The tide was out and the boats lay on the mud")))
        << "no text to find in: " << text.toStdString();
    QFile file(printed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // This is how a PDF labels an image object. The file's raw bytes are searched, which needs no
    // PDF reader.
    EXPECT_FALSE(file.readAll().contains("/Subtype /Image")) << "the pages were printed as pictures";
    controller->close();
    controller.reset();
}

// Laid out by the same expectations as the export from the timeline, so both ways to a PDF are
// held to one standard: the text, at most 8 pages, and the photo.
TEST(QMXEntryMenuWindow, print_to_a_file_lays_a_long_entry_out_across_the_page_with_its_photo)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    // Installed before the entry is made and kept for the whole test, as the photo is needed again
    // when the pages are drawn.
    ProgramImageCache images;
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("entry-menu-print-long"));
    const LongEntry long_ = makeLongEntryWithPhoto(store.context(), folder);
    QMXAppLockingManager locking;
    auto controller
        = std::make_unique<QMXSingleEntryWindowController>(&locking, long_.entry, platform::UiClock::system());
    platform::Window* window = controller->windowIfLoaded();
    ASSERT_TRUE(window);
    window->setGeometry(60, 60, 520, 620);
    controller->showWindow();
    ASSERT_TRUE(showAndActivate(window));
    const QString printed = QDir(folder).filePath(QStringLiteral("printed-long.pdf"));
    ASSERT_NO_FATAL_FAILURE(printThroughTheDialog(*controller, printed));
    // A file that is still being written gives no document, so reading is repeated until one comes
    // back. The layout check then reads the finished file again for itself.
    ASSERT_TRUE(waitUntil([&] { return printedpages::readPrintedFile(printed).has_value(); }, 30000))
        << "nothing was printed to " << printed.toStdString();
    expectLongEntryLaidOut(long_, printed, QStringLiteral("printed-long-entry-page"));
    controller->close();
    controller.reset();
}

} // namespace entry_menu_window_test
