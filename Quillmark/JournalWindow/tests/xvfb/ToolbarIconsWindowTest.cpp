// On an X server, with the desktop's own icon theme: after a real click on
// an entry of the timeline, the toolbar of a journal window of the default
// width shows the entry menu as three dots and New Entry as a plus, both in
// the bar (no overflow chevron), also with a large font; a click on the
// entry menu opens it. Screenshots go to docs/screenshots/journal-window/.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QTest>
#include <QTimeZone>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace toolbar_icons_window_test {

using journalwindowtest::SharedStore;

QToolButton* buttonNamed(QToolBar* bar, const QString& name)
{
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        if (button->accessibleName() == name)
            return button;
    }
    return nullptr;
}

// How many separate runs of inked columns the picture has from left to
// right: three dots make three, a plus one, a chevron "»" two.
int inkedRuns(const QImage& image)
{
    int runs = 0;
    bool previous = false;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y)
            ink = qAlpha(image.pixel(x, y)) > 60;
        runs += ink && !previous ? 1 : 0;
        previous = ink;
    }
    return runs;
}

TEST(ToolbarIconsWindow, the_entry_menu_and_new_entry_show_their_own_icons_in_the_bar)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMManagedObjectContext& context = store.context();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(QMJournal::defaultJournalInContext(context));
    entry->setCreationDate(QDateTime(QDate(2024, 6, 3), QTime(8, 15), QTimeZone::utc()), QTimeZone::utc());
    entry->setMarkdownText(QStringLiteral("# Harbour walk\nThe tide was out."));
    ASSERT_TRUE(context.save().ok());
    for (const platform::uitest::DesktopLook& look : { platform::uitest::lightLook, platform::uitest::otherLooks[2] }) {
        const platform::uitest::DesktopLookScope scope(look);
        const double points = look.points;
        QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
        MainWindowController controller(nullptr);
        // The default size, which grows with the desktop's font.
        ASSERT_TRUE(journalwindowtest::openJournalWindow(controller, journalwindowtest::scaledWindowSize()));
        QWidget* window = controller.window();
        EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
        QMXTimeLineViewController* timeline = controller.rootViewController()->journalContents()->timeline();
        const QModelIndex row = timeline->model()->index(timeline->model()->rowOfEntry(entry));
        ASSERT_TRUE(row.isValid());
        ASSERT_TRUE(journalwindowtest::clickAt(
            timeline->table()->viewport()->mapToGlobal(timeline->table()->visualRect(row).center())));
        QToolBar* bar = controller.window()->toolbar();
        QToolButton* more = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            more = buttonNamed(bar, QStringLiteral("Entry Menu"));
            return more && more->isVisible();
        })) << "no entry menu in the bar after choosing an entry, at "
            << points << " points";
        QToolButton* add = buttonNamed(bar, QStringLiteral("New Entry"));
        ASSERT_TRUE(add && add->isVisible());
        if (auto* chevron = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
            EXPECT_FALSE(chevron->isVisible()) << "the overflow chevron shows at " << points << " points";
        }
        EXPECT_LE(add->geometry().right(), bar->width());

        // Neither is a generic folder or file picture, and they differ from
        // each other: dots spread wide with gaps, a plus is one block.
        const QSize side = more->iconSize();
        const QImage dots = more->icon().pixmap(side).toImage();
        const QImage plus = add->icon().pixmap(side).toImage();
        ASSERT_FALSE(dots.isNull());
        ASSERT_FALSE(plus.isNull());
        for (const QStyle::StandardPixmap generic : { QStyle::SP_FileDialogNewFolder, QStyle::SP_DirIcon,
                 QStyle::SP_FileIcon, QStyle::SP_ToolBarHorizontalExtensionButton }) {
            const QImage picture = QApplication::style()->standardIcon(generic).pixmap(side).toImage();
            EXPECT_NE(dots, picture);
            EXPECT_NE(plus, picture);
        }
        EXPECT_NE(dots, plus);
        EXPECT_EQ(inkedRuns(dots), 3) << "the entry menu is not three dots";
        EXPECT_EQ(inkedRuns(plus), 1) << "New Entry is not a plus";

        EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
        const Screenshot shot = screenshotOfWindow(window, QStringLiteral("journal-window"),
            points > 0 ? QStringLiteral("toolbar-icons-855-large-font") : QStringLiteral("toolbar-icons-855"));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

        // A real click on the dots opens the entry menu.
        ASSERT_TRUE(journalwindowtest::clickOn(more));
        EXPECT_TRUE(waitUntil([] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<QMenu*>(top) && top->isVisible())
                    return true;
            return false;
        })) << "the entry menu did not open";
        journalwindowtest::pressKeys(QStringLiteral("Escape"));
        EXPECT_TRUE(waitUntil([] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<QMenu*>(top) && top->isVisible())
                    return false;
            return true;
        })) << "Escape left the entry menu open";
        controller.close();
    }
    platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
}

} // namespace toolbar_icons_window_test
