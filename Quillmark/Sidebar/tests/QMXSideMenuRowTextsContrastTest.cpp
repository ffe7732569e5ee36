// The sidebar's New Journal and sync status rows drawn in a light and a dark
// desktop palette whose placeholder colour Qt derives from the text (half
// its strength, as themes that leave it to Qt have it): both rows are rows
// to act on, so their texts reach 4.5:1 on the pixels, and they look
// disabled only when they are. Every enabled row's texts, the counts in the
// secondary colour included, read at 4.5:1 too, also in the toolkit's own
// light palette and the GTK theme's Adwaita-dark, as the window keeps the
// secondary colour readable. The "All Entries" colour square stands out
// from its row by 3:1, dark palettes included.

#include "Quillmark/Sidebar/QMXSideMenuJournalCellView.h"
#include "Quillmark/Sidebar/tests/QMXSideMenuTestSupport.h"

#include "platform/ui/AppearanceFollower.h"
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

TEST_P(QMXSideMenuRowTextsContrast, every_rows_name_and_count_read_on_the_sidebar)
{
    // As the journal window does.
    platform::keepSecondaryTextReadable();
    SideMenuFixture f;
    QWidget* view = f.sidebar.view();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QCoreApplication::processEvents();
    const QImage picture = view->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    int counted = 0;
    for (const Kind kind : { Kind::today, Kind::allEntries, Kind::trash }) {
        QWidget* cell = f.table().cellAtRow(f.rowOf(kind));
        ASSERT_NE(cell, nullptr) << "row " << int(kind);
        counted += cell->isEnabled() ? 1 : 0;
    }
    for (QMJournal* journal : { f.alpha, f.beta }) {
        QWidget* cell = f.table().cellAtRow(f.rowOf(journal));
        ASSERT_NE(cell, nullptr) << journal->name().toStdString();
        const QRect area(cell->mapTo(view, QPoint(0, 0)) * ratio, cell->size() * ratio);
        const QList<TextRun> runs = textRunsIn(picture, area);
        ASSERT_GE(runs.size(), 2) << journal->name().toStdString() << " shows its name and its count";
        for (const TextRun& run : runs)
            EXPECT_GE(run.ratio, 4.5) << journal->name().toStdString() << ": " << describeRun(run).toStdString();
    }
    for (const Kind kind : { Kind::today, Kind::allEntries, Kind::trash }) {
        QWidget* cell = f.table().cellAtRow(f.rowOf(kind));
        if (!cell->isEnabled())
            continue;
        const QRect area(cell->mapTo(view, QPoint(0, 0)) * ratio, cell->size() * ratio);
        for (const TextRun& run : textRunsIn(picture, area))
            EXPECT_GE(run.ratio, 4.5) << "row " << int(kind) << ": " << describeRun(run).toStdString();
    }
    EXPECT_GE(counted, 2);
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
    testing::Values(platform::uitest::PaletteChoice { "light", &light },
        platform::uitest::PaletteChoice { "dark", &dark },
        platform::uitest::PaletteChoice { "toolkit", &toolkitDefaultPalette },
        platform::uitest::PaletteChoice { "adwaita_dark", &adwaitaDarkPalette }),
    platform::uitest::paletteCaseName);

} // namespace
