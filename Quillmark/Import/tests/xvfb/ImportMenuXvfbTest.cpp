// Importing on an X server with real clicks: File > Import > Plain Text
// File opens the import panel, the path typed into it opens the preview
// sheet, and Import puts the entries in the store. The migration sheet of a
// password-protected legacy journal is shown too, and the progress sheet of
// an import of several documents names the one being imported. The
// pictures go to docs/screenshots/prefs-helper/import-preview.png,
// migration-sheet.png and import-progress.png.

#include "Quillmark/Import/ImportSheetController.h"
#include "Quillmark/Import/QMXMenuImportJournal.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Migration/QMXDataMigrationSheetController.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMImportJSON.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/testsupport/TestHome.h"
#include "platform/testsupport/WaitUntil.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressSheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace platform::uitest;
using journalwindowtest::clickAt;
using journalwindowtest::clickOn;
using journalwindowtest::SharedStore;
using journalwindowtest::typeText;

namespace {

// A menu entry is no widget of its own, just a rectangle in the coordinates of the menu or menu
// bar that owns it. The centre is therefore mapped through the owner to screen coordinates, where
// a real click lands.
QPoint centreOfAction(QWidget* owner, const QRect& geometry)
{
    return owner->mapToGlobal(geometry.center());
}

// Reads the markdown text of the entries in each journal of the context. Tests call it repeatedly
// while an import runs, so it starts with a reset and fetches again instead of relying on objects
// from an earlier call. Entry pointers taken from this context before the call should not be used
// after it.
QStringList storedTexts(QMManagedObjectContext& context)
{
    QStringList texts;
    context.reset();
    for (QMJournal* journal : QMJournal::allJournalsInContext(context)) {
        for (QMEntry* entry : journal->entries())
            texts.append(entry->markdownText());
    }
    // Sorting makes the result independent of journal and entry order, so expected lists have to
    // be written in sorted order too.
    texts.sort();
    return texts;
}

// A password-protected legacy journal that never imports.
class ShownMigration : public QMXLegacyMigration {
public:
    bool hasPasswordContainer() const override { return true; }
    // Refusing whatever is typed keeps the sheet in its asking state, which is what the test looks
    // at.
    bool verifyPassword(const QString&) override { return false; }
    QString verifiedPassword() const override { return {}; }
    QString passwordHint() const override { return {}; }
    std::shared_ptr<QMNSProgress> createProgress() override { return std::make_shared<QMNSProgress>(1); }
    // The completion is dropped without being called, so an import started on this object would
    // never report an end.
    void importJournal(Completion) override { }
    qint64 importedEntryCount() const override { return 0; }
    qint64 importedPhotoCount() const override { return 0; }
};

// The JSON import of three documents, each held until the test lets it go
// on, so the sheet can be seen at each.
class HeldJSONImport : public QMImportJSON {
public:
    using QMImportJSON::QMImportJSON;
    // Writes the three documents straight into the working folder. The archive the test names is
    // only a path and need not exist. A file that cannot be opened ends the preparation with that
    // file's own error text.
    QMStatus prepareImportFiles() override
    {
        const QDir folder(workingDirURL().toLocalFile());
        for (const char* name : { "Harbour", "Hills", "Home" }) {
            QFile file(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".json")));
            if (!file.open(QIODevice::WriteOnly))
                return QMError::withDescription(QMErrorDomain, QMErrorCode(1), file.errorString());
            // The name is spliced between two raw literals, so Harbour.json holds one entry with
            // the text "Written at Harbour". The final check in the test compares these texts.
            file.write(
                QByteArray(
                    R"({"metadata":{"version":"1.0"},"entries":[{"creationDate":"2024-07-02T08:15:00Z","text":"Written at )")
                + name + R"("}]})");
        }
        return {};
    }
    QMResult<std::optional<QString>> importFile(const QUrl& url) override
    {
        // Numbers the documents from 0 as they arrive and holds each until released exceeds its
        // number. The first has index 0 and goes on once released is 1; the third has index 2 and
        // needs 3. Cancelling also ends the wait, so a cancelled import does not hang here. The
        // result of the wait is ignored: if it runs out of time, the document is imported anyway.
        const int index = started++;
        (void)testsupport::waitUntil([&] { return released.load() > index || isCancelled(); });
        return QMImportJSON::importFile(url);
    }
    // Counts the documents that have entered importFile, while released counts those allowed to go
    // on. Both are atomic so that the test can poll and set them whichever thread importFile runs
    // on.
    std::atomic<int> started = 0;
    std::atomic<int> released = 0;
};

TEST(ImportMenuXvfb, the_progress_sheet_names_the_document_being_imported_and_all_land_in_the_store)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    MainWindowController controller(nullptr, &store.context());
    controller.window()->resize(1100, 720);
    QMXMenuImportJournal menu;
    menu.setMainWinControllerBlock([&] { return &controller; });
    std::shared_ptr<HeldJSONImport> importer;
    // The factory is set on the class, not on this menu. It keeps a reference to the local
    // importer so that the test can steer the object the menu creates.
    QMXMenuImportJournal::setJSONImporterFactory([&importer](const QUrl& url) -> std::shared_ptr<QMImporter> {
        importer = std::make_shared<HeldJSONImport>(url);
        return importer;
    });
    ASSERT_TRUE(showAndActivate(controller.window()));

    menu.importJSONFromURL(QUrl::fromLocalFile(
        QDir(testsupport::makeScratchDirectory(QStringLiteral("json-xvfb"))).filePath(QStringLiteral("Trips.zip"))));
    // Checked without waiting: the factory has to have run by the time importJSONFromURL returns.
    ASSERT_NE(importer, nullptr);
    auto* sheet = qobject_cast<platform::ProgressSheet*>(platform::SheetPresenter::attachedSheet(controller.window()));
    ASSERT_NE(sheet, nullptr);
    for (int number = 1; number <= 3; ++number) {
        // Once started equals number, that document is held inside importFile, so the sheet's text
        // stays put while it is compared and photographed.
        ASSERT_TRUE(waitUntil([&] { return importer->started.load() == number; }));
        const QString expected = QStringLiteral("Importing JSON…\nDocument %1 of 3").arg(number);
        EXPECT_TRUE(waitUntil([&] { return sheet->isVisible() && sheet->text() == expected; }))
            << "shown: " << sheet->text().toStdString();
        if (number == 2) {
            // A condition that is never true turns the wait into a fixed pause of 300 ms, giving
            // the sheet time to be painted before the picture.
            waitUntil([] { return false; }, 300);
            const Screenshot shot
                = screenshotOfWindow(sheet, QStringLiteral("prefs-helper"), QStringLiteral("import-progress"));
            EXPECT_TRUE(shot.problem.isEmpty()) << shot.problem.toStdString();
        }
        // Lets exactly one more document through: with released at 2, index 1 passes and index 2
        // is still held.
        importer->released = number;
    }

    platform::Alert* done = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            // The progress sheet and the closing alert are both found as the window's attached
            // sheet. The cast gives null while the progress sheet is still there, so the wait goes
            // on until the alert has taken its place.
            done = qobject_cast<platform::Alert*>(platform::SheetPresenter::attachedSheet(controller.window()));
            return done && done->isVisible();
        },
        20000));
    EXPECT_EQ(done->messageText(), QStringLiteral("Journal Imported"));
    // The alert may be deleted when it closes. The guarded pointer then becomes null, which the
    // wait below accepts as closed.
    const QPointer<platform::Alert> shown(done);
    // The window manager places the sheet before it takes a click.
    waitUntil([] { return false; }, 300);
    ASSERT_TRUE(clickOn(done->buttons().last()));
    EXPECT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }));
    // The factory's lambda refers to the local importer, so it is taken out before that variable
    // goes away and before another test imports JSON.
    QMXMenuImportJournal::setJSONImporterFactory({});
    EXPECT_EQ(
        storedTexts(store.context()), (QStringList { "Written at Harbour", "Written at Hills", "Written at Home" }));
}

TEST(ImportMenuXvfb, a_text_file_chosen_through_file_import_is_previewed_and_imported)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("import-xvfb"));
    const QString path = QDir(folder).filePath(QStringLiteral("holiday.txt"));
    {
        // The inner scope closes the file, which flushes the text to disk before the import reads
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Date: 2024-07-02 08:15\nTopic: Harbour\nStarred\n\nThe fishing boats came in at dawn, gulls "
                   "circling over every deck.\n\nDate: 2024-07-03 19:40\n\nA long swim before dinner.");
    }

    MainWindowController controller(nullptr, &store.context());
    controller.window()->resize(1100, 720);
    QMenu* fileMenu = controller.window()->menuBar()->addMenu(QStringLiteral("File"));
    QMXMenuImportJournal* importMenu
        = QMXMenuImportJournal::importMenuWithMainWinControllerBlock([&] { return &controller; }, fileMenu);
    QAction* importItem = fileMenu->addMenu(importMenu);
    ASSERT_TRUE(showAndActivate(controller.window()));

    QMenuBar* bar = controller.window()->menuBar();
    ASSERT_TRUE(clickAt(centreOfAction(bar, bar->actionGeometry(fileMenu->menuAction()))));
    ASSERT_TRUE(waitUntil([&] { return fileMenu->isVisible(); }));
    ASSERT_TRUE(clickAt(centreOfAction(fileMenu, fileMenu->actionGeometry(importItem))));
    // Waits for the five entries as well as for visibility, because index 3 is read next. The
    // title check after it catches a change in the menu's order.
    ASSERT_TRUE(waitUntil([&] { return importMenu->isVisible() && importMenu->actions().size() == 5; }));
    QAction* plainText = importMenu->actions().at(3);
    ASSERT_EQ(plainText->text(), QStringLiteral("Plain Text File…"));
    ASSERT_TRUE(clickAt(centreOfAction(importMenu, importMenu->actionGeometry(plainText))));

    QPointer<QFileDialog> panel;
    ASSERT_TRUE(waitUntil([&] {
        panel = qobject_cast<QFileDialog*>(platform::SheetPresenter::attachedSheet(controller.window()));
        return panel && panel->isVisible();
    }));
    // The window manager maps and places the panel before it can be clicked,
    // and gives it the keyboard, as an open panel has.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel, 10000)) << "the open panel does not take the keyboard";
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(clickOn(name));
    ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }));
    ASSERT_TRUE(typeText(path));
    // The panel's completer may hold the first Return; the second opens.
    waitUntil([] { return false; }, 400);
    // Stops as soon as the panel is gone, so no spare Return reaches the preview sheet that
    // follows. Each of the three tries gives the panel 1.5 seconds to close.
    for (int attempt = 0; attempt < 3 && panel && panel->isVisible(); ++attempt) {
        ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Return")));
        waitUntil([&] { return !panel || !panel->isVisible(); }, 1500);
    }
    // The message reads the name field only if the check fails, and then the panel that owns the
    // field still exists.
    ASSERT_TRUE(!panel || !panel->isVisible()) << "typed: " << name->text().toStdString();

    ImportSheetController* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = qobject_cast<ImportSheetController*>(platform::SheetPresenter::attachedSheet(controller.window()));
        return sheet && sheet->isVisible();
    }));
    EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("2"));
    EXPECT_EQ(sheet->entryIndexLabel()->text(), QStringLiteral("1 of 2"));
    waitUntil([] { return false; }, 300);
    const Screenshot preview
        = screenshotOfWindow(sheet, QStringLiteral("prefs-helper"), QStringLiteral("import-preview"));
    EXPECT_TRUE(preview.problem.isEmpty()) << preview.problem.toStdString();

    ASSERT_TRUE(clickOn(sheet->importButton()));
    ASSERT_TRUE(waitUntil([&] { return storedTexts(store.context()).size() == 2; }, 20000));
    // The topic line becomes the first paragraph of its entry, while the entry without a topic has
    // its body alone. The later entry comes first here because of the sorting.
    EXPECT_EQ(storedTexts(store.context()),
        (QStringList { "A long swim before dinner.",
            "Harbour\n\nThe fishing boats came in at dawn, gulls circling over every deck." }));
    // Nothing is clicked after Import, so the sheet has to close by itself.
    EXPECT_TRUE(waitUntil([&] { return !platform::SheetPresenter::attachedSheet(controller.window()); }));
}

TEST(ImportMenuXvfb, the_migration_sheet_asks_for_the_legacy_password)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    MainWindowController controller(nullptr, &store.context());
    controller.window()->resize(1100, 720);
    ASSERT_TRUE(showAndActivate(controller.window()));
    auto* sheet = new QMXDataMigrationSheetController(std::make_unique<ShownMigration>(), nullptr, controller.window());
    std::optional<platform::ModalResponse> response;
    sheet->presentOverJournalWindowController(&controller, [&](platform::ModalResponse code) { response = code; });
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    ASSERT_TRUE(clickOn(sheet->passwordField()));
    ASSERT_TRUE(typeText(QStringLiteral("not it")));
    ASSERT_TRUE(clickOn(sheet->importButton()));
    // The refusal shows in the field's placeholder, which Qt displays only while the field is
    // empty.
    ASSERT_TRUE(
        waitUntil([&] { return sheet->passwordField()->placeholderText().contains(QStringLiteral("Invalid")); }));
    waitUntil([] { return false; }, 300);
    const Screenshot shot
        = screenshotOfWindow(sheet, QStringLiteral("prefs-helper"), QStringLiteral("migration-sheet"));
    EXPECT_TRUE(shot.problem.isEmpty()) << shot.problem.toStdString();
    ASSERT_TRUE(clickOn(sheet->dontImportButton()));
    EXPECT_TRUE(waitUntil([&] { return !sheet->isVisible(); }));
    // Declining closes the sheet without a response having reached the completion.
    EXPECT_FALSE(response.has_value());
    // The sheet outlives its closing, which the visibility check above relies on. It is deleted
    // here, before the response variable its completion refers to and the window it was given go
    // out of scope.
    delete sheet;
}

} // namespace
