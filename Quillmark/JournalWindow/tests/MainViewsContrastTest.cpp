// The journal window's columns drawn in a light and a dark desktop palette:
// every run of text on the rendered pixels (sidebar rows, the timeline's
// month header and rows, the entry shown in the detail column) stands out
// from its background by at least 4.5:1; also when the palette is switched
// while the window is shown, which the views made before must follow.

#include "Quillmark/JournalWindow/tests/JournalWindowTestSupport.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/TextContrast.h"

#include <QApplication>
#include <QDir>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace platform::uitest;

namespace {

struct PaletteCase {
    const char* name;
    DesktopLook look;
    // The look the window is made and first drawn in, switched to `look`
    // once it is shown; none: made in `look`.
    const DesktopLook* before = nullptr;
};

class MainViewsContrastTest : public journalwindowtest::JournalWindowFixture,
                              public testing::WithParamInterface<PaletteCase> {
protected:
    void SetUp() override
    {
        made.emplace(GetParam().before ? *GetParam().before : GetParam().look);
        JournalWindowFixture::SetUp();
        workEntries.append(makeEntry(work, journalwindowtest::day2024(3, 9),
            QStringLiteral("# Harbour walk\nThe tide was out and the boats lay on the mud.")));
        QMTestStore::save(context());
    }
    void TearDown() override
    {
        JournalWindowFixture::TearDown();
        switched.reset();
        made.reset();
    }
    std::optional<DesktopLookScope> made;
    std::optional<DesktopLookScope> switched;
};

TEST_P(MainViewsContrastTest, every_text_run_of_the_columns_reaches_four_and_a_half_to_one)
{
    JournalWindowRootViewController& controller = makeRoot({ work });
    platform::Window window;
    window.setContentViewController(&controller);
    window.resize(1100, 680);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    selection().selectEntry(workEntries.last());
    ASSERT_TRUE(settleDrawn(&window));
    if (GetParam().before) {
        switched.emplace(GetParam().look);
        ASSERT_TRUE(settleDrawn(&window));
    }
    const QImage picture = window.grab().toImage();
    if (const QByteArray folder = qgetenv("QM_CONTRAST_DUMP"); !folder.isEmpty())
        picture.save(
            QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("contrast-%1.png").arg(GetParam().name)));

    // Each column on its own: their backgrounds differ.
    QSplitter* columns = controller.splitView();
    ASSERT_EQ(columns->count(), 3);
    QStringList weak;
    for (int column = 0; column < columns->count(); ++column) {
        QWidget* widget = columns->widget(column);
        // Inside the focus ring a focused list draws along its edges.
        const QRect area = QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()).adjusted(6, 6, -6, -6);
        // The column's ground is the palette's own: a view frozen in the
        // theme it was made in keeps a ground its new text cannot read on.
        const QColor ground = mostCommonColourIn(picture, area);
        EXPECT_GE(contrastRatio(ground, QApplication::palette().color(QPalette::Text)), 4.5)
            << "column " << column << " ground " << ground.name().toStdString();
        const QList<TextRun> runs = textRunsIn(picture, area);
        EXPECT_GE(runs.size(), 2) << "column " << column << " shows its texts";
        for (const TextRun& run : runs) {
            if (run.ratio < 4.5)
                weak.append(QStringLiteral("column %1: %2").arg(column).arg(describeRun(run)));
        }
    }
    EXPECT_TRUE(weak.isEmpty()) << weak.join(QLatin1Char('\n')).toStdString();
    window.setContentViewController(nullptr);
    controller.view()->setParent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Palettes, MainViewsContrastTest,
    testing::Values(PaletteCase { "light", lightLook }, PaletteCase { "dark", otherLooks[0] },
        PaletteCase { "dark_switched_from_light", otherLooks[0], &lightLook },
        PaletteCase { "light_switched_from_dark", lightLook, &otherLooks[0] }),
    [](const testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.name); });

} // namespace
