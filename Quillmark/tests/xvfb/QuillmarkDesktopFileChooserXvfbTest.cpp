// The program's open and save panels are the desktop's own file chooser:
// with the portal platform theme, the program reaches a fake of the
// desktop's file-chooser portal on its session bus. File > Import > CSV
// File… hands it the panel's title and filters and imports the file the
// chooser answered (the store read while the program runs holds its
// entries); File > Export > Plain Text… proposes its name and writes where
// the chooser answered, and the alert that says so goes with Escape. The
// import panel with the format pop-up stays the program's own, drawn with
// the pop-up, and the chooser is not asked.
#include "Quillmark/Shell/QMXExportWiring.h"
#include "Quillmark/Shell/QMXImportWiring.h"
#include "Quillmark/Shell/QMXMainMenu.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "platform/testsupport/PrivateSessionBus.h"
#include "platform/ui/text/Mnemonics.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace desktop_file_chooser_test {

const QString fakeFileChooser = QStringLiteral(QM_FAKE_FILE_CHOOSER_PROGRAM);

QAction* itemTitled(const QMenu* menu, const QString& shown)
{
    for (QAction* action : menu->actions()) {
        if (platform::titleAsShown(action->text()) == shown)
            return action;
    }
    return nullptr;
}

enum class FileSubmenu { import, exports };

// The keys that choose File > Import or Export > `item` in a menu bar of the
// program: the letters its menus underline, worked out from a bar built
// here as the program builds its own.
QStringList fileMenuItemKeys(FileSubmenu submenu, const QString& item)
{
    QMXImportWiring::install([] { return nullptr; });
    QMXExportWiring::install([] { return nullptr; });
    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    QMXMainMenu::setImportMenuBuilder({});
    QMXMainMenu::setExportMenuBuilder({});
    QMenu* file = bar.actions().value(0) ? bar.actions().value(0)->menu() : nullptr;
    QMenu* chosenMenu = submenu == FileSubmenu::import ? QMXMainMenu::importMenu(&bar) : QMXMainMenu::exportMenu(&bar);
    if (!file || !chosenMenu)
        return {};
    // What the menus do as they show, without the rest of their filling in
    // (the program's settings).
    platform::assignMenuMnemonics(file);
    platform::assignMenuMnemonics(chosenMenu);
    QAction* chosen = itemTitled(chosenMenu, item);
    if (!chosen)
        return {};
    const auto key = [](const QString& title) { return QString(platform::mnemonicOf(title).toLower()); };
    const QStringList keys { QStringLiteral("alt+") + key(bar.actions().value(0)->text()),
        key(chosenMenu->menuAction()->text()), key(chosen->text()) };
    for (const QString& each : keys) {
        if (each.isEmpty() || each.endsWith(QLatin1Char('+')))
            return {};
    }
    return keys;
}

class DesktopFileChooser : public RunningCopies {
protected:
    QStringList storedTexts() const
    {
        QStringList texts;
        readStore([&](QMManagedObjectContext& context) {
            for (QMEntry* entry : entriesIn(context))
                texts.append(entry->markdownText());
        });
        return texts;
    }

    // The fake chooser on the bus, answering `uri`; false when it never got
    // ready.
    bool startChooser(const QString& uri)
    {
        chooser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        chooser.start(fakeFileChooser, { bus.address, uri });
        return chooser.waitForStarted(10000) && toldLine(QStringLiteral("ready"), 30000);
    }

    // Whether the chooser printed a line starting with `start` within the
    // time; what it printed stays in `told`.
    bool toldLine(const QString& start, int timeoutMs)
    {
        return waitUntil(
            [&] {
                told += QString::fromUtf8(chooser.readAllStandardOutput());
                for (const QString& line : told.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                    if (line.startsWith(start))
                        return true;
                }
                return false;
            },
            timeoutMs);
    }

    QString toldLineStarting(const QString& start) const
    {
        for (const QString& line : told.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(start))
                return line;
        }
        return {};
    }

    // The program on the bus, with no platform theme named: it finds the
    // portal on the bus by itself. Its journal window, or empty.
    QString startProgram()
    {
        QMap<QString, QString> environment = bus.variables();
        environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QString());
        running = start({}, environment);
        return waitForJournalWindow(running);
    }

    // The chooser answering `target`, the program with one saved entry that
    // holds `entryText`, and File > Export > `item` chosen by its keys; the
    // journal window, or empty.
    QString exportOneEntry(const QString& item, const QString& target)
    {
        const QStringList keys = fileMenuItemKeys(FileSubmenu::exports, item);
        if (keys.size() != 3) {
            ADD_FAILURE() << "no letters for File > Export > " << item.toStdString();
            return {};
        }
        const QString window = startWithOneEntry(target);
        return !window.isEmpty() && keysTo(window, keys) ? window : QString();
    }

    QString startWithOneEntry(const QString& target)
    {
        if (bus.address.isEmpty() || !startChooser(QUrl::fromLocalFile(target).toString()))
            return {};
        const QString window = startProgram();
        if (window.isEmpty() || !keysTo(window, { QStringLiteral("ctrl+n") })
            || !waitUntil([&] { return !storedTexts().isEmpty(); }, 30000) || !journalwindowtest::typeText(entryText))
            return {};
        const bool saved = waitUntil([&] { return storedTexts().join(QLatin1Char('\n')).contains(entryText); }, 30000);
        return saved ? window : QString();
    }

    void TearDown() override
    {
        if (chooser.state() != QProcess::NotRunning)
            testsupport::stopProcess(chooser);
    }

    const QString entryText = QStringLiteral("Gulls over the harbour");
    testsupport::PrivateSessionBus bus;
    QProcess chooser;
    QString told;
    QProcess* running = nullptr;
};

TEST_F(DesktopFileChooser, the_csv_import_asks_the_desktops_chooser_and_imports_the_file_it_answers)
{
    QM_REQUIRE_XVFB();
    const QStringList keys = fileMenuItemKeys(FileSubmenu::import, QStringLiteral("CSV File…"));
    ASSERT_EQ(keys.size(), 3) << "no letters for File > Import > CSV File…";
    const QString csv = QDir(home).filePath(QStringLiteral("Harbour Days.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("date,text\n2021-03-04T05:06:07.089Z,Harbour walk\n2021-03-05T10:00:00.000Z,\"Back, home\"\n");
    }
    ASSERT_FALSE(bus.address.isEmpty()) << "no bus";
    ASSERT_TRUE(startChooser(QUrl::fromLocalFile(csv).toString())) << "no file chooser: " << told.toStdString();
    const QString window = startProgram();
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    ASSERT_TRUE(keysTo(window, keys));

    ASSERT_TRUE(toldLine(QStringLiteral("answered\t"), 30000))
        << "the chooser was not asked and answered; it was told: " << told.toStdString();
    const QString asked = toldLineStarting(QStringLiteral("OpenFile\t"));
    EXPECT_TRUE(asked.contains(QStringLiteral("\ttitle=Import CSV\t"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("\tdirectory=no\tmultiple=no\t"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("CSV Files or Zip Archives: *.csv *.CSV *.zip | All Files: *")))
        << asked.toStdString();

    QStringList texts;
    EXPECT_TRUE(waitUntil(
        [&] {
            texts = storedTexts();
            return texts.contains(QStringLiteral("Harbour walk")) && texts.contains(QStringLiteral("Back, home"));
        },
        60000))
        << "the answered file was not imported; the store holds: " << texts.join(QStringLiteral(" / ")).toStdString();
}

TEST_F(DesktopFileChooser, the_panel_with_the_format_chooser_stays_qts_own_beside_the_desktops_chooser)
{
    QM_REQUIRE_XVFB();
    const QStringList keys = fileMenuItemKeys(FileSubmenu::import, QStringLiteral("Plain Text File…"));
    ASSERT_EQ(keys.size(), 3) << "no letters for File > Import > Plain Text File…";
    ASSERT_FALSE(bus.address.isEmpty()) << "no bus";
    ASSERT_TRUE(startChooser(QUrl::fromLocalFile(QDir(home).filePath(QStringLiteral("unused.txt"))).toString()))
        << "no file chooser: " << told.toStdString();
    const QString window = startProgram();
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    ASSERT_TRUE(keysTo(window, keys));

    // The program's own panel shows, with its format pop-up drawn in it.
    const QString panel = waitForWindowNamed(running, QStringLiteral("Import Journal"));
    ASSERT_FALSE(panel.isEmpty()) << "no panel of the program's own; the chooser was told: " << told.toStdString();
    const QImage drawn = drawnWindowImage(panel);
    ASSERT_FALSE(drawn.isNull()) << "the panel was never drawn";
    const Screenshot shot = saveScreenshot(drawn, QStringLiteral("import-panel"), QStringLiteral("format-chooser"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    EXPECT_GE(windowGeometry(panel).height(), 200) << "the panel has no room for its file list";
    told += QString::fromUtf8(chooser.readAllStandardOutput());
    EXPECT_TRUE(toldLineStarting(QStringLiteral("OpenFile")).isEmpty())
        << "the desktop's chooser was asked as well: " << told.toStdString();
}

TEST_F(DesktopFileChooser, the_plain_text_export_saves_where_the_desktops_chooser_answers)
{
    QM_REQUIRE_XVFB();
    const QString target = QDir(home).filePath(QStringLiteral("Everything.txt"));
    ASSERT_FALSE(exportOneEntry(QStringLiteral("Plain Text…"), target).isEmpty()) << told.toStdString();

    ASSERT_TRUE(toldLine(QStringLiteral("answered\t"), 30000))
        << "the chooser was not asked and answered; it was told: " << told.toStdString();
    const QString asked = toldLineStarting(QStringLiteral("SaveFile\t"));
    EXPECT_TRUE(asked.contains(QStringLiteral("\ttitle=Export\t"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("\tfilters=Plain text: *.txt\t"))) << asked.toStdString();
    // The proposed name is the export's date and time.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\tname=\\d\\d-\\d\\d-\\d{4}_\\d{1,2}-\\d\\d-(AM|PM)\\.txt$"))
                    .match(asked)
                    .hasMatch())
        << asked.toStdString();

    QString written;
    EXPECT_TRUE(waitUntil(
        [&] {
            QFile file(target);
            written = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
            return written.contains(entryText);
        },
        60000))
        << "the chosen file does not hold the entry: " << written.toStdString();
}

TEST_F(DesktopFileChooser, the_alert_after_a_json_export_goes_with_escape_and_the_keys_reach_the_window_again)
{
    QM_REQUIRE_XVFB();
    const QString target = QDir(home).filePath(QStringLiteral("Everything.zip"));
    const QString window = exportOneEntry(QStringLiteral("JSON…"), target);
    ASSERT_FALSE(window.isEmpty()) << told.toStdString();
    // The archive's panel says what the export holds, so it is the
    // program's own: its name field takes the place typed.
    const QString panel = waitForWindowNamed(running, QStringLiteral("Export"));
    ASSERT_FALSE(panel.isEmpty()) << "no save panel";
    ASSERT_TRUE(keysTo(panel, { QStringLiteral("ctrl+a") }));
    ASSERT_TRUE(journalwindowtest::typeText(target));
    ASSERT_TRUE(keysTo(panel, { QStringLiteral("Return") }));

    // Escape closes the notice, as it does any notice; before, it stayed
    // and the keys after it went to the notice instead of the window.
    const QString notice = waitForWindowNamed(running, QStringLiteral("Export completed"), 60000);
    ASSERT_FALSE(notice.isEmpty()) << "no alert after the export";
    EXPECT_TRUE(QFileInfo(target).size() > 0) << "no archive where the chooser answered";
    ASSERT_TRUE(keysTo(notice, { QStringLiteral("Escape") }));
    EXPECT_TRUE(waitUntil([&] { return !windowsOf(running).contains(notice); }, 20000)) << "Escape left the alert open";
    const QString next = QStringLiteral("Terns at dusk");
    const qsizetype before = storedTexts().size();
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+n") }));
    ASSERT_TRUE(waitUntil([&] { return storedTexts().size() == before + 1; }, 30000)) << "Ctrl+N made no entry";
    ASSERT_TRUE(journalwindowtest::typeText(next));
    QStringList texts;
    EXPECT_TRUE(waitUntil(
        [&] {
            texts = storedTexts();
            return texts.contains(entryText) && texts.contains(next);
        },
        30000))
        << "the two entries are not as typed: " << texts.join(QStringLiteral(" / ")).toStdString();
}

} // namespace desktop_file_chooser_test
