// File > Export > PDF… from a journal window on an X server: the submenu says
// it takes all entries, and the PDF the sheet writes, read back, holds every
// entry outside the Trash whether one entry is selected in the timeline or
// none, and never the Trash's.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Shell/QMXExportWiring.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/EntryActions/ExportAccViewController.h"
#include "QMXKit/EntryActions/ExportUtils.h"
#include "QMXKit/EntryActions/tests/PrintedPages.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/testing/ShownAlert.h"
#include "platform/testsupport/TestHome.h"
#include "platform/ui/Alert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace file_export_pdf_window_test {

using journalwindowtest::clickAt;
using journalwindowtest::SharedStore;

// Exports to PDF twice from one journal window, first with an entry selected and then with none,
// and reads both files back for the words they must and must not hold. The entries made here are
// saved before the window is built, and the test waits until the timeline lists one before
// touching the menu. Each round goes from the menu action to the sheet's save panel, then to the
// completion alert, and only then to the file. The alert is dismissed and seen to go before the
// next round, which would otherwise find the old one and read its file too early.
QMEntry* makeEntry(QMManagedObjectContext& context, QMJournal* journal, const QString& text, int day)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(journal);
    entry->setMarkdownText(text);
    entry->setCreationDate(QDateTime(QDate(2024, 9, day), QTime(8, 15), QTimeZone::utc()), QTimeZone::utc());
    return entry;
}

using platform::uitest::shownAlert;

// Aims 60 pixels in from the row's left edge at half its height. A row at left 0, top 100 and 80
// high gives (60, 139) in the viewport, which is then mapped to the screen.
QPoint screenPointOfRow(QAbstractItemView& view, int row)
{
    const QRect rect = view.visualRect(view.model()->index(row, 0));
    return view.viewport()->mapToGlobal(QPoint(rect.left() + 60, rect.center().y()));
}

TEST(FileExportPdfWindow, the_pdf_holds_every_entry_outside_the_trash_with_one_selected_or_none)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMManagedObjectContext& context = store.context();
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    // The titles are single words that occur nowhere else in the texts, so each word found in the
    // PDF stands for one entry. The middle one, Orchard, is the entry selected later.
    const QList<QMEntry*> entries = {
        makeEntry(context, journal, QStringLiteral("# Lighthouse\nThe keeper waved from the gallery."), 3),
        makeEntry(context, journal, QStringLiteral("# Orchard\nPears fell all night in the wind."), 9),
        makeEntry(context, journal, QStringLiteral("# Snowfall\nThe valley went quiet under it."), 15),
    };
    makeEntry(context, QMJournal::trashJournalInContext(context),
        QStringLiteral("# Shipwreck\nThrown away and never to be exported."), 20);
    ASSERT_TRUE(context.save().ok());

    // Cleared before the controller is made, so a journal choice stored earlier cannot narrow what
    // this window lists.
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.setSaveDefaultsOnClose(false);
    controller.window()->setGeometry(30, 40, 980, 620);
    controller.showWindow();
    ASSERT_TRUE(showAndActivate(controller.window()));
    JournalWindowRootViewController* root = controller.rootViewController();
    QMXTimeLineViewController* timeline = nullptr;
    // The timeline may still be null on the first turns, so it is fetched again on each one and
    // tested before its model is used.
    ASSERT_TRUE(waitUntil([&] {
        timeline = root->journalContents()->timeline();
        return timeline && timeline->model()->rowOfEntry(entries.at(1)) >= 0;
    })) << "the timeline never listed the entries";

    QMenu menu;
    // The items ask for their window through this function. It captures the controller by
    // reference, which holds because the menu is declared later and so destroyed first.
    QMXExportWiring::addItems(&menu, [&controller] { return &controller; });
    ASSERT_FALSE(menu.actions().isEmpty());
    // The first item is a disabled line that tells what the export takes; it is not a command.
    EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("All Entries"));
    EXPECT_FALSE(menu.actions().first()->isEnabled());
    // Found by object name, so a reworded title does not break the lookup.
    QAction* pdf = menu.findChild<QAction*>(QStringLiteral("QuillmarkExportPDF"));
    ASSERT_NE(pdf, nullptr);

    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("file-export-pdf"));
    // The selecting case comes first on purpose of order: the second then has a real selection to
    // clear, and is not merely a window nobody has clicked in.
    const struct {
        const char* file;
        bool selectOne;
    } cases[] = { { "one-selected.pdf", true }, { "none-selected.pdf", false } };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.file);
        if (entry.selectOne) {
            const int row = timeline->model()->rowOfEntry(entries.at(1));
            ASSERT_GE(row, 0);
            ASSERT_TRUE(clickAt(screenPointOfRow(*timeline->table(), row)));
            // Compares the whole list, so a click that selected a neighbour or an additional entry
            // does not pass.
            ASSERT_TRUE(waitUntil([&] { return root->selectedEntries() == QList<QMEntry*> { entries.at(1) }; }))
                << "selected: " << root->selectedEntries().size();
        } else {
            controller.clearEntrySelection();
            ASSERT_TRUE(waitUntil([&] { return root->selectedEntries().isEmpty(); }))
                << "selected: " << root->selectedEntries().size();
        }

        pdf->trigger();
        ExportAccViewController* sheet = nullptr;
        // The sheet, its panel and the panel's visibility are tested in this order because the
        // first two can be null while the export is starting.
        ASSERT_TRUE(waitUntil([&] {
            sheet = ExportUtils::currentExportController();
            return sheet && sheet->savePanel() && sheet->savePanel()->isVisible();
        })) << "no export sheet";
        // value(0) yields an empty string for an empty list, so having no formats fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(sheet->availableFileFormats().value(0), QStringLiteral("PDF (.pdf)"));
        const QString file = QDir(directory).filePath(QString::fromUtf8(entry.file));
        QFileDialog* panel = sheet->savePanel();
        panel->setDirectory(directory);
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromUtf8(entry.file));
        // Accepting takes whatever the panel has chosen at that moment, so the full path has to be
        // its answer first.
        ASSERT_TRUE(waitUntil([&] { return panel->selectedFiles() == QStringList { file }; }))
            << "the panel chose " << panel->selectedFiles().join(' ').toStdString();
        // QFileDialog makes done() protected while QDialog has it public. The call goes through
        // the base class and, being virtual, still runs the file dialog's own version.
        static_cast<QDialog*>(panel)->done(QDialog::Accepted);

        platform::Alert* completed = nullptr;
        // The condition also stores the alert, so once the wait succeeds the pointer is set. The
        // limit is given explicitly because the whole export has to fit into it.
        ASSERT_TRUE(waitUntil(
            [&] { return (completed = shownAlert(QStringLiteral("ExportCompletedAlert"))) != nullptr; }, 30000))
            << "the export did not finish";
        const std::optional<printedpages::PrintedDocument> document = printedpages::readPrintedFile(file);
        ASSERT_TRUE(document) << "no readable PDF at " << file.toStdString();
        const QStringList words = document->words();
        for (const char* kept : { "Lighthouse", "Orchard", "Snowfall" })
            EXPECT_TRUE(words.contains(QString::fromUtf8(kept)))
                << kept << " missing from: " << words.join(' ').toStdString();
        // This word was put into the Trash's entry alone, so finding it would mean that entry was
        // printed.
        EXPECT_FALSE(words.contains(QStringLiteral("Shipwreck"))) << "the Trash's entry was exported";
        completed->buttons().at(0)->click();
        ASSERT_TRUE(waitUntil([&] { return shownAlert(QStringLiteral("ExportCompletedAlert")) == nullptr; }));
    }
    controller.close();
}

} // namespace file_export_pdf_window_test
