// File > Import > CSV File… in the program asks the desktop's own file
// chooser: with the portal platform theme, the program reaches a fake of the
// desktop's file-chooser portal on its session bus, hands it the panel's
// title and filters, and imports the file the chooser answered: the store
// read while the program runs holds the file's entries.

#include "Quillmark/Shell/QMXImportWiring.h"
#include "Quillmark/Shell/QMXMainMenu.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "platform/testsupport/PrivateSessionBus.h"
#include "platform/ui/Mnemonics.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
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

// The keys that choose File > Import > `item` in a menu bar of the program:
// the letters its menus underline, worked out from a bar built here as the
// program builds its own.
QStringList importItemKeys(const QString& item)
{
    QMXImportWiring::install([] { return nullptr; });
    QMenuBar bar;
    QMXMainMenu::populate(&bar);
    QMenu* file = bar.actions().value(0) ? bar.actions().value(0)->menu() : nullptr;
    QMenu* import = QMXMainMenu::importMenu(&bar);
    if (!file || !import)
        return {};
    // What the menus do as they show, without the rest of their filling in
    // (the program's settings).
    platform::assignMenuMnemonics(file);
    platform::assignMenuMnemonics(import);
    QAction* chosen = itemTitled(import, item);
    if (!chosen)
        return {};
    const auto key = [](const QString& title) { return QString(platform::mnemonicOf(title).toLower()); };
    const QStringList keys { QStringLiteral("alt+") + key(bar.actions().value(0)->text()),
        key(import->menuAction()->text()), key(chosen->text()) };
    QMXMainMenu::setImportMenuBuilder({});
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
};

TEST_F(DesktopFileChooser, the_csv_import_asks_the_desktops_chooser_and_imports_the_file_it_answers)
{
    QM_REQUIRE_XVFB();
    const QStringList keys = importItemKeys(QStringLiteral("CSV File…"));
    ASSERT_EQ(keys.size(), 3) << "no letters for File > Import > CSV File…";

    const QString csv = QDir(home).filePath(QStringLiteral("Harbour Days.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("date,text\n2021-03-04T05:06:07.089Z,Harbour walk\n2021-03-05T10:00:00.000Z,\"Back, home\"\n");
    }

    testsupport::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no bus";
    QProcess chooser;
    chooser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    chooser.start(fakeFileChooser, { bus.address, QUrl::fromLocalFile(csv).toString() });
    ASSERT_TRUE(chooser.waitForStarted(10000)) << "no file chooser";
    QString told;
    ASSERT_TRUE(waitUntil(
        [&] {
            told += QString::fromUtf8(chooser.readAllStandardOutput());
            return told.contains(QStringLiteral("ready\n"));
        },
        30000))
        << "the file chooser never got ready: " << told.toStdString();

    QMap<QString, QString> environment = bus.variables();
    environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("xdgdesktopportal"));
    QProcess* running = start({}, environment);
    const QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    ASSERT_TRUE(keysTo(window, keys));

    ASSERT_TRUE(waitUntil(
        [&] {
            told += QString::fromUtf8(chooser.readAllStandardOutput());
            return told.contains(QStringLiteral("answered\t"));
        },
        30000))
        << "the chooser was not asked and answered; it was told: " << told.toStdString();
    const QStringList lines = told.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString asked;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("OpenFile\t")))
            asked = line;
    }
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
    testsupport::stopProcess(chooser);
}

} // namespace desktop_file_chooser_test
