// The journal window on a real X server as users with other desktop
// settings see it: a dark palette (its text read off the screen reaches
// 4.5:1 in every column), a 2x screen and a 16-point font (nothing cut at
// the default size), with Tab moving from the sidebar into the toolbar.
// The screenshots go to docs/screenshots/desktop/.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSplitter>
#include <QTest>
#include <QTimeZone>
#include <QToolBar>

#include <gtest/gtest.h>

#include <optional>

using namespace platform::uitest;

namespace {

// One way the desktop can look for a run of the test. The name does three jobs: it goes to
// DesktopLook, it names the screenshot, and with its hyphens turned into underscores it names the
// test case, so no two cases may share one.
struct LookCase {
    const char* name;
    bool dark;
    double points; // 0: the default font
    int pixelRatio;
};

class DesktopLookWindowTest : public testing::TestWithParam<LookCase> {
protected:
    void SetUp() override
    {
        // The look starts before the test body builds its window. The scope sits in an optional so
        // that TearDown decides when it ends, which is after the body's controller and store have
        // been destroyed.
        desktopLook.emplace(DesktopLook { GetParam().name, GetParam().dark, GetParam().points, GetParam().pixelRatio });
    }
    void TearDown() override
    {
        desktopLook.reset();
        // Forgets the frame kept under the main window's name, so that one case's window size does
        // not carry over into the next.
        platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
    }
    std::optional<DesktopLookScope> desktopLook;
};

// Stores three entries in the default journal and returns them in the order made. The day is 10 -
// i, so they fall on 10, 9 and 8 June and the first one returned is the newest.
QList<QMEntry*> fill(QMManagedObjectContext& context)
{
    QList<QMEntry*> made;
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    const char* texts[] = {
        "# Harbour walk\nThe tide was out and the boats lay on the mud. Gulls over the wall.",
        "# Market day\nApples, bread and a jar of honey from the stall by the church.",
        "# Rain\nStayed in and read by the window all afternoon.",
    };
    for (int i = 0; i < 3; ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        entry->setCreationDate(QDateTime(QDate(2024, 6, 10 - i), QTime(9, 30), QTimeZone::utc()), QTimeZone::utc());
        entry->setMarkdownText(QString::fromUtf8(texts[i]));
        made.append(entry);
    }
    EXPECT_TRUE(context.save().ok());
    return made;
}

TEST_P(DesktopLookWindowTest, the_window_reads_well_and_nothing_is_cut)
{
    QM_REQUIRE_XVFB();
    journalwindowtest::SharedStore store;
    const QList<QMEntry*> entries = fill(store.context());
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    ASSERT_TRUE(journalwindowtest::openJournalWindow(controller, journalwindowtest::scaledWindowSize()));
    QWidget* window = controller.window();
    JournalWindowRootViewController* root = controller.rootViewController();
    ASSERT_EQ(entries.size(), 3);
    root->selection()->selectEntry(entries.first());
    ASSERT_TRUE(waitUntil([&] { return root->selectedEntries().size() == 1; }));
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";

    // What a 2x screen shows: the same layout drawn at twice the pixels.
    const int ratio = GetParam().pixelRatio;
    const QImage picture = renderedAt(window, ratio);
    // Drawn rather than grabbed: a large font's window is larger than the
    // test's screen.
    const Screenshot shot = saveScreenshot(picture, QStringLiteral("desktop"), QString::fromLatin1(GetParam().name));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Text read off the drawn columns.
    QImage flat = picture;
    // With a ratio of 1 the image is addressed in its own pixels, which is how the areas below are
    // given.
    flat.setDevicePixelRatio(1);
    QStringList weak;
    QSplitter* columns = root->splitView();
    for (int column = 0; column < columns->count(); ++column) {
        QWidget* widget = columns->widget(column);
        // The column's place and size in the window, scaled to picture pixels: a column at (200,
        // 0) measuring 300 by 500 becomes (400, 0) and 600 by 1000 when the ratio is 2.
        const QRect area(widget->mapTo(window, QPoint(0, 0)) * ratio, widget->size() * ratio);
        for (const TextRun& run : textRunsIn(flat, area)) {
            if (run.ratio < 4.5)
                weak.append(describeRun(run));
        }
    }
    EXPECT_TRUE(weak.isEmpty()) << weak.join(QLatin1Char('\n')).toStdString();

    // Labels and buttons have the room their text needs.
    QStringList cut;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        auto* label = qobject_cast<QLabel*>(widget);
        auto* button = qobject_cast<QAbstractButton*>(widget);
        // Wrapping labels are left out because they can break their text over more lines instead
        // of needing the full width.
        const bool labelText = label && !label->text().isEmpty() && !label->wordWrap();
        const bool buttonText = button && !button->text().isEmpty();
        if (!widget->isVisible() || (!labelText && !buttonText))
            continue;
        const QSize needed = widget->minimumSizeHint();
        // One pixel of slack allows for rounding: text needing 81 pixels passes in a widget 80
        // wide, while 82 counts as cut. The height is held against one line of the widget's font,
        // not against the size hint.
        if (needed.width() > widget->width() + 1 || QFontMetrics(widget->font()).height() > widget->height() + 1)
            cut.append(label ? label->text() : button->text());
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();

    // Tab from the sidebar goes into the toolbar.
    root->sideMenuViewController()->initialFirstResponder()->setFocus();
    // The key press goes through the X server to whatever has the focus, so Tab must not be sent
    // until some widget holds it.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }));
    ASSERT_TRUE(journalwindowtest::pressKeys(QStringLiteral("Tab")));
    // The cast is unchecked and relies on the controller's window being a platform::Window.
    QToolBar* bar = static_cast<platform::Window*>(window)->toolbar();
    EXPECT_TRUE(waitUntil([&] {
        return QApplication::focusWidget() && bar->isAncestorOf(QApplication::focusWidget());
    })) << "Tab did not reach the toolbar";
    controller.close();
}

INSTANTIATE_TEST_SUITE_P(Looks, DesktopLookWindowTest,
    testing::Values(LookCase { "main-window-light", false, 0, 1 }, LookCase { "main-window-dark", true, 0, 1 },
        LookCase { "main-window-2x", false, 0, 2 }, LookCase { "main-window-2x-dark", true, 0, 2 },
        LookCase { "main-window-large-font", false, 16, 1 }, LookCase { "main-window-large-font-2x", false, 16, 2 }),
    [](const testing::TestParamInfo<LookCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so
        // "main-window-2x" becomes "main_window_2x".
        QString name = QString::fromLatin1(info.param.name);
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

} // namespace
