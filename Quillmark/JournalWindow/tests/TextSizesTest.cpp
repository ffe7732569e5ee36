// The journal window at its default size (which grows with the font) with the desktop's default font
// and with a 16-point one: no label or button is given less room than its
// text needs, and the timeline's painted rows have room for their lines in
// the fonts they are drawn with.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/tests/JournalWindowTestSupport.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "QMXKit/EditorView/QMXEntryEditorView.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/TextFit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace journalwindowtest;

namespace {

struct FontCase {
    double points;
    // The size the window is made and first laid out in, switched to
    // `points` once it is shown; 0: made in `points`.
    double before = 0;
};

class TextSizesTest : public JournalWindowFixture, public testing::WithParamInterface<FontCase> {
protected:
    void SetUp() override
    {
        madeIn.emplace(fontLook(GetParam().before > 0 ? GetParam().before : GetParam().points));
        JournalWindowFixture::SetUp();
    }
    static platform::uitest::DesktopLook fontLook(double points) { return { "font", false, points, 1 }; }
    void TearDown() override
    {
        JournalWindowFixture::TearDown();
        switchedTo.reset();
        madeIn.reset();
        platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
    }
    std::optional<platform::uitest::DesktopLookScope> madeIn;
    std::optional<platform::uitest::DesktopLookScope> switchedTo;
};

TEST_P(TextSizesTest, nothing_is_cut_at_the_default_window_size)
{
    makeEntry(work, day2024(3, 9),
        QStringLiteral("# Harbour walk\nThe tide was out and the boats lay on the mud, the gulls loud over the "
                       "harbour wall and the fishermen mending their nets by the steps."));
    QMTestStore::save(context());
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr, &context());
    controller.setSaveDefaultsOnClose(false);
    QWidget* window = controller.window();
    // The default size itself: the test screen is smaller than the window
    // a 16-point font asks for.
    window->resize(QMXScaled(QMXMainWindowDefaultWidth), QMXScaled(QMXMainWindowDefaultHeight));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    controller.rootViewController()->selection()->selectEntry(workEntries.at(0));
    ASSERT_TRUE(settleDrawn(window));
    if (GetParam().before > 0) {
        switchedTo.emplace(fontLook(GetParam().points));
        window->resize(QMXScaled(QMXMainWindowDefaultWidth), QMXScaled(QMXMainWindowDefaultHeight));
        ASSERT_TRUE(settleDrawn(window));
    }

    const QStringList cut = platform::uitest::cutTextsIn(window);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();

    // The timeline's rows are painted: three lines of excerpt and the
    // metadata line in their fonts, and the month header's line.
    auto* timeline = window->findChild<QAbstractItemView*>(QStringLiteral("timelineTable"));
    ASSERT_NE(timeline, nullptr);
    const int excerpt = QFontMetrics(QMXScaledSystemFont(13)).lineSpacing();
    const int metadata = QFontMetrics(QMXScaledSystemFont(11)).height();
    const int header = QFontMetrics(QMXScaledSystemFont(13)).height();
    int entries = 0;
    for (int row = 0; row < timeline->model()->rowCount(); ++row) {
        const QModelIndex index = timeline->model()->index(row, 0);
        const int height = timeline->visualRect(index).height();
        const bool isHeader = index.data(QMXTimelineModel::RowKindRole).toInt() == QMXTimelineModel::HeaderRow;
        if (isHeader) {
            EXPECT_GE(height, header + 8) << "header row " << row;
        } else {
            ++entries;
            EXPECT_GE(height, 3 * excerpt + metadata + 4) << "entry row " << row;
        }
    }
    EXPECT_GE(entries, 3);

    // The entry's text grows with the desktop's font from the preferred size.
    auto* editor = window->findChild<QMXEntryEditorView*>();
    ASSERT_NE(editor, nullptr);
    const double preferred = QMXPrefs::sharedPrefs().fontSize();
    EXPECT_GE(editor->font().pointSizeF(), std::floor(preferred * std::max(1.0, GetParam().points / 10)));
    EXPECT_LE(editor->font().pointSizeF(), std::ceil(preferred * std::max(1.0, GetParam().points / 10)));
    controller.close();
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextSizesTest, testing::Values(FontCase { 9 }, FontCase { 16 }, FontCase { 16, 9 }),
    [](const testing::TestParamInfo<FontCase>& info) {
        QString name = QStringLiteral("points_%1").arg(int(info.param.points));
        if (info.param.before > 0)
            name += QStringLiteral("_switched_from_%1").arg(int(info.param.before));
        return name.toStdString();
    });

} // namespace
