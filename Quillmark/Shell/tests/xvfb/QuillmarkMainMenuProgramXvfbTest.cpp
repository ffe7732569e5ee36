// The program's main menu on a real X server, driven only with keys from
// outside: File > Export > CSV… and JSON… write archives with the CSV and
// JSON files of every journal outside the Trash, File > Print… (Ctrl+P) of a selected entry prints it to a PDF
// file through the print dialog, the Journal menu's journal list opens a
// journal's window, the Window menu brings the first window back, and
// File > New Entry In Journal writes a new entry into the chosen journal.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Files/QMZipHelper.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/testsupport/TestHome.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace main_menu_program_test {

const QString otherJournal = QStringLiteral("Garden");

// A few entries in the default journal and in a second one.
void fillStore(QMManagedObjectContext& context)
{
    QMJournal* first = QMJournal::defaultJournalInContext(context);
    QMJournal* second = QMJournal::insertInManagedObjectContext(&context);
    second->setName(otherJournal);
    second->setSortOrderValue(first->sortOrderValue() + 1);
    for (int i = 0; i < 6; ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        const bool inFirst = i < 3;
        entry->setJournal(inFirst ? first : second);
        entry->setCreationDate(
            QDateTime(QDate(2024, 6, 1).addDays(-i), QTime(8, 0), QTimeZone::utc()), QTimeZone::utc());
        entry->setMarkdownText(inFirst ? QStringLiteral("# Harbour %1\nThe tide came in.").arg(i)
                                       : QStringLiteral("# Beds %1\nSowed beans.").arg(i));
    }
    // File > Export leaves the Trash out.
    QMEntry* thrown = QMEntry::insertInManagedObjectContext(&context);
    thrown->setJournal(QMJournal::trashJournalInContext(context));
    thrown->setCreationDate(QDateTime(QDate(2024, 5, 1), QTime(8, 0), QTimeZone::utc()), QTimeZone::utc());
    thrown->setMarkdownText(QStringLiteral("# Binned\nThrown away."));
}

class MainMenuProgram : public RunningCopies {
protected:
    // The store filled, the running copy started with its journal window.
    void launch()
    {
        ASSERT_TRUE(makeStore());
        ASSERT_TRUE(writeStore(fillStore));
        // The print dialog proposes its file in the home folder.
        running = start({}, { { QStringLiteral("HOME"), home } });
        window = waitForJournalWindow(running);
        ASSERT_FALSE(window.isEmpty()) << "no journal window";
    }

    // A window of the program other than those given, once one shows.
    QString newWindow(const QStringList& known, int timeoutMs = 30000) const
    {
        QString found;
        waitUntil(
            [&] {
                for (const QString& shown : windowsOf(running)) {
                    if (!known.contains(shown))
                        found = shown;
                }
                return !found.isEmpty();
            },
            timeoutMs);
        return found;
    }

    // The menu that `keys` open in `window`, once it shows; empty when none
    // does. Its X window is one more of the program's, until it closes.
    QString openMenu(const QString& window, const QString& keys, const QStringList& others = {}) const
    {
        if (!keysTo(window, { keys }))
            return {};
        return newWindow(QStringList(others) << window);
    }

    // Selects the first entry of the timeline with a click.
    void selectFirstEntry()
    {
        const QRect frame = windowGeometry(window);
        const QRect detail(frame.x() + 500, frame.y() + 60, frame.width() - 520, frame.height() - 80);
        const QImage before = grabScreenImage(detail);
        ASSERT_TRUE(journalwindowtest::clickAt(QPoint(frame.x() + 345, frame.y() + 170)));
        ASSERT_TRUE(waitUntil([&] { return grabScreenImage(detail) != before; }, 20000))
            << "the click on the timeline selected no entry";
    }

    // Keys one after the other, into whatever has the focus.
    static bool press(const QStringList& keys)
    {
        QStringList arguments { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
            QStringLiteral("150") };
        arguments.append(keys);
        return runTool(QStringLiteral("xdotool"), arguments).ok();
    }

    static QString activeWindow()
    {
        return QString::fromUtf8(runTool(QStringLiteral("xdotool"), { QStringLiteral("getactivewindow") }).output)
            .trimmed();
    }

    QProcess* running = nullptr;
    QString window;
};

TEST_F(MainMenuProgram, export_writes_csv_files_per_journal_and_print_writes_a_pdf)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(selectFirstEntry());

    // File: New Entry, New Entry In New Window, New Entry From Template,
    // New Entry In Journal, New Journal…, Import, Export; Export's last
    // item is CSV….
    const QString fileMenu = openMenu(window, QStringLiteral("alt+f"));
    ASSERT_FALSE(fileMenu.isEmpty()) << "the File menu did not open";
    ASSERT_TRUE(press({ QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
        QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Up"),
        QStringLiteral("Return") }));
    const QString sheet = newWindow({ window, fileMenu });
    ASSERT_FALSE(sheet.isEmpty()) << "no export sheet opened";
    const QString archive = QDir(home).filePath(QStringLiteral("journals-table.zip"));
    EXPECT_TRUE(journalwindowtest::screenSettles(windowGeometry(sheet))) << "the window keeps changing";
    ASSERT_TRUE(press({ QStringLiteral("ctrl+a") }));
    ASSERT_TRUE(journalwindowtest::typeText(archive));
    EXPECT_TRUE(journalwindowtest::screenSettles(windowGeometry(sheet))) << "the window keeps changing";
    const Screenshot sheetShot = saveScreenshot(
        grabScreenImage(windowGeometry(sheet)), QStringLiteral("main-menu"), QStringLiteral("export-csv"));
    EXPECT_TRUE(sheetShot.ok()) << sheetShot.problem.toStdString();
    ASSERT_TRUE(press({ QStringLiteral("Return") }));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(archive).size() > 0; }, 30000)) << "no archive written";
    const QString unpacked = QDir(home).filePath(QStringLiteral("unpacked"));
    ASSERT_TRUE(waitUntil([&] { return unzipFileAtPath(archive, unpacked).ok(); }, 10000)) << "not an archive";
    const auto rowsOf = [&](const QString& name) {
        QFile file(QDir(unpacked).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Every journal outside the Trash, though the window shows the first
    // one only: a file each, none mixing them, and nothing of the Trash.
    const QStringList files = QDir(unpacked).entryList({ QStringLiteral("*.csv") }, QDir::Files);
    EXPECT_EQ(files.size(), 2) << files.join(u',').toStdString();
    int harbourFiles = 0;
    int gardenFiles = 0;
    for (const QString& name : files) {
        const QByteArray rows = rowsOf(name);
        const bool harbour = rows.contains("The tide came in");
        const bool garden = rows.contains("Sowed beans");
        EXPECT_NE(harbour, garden) << "one journal per file: " << name.toStdString();
        harbourFiles += harbour ? 1 : 0;
        gardenFiles += garden ? 1 : 0;
        EXPECT_FALSE(rows.contains("Thrown away")) << "an entry of the Trash in " << name.toStdString();
    }
    EXPECT_EQ(harbourFiles, 1) << "the first journal's entries are not in a file of their own";
    EXPECT_EQ(gardenFiles, 1) << "the journal the window does not show is not in a file of its own";

    // Print the selected entry: the print dialog's file is a PDF in the home.
    waitUntil([&] { return windowsOf(running).size() == 1; }, 10000);
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+p") }));
    // The progress sheet of the rendering comes first.
    QString dialog;
    waitUntil(
        [&] {
            for (const QString& shown : windowsOf(running)) {
                if (shown != window && windowName(shown) == QStringLiteral("Print"))
                    dialog = shown;
            }
            return !dialog.isEmpty();
        },
        90000);
    ASSERT_FALSE(dialog.isEmpty()) << "no print dialog opened";
    EXPECT_TRUE(journalwindowtest::screenSettles(windowGeometry(dialog))) << "the window keeps changing";
    const Screenshot shot = saveScreenshot(
        grabScreenImage(windowGeometry(dialog)), QStringLiteral("main-menu"), QStringLiteral("print-dialog"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    ASSERT_TRUE(keysTo(dialog, { QStringLiteral("Return") }));
    QString printed;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const QString& name : QDir(home).entryList({ QStringLiteral("*.pdf") }, QDir::Files)) {
                QFile file(QDir(home).filePath(name));
                if (file.open(QIODevice::ReadOnly) && file.size() > 1000 && file.read(5) == "%PDF-")
                    printed = file.fileName();
            }
            return !printed.isEmpty();
        },
        60000))
        << "nothing printed to a PDF file in the home folder";
}

TEST_F(MainMenuProgram, export_json_writes_every_journal_outside_the_trash_as_json)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(launch());

    // File > Export; the submenu's first item is JSON….
    const QString fileMenu = openMenu(window, QStringLiteral("alt+f"));
    ASSERT_FALSE(fileMenu.isEmpty()) << "the File menu did not open";
    ASSERT_TRUE(press({ QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
        QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Return") }));
    const QString sheet = newWindow({ window, fileMenu });
    ASSERT_FALSE(sheet.isEmpty()) << "no export sheet opened";
    const QString archive = QDir(home).filePath(QStringLiteral("journals-json.zip"));
    EXPECT_TRUE(journalwindowtest::screenSettles(windowGeometry(sheet))) << "the window keeps changing";
    ASSERT_TRUE(press({ QStringLiteral("ctrl+a") }));
    ASSERT_TRUE(journalwindowtest::typeText(archive));
    EXPECT_TRUE(journalwindowtest::screenSettles(windowGeometry(sheet))) << "the window keeps changing";
    const Screenshot sheetShot = saveScreenshot(
        grabScreenImage(windowGeometry(sheet)), QStringLiteral("main-menu"), QStringLiteral("export-json"));
    EXPECT_TRUE(sheetShot.ok()) << sheetShot.problem.toStdString();
    ASSERT_TRUE(press({ QStringLiteral("Return") }));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(archive).size() > 0; }, 30000)) << "no archive written";
    const QString unpacked = QDir(home).filePath(QStringLiteral("unpacked-json"));
    ASSERT_TRUE(waitUntil([&] { return unzipFileAtPath(archive, unpacked).ok(); }, 10000)) << "not an archive";
    // Every journal outside the Trash, though the window shows the first
    // one only: a JSON file each with its three entries, nothing of the
    // Trash anywhere.
    const QStringList files = QDir(unpacked).entryList({ QStringLiteral("*.json") }, QDir::Files);
    ASSERT_EQ(files.size(), 2) << files.join(u',').toStdString();
    int harbourFiles = 0;
    int gardenFiles = 0;
    for (const QString& name : files) {
        QFile file(QDir(unpacked).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        const QJsonArray entries = document.object().value(QStringLiteral("entries")).toArray();
        int harbour = 0;
        int garden = 0;
        for (const QJsonValue& entry : entries) {
            const QString text = entry.toObject().value(QStringLiteral("text")).toString();
            EXPECT_FALSE(text.contains(QStringLiteral("Thrown away")))
                << "an entry of the Trash in " << name.toStdString();
            harbour += text.contains(QStringLiteral("The tide came in")) ? 1 : 0;
            garden += text.contains(QStringLiteral("Sowed beans")) ? 1 : 0;
        }
        // One journal per file, all of it.
        EXPECT_EQ(entries.size(), 3) << name.toStdString();
        EXPECT_TRUE((harbour == 3 && garden == 0) || (harbour == 0 && garden == 3))
            << name.toStdString() << ": " << harbour << " harbour, " << garden << " garden entries";
        harbourFiles += harbour == 3 ? 1 : 0;
        gardenFiles += garden == 3 ? 1 : 0;
    }
    EXPECT_EQ(harbourFiles, 1) << "the first journal's entries are not in a file of their own";
    EXPECT_EQ(gardenFiles, 1) << "the journal the window does not show is not in a file of its own";
}

TEST_F(MainMenuProgram, the_journal_and_window_lists_open_journals_windows_and_entries)
{
    QM_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(launch());
    const QString firstName = windowName(window);

    // Journal: Show Journal Window, then the journals by order.
    const QString journalMenu = openMenu(window, QStringLiteral("alt+j"));
    ASSERT_FALSE(journalMenu.isEmpty()) << "the Journal menu did not open";
    ASSERT_TRUE(press({ QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return") }));
    const QString garden = newWindow({ window, journalMenu });
    ASSERT_FALSE(garden.isEmpty()) << "the journal item opened no window";
    EXPECT_TRUE(waitUntil([&] { return windowName(garden) == otherJournal; }, 10000))
        << windowName(garden).toStdString();

    // Window: the journal windows in order; the first comes forward.
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == garden; }, 10000));
    ASSERT_FALSE(openMenu(garden, QStringLiteral("alt+w"), { window, journalMenu }).isEmpty())
        << "the Window menu did not open";
    ASSERT_TRUE(press({ QStringLiteral("Return") }));
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == window; }, 10000))
        << "the window item did not bring " << firstName.toStdString() << " forward";

    // File > New Entry In Journal > Garden: the entry's own window, where
    // typed words last in that journal.
    const QString fileMenu = openMenu(window, QStringLiteral("alt+f"), { garden, journalMenu });
    ASSERT_FALSE(fileMenu.isEmpty()) << "the File menu did not open";
    // New Entry, New Entry In New Window, New Entry From Template, New
    // Entry In Journal; its journals by order.
    ASSERT_TRUE(press({ QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right"),
        QStringLiteral("Down"), QStringLiteral("Return") }));
    const QString entryWindow = newWindow({ window, garden, journalMenu, fileMenu });
    ASSERT_FALSE(entryWindow.isEmpty()) << "no entry window opened";
    EXPECT_TRUE(journalwindowtest::screenSettles(windowGeometry(entryWindow))) << "the window keeps changing";
    ASSERT_TRUE(
        journalwindowtest::xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), entryWindow }));
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == entryWindow; }, 10000))
        << "the entry window does not take the keys";
    EXPECT_TRUE(journalwindowtest::screenSettles(windowGeometry(entryWindow))) << "the window keeps changing";
    ASSERT_TRUE(journalwindowtest::typeText(QStringLiteral("Planted garlic by the gate")));
    EXPECT_TRUE(journalwindowtest::screenSettles(windowGeometry(entryWindow))) << "the window keeps changing";
    const Screenshot entryShot = saveScreenshot(grabScreenImage(windowGeometry(entryWindow)),
        QStringLiteral("main-menu"), QStringLiteral("new-entry-in-journal"));
    EXPECT_TRUE(entryShot.ok()) << entryShot.problem.toStdString();
    ASSERT_TRUE(keysTo(entryWindow, { QStringLiteral("ctrl+w") }));
    ASSERT_TRUE(waitUntil([&] { return !windowsOf(running).contains(entryWindow); }, 20000));
    running->terminate();
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));

    QString journalOfEntry;
    ASSERT_TRUE(readStore([&](QMManagedObjectContext& context) {
        for (QMEntry* entry : entriesIn(context)) {
            if (entry->markdownText().contains(QStringLiteral("garlic by the gate")) && entry->journal())
                journalOfEntry = entry->journal()->name();
        }
    }));
    EXPECT_EQ(journalOfEntry, otherJournal);
}

} // namespace main_menu_program_test
