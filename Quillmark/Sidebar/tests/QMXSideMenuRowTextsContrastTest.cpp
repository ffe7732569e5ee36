// The sidebar's New Journal and sync status rows drawn in a light and a dark
// desktop palette whose placeholder colour Qt derives from the text (half
// its strength, as themes that leave it to Qt have it): both rows are rows
// to act on, so their texts reach 4.5:1 on the pixels, and they look
// disabled only when they are. The "All Entries" colour square stands out
// from its row by 3:1, dark palettes included.

#include "Quillmark/Sidebar/QMXSideMenuJournalCellView.h"
#include "Quillmark/Sidebar/tests/QMXSideMenuTestSupport.h"

#include "platform/ui/testing/PalettedTest.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::uitest;
using namespace sidemenutest;

namespace {

// The placeholder colour as Qt makes it from the text colour.
QPalette withDerivedPlaceholder(QPalette palette)
{
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        QColor placeholder = palette.color(group, QPalette::Text);
        placeholder.setAlpha(128);
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
    }
    return palette;
}

QPalette light()
{
    return withDerivedPlaceholder(lightDesktopPalette());
}

QPalette dark()
{
    return withDerivedPlaceholder(darkDesktopPalette());
}

class QMXSideMenuRowTextsContrast : public platform::uitest::PalettedTest { };

TEST_P(QMXSideMenuRowTextsContrast, new_journal_and_the_sync_status_read_as_enabled_rows)
{
    SideMenuFixture f;
    QWidget* view = f.sidebar.view();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QCoreApplication::processEvents();
    const QImage picture = view->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    for (const Kind kind : { Kind::newJournal, Kind::syncStatus }) {
        QWidget* cell = f.table().cellAtRow(f.rowOf(kind));
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->isEnabled());
        const QRect area(cell->mapTo(view, QPoint(0, 0)) * ratio, cell->size() * ratio);
        const QList<TextRun> runs = textRunsIn(picture, area);
        EXPECT_FALSE(runs.isEmpty()) << "row " << int(kind) << " shows its text";
        for (const TextRun& run : runs)
            EXPECT_GE(run.ratio, 4.5) << "row " << int(kind) << ": " << describeRun(run).toStdString();
    }
}

TEST_P(QMXSideMenuRowTextsContrast, the_all_entries_square_stands_out_from_its_row)
{
    SideMenuFixture f;
    QWidget* view = f.sidebar.view();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QCoreApplication::processEvents();
    auto* cell = qobject_cast<QMXSideMenuJournalCellView*>(f.table().cellAtRow(f.rowOf(Kind::allEntries)));
    ASSERT_NE(cell, nullptr);
    const QImage picture = view->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    const QRect row(cell->mapTo(view, QPoint(0, 0)) * ratio, cell->size() * ratio);
    QLabel* square = cell->journalColorImage();
    ASSERT_TRUE(square->isVisible());
    const QColor fill = picture.pixelColor(square->mapTo(view, square->rect().center()) * ratio);
    const QColor ground = mostCommonColourIn(picture, row);
    EXPECT_GE(contrastRatio(fill, ground), 3.0) << fill.name().toStdString() << " on " << ground.name().toStdString();
    const Screenshot shot = saveScreenshot(picture, QStringLiteral("journal-window"),
        QStringLiteral("sidebar-all-entries-") + QString::fromLatin1(GetParam().name));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Palettes, QMXSideMenuRowTextsContrast,
    testing::Values(
        platform::uitest::PaletteChoice { "light", &light }, platform::uitest::PaletteChoice { "dark", &dark }),
    platform::uitest::paletteCaseName);

} // namespace
