// The sidebar's row texts line up: the sync status text starts where the
// names of the rows above start and sits at the same height in its row,
// with or without its icon, at the default and at a large font.

#include "Quillmark/Sidebar/QMXSyncStatusCell.h"
#include "Quillmark/Sidebar/QMXSideMenuBasicCellView.h"
#include "Quillmark/Sidebar/QMXSideMenuJournalCellView.h"
#include "Quillmark/Sidebar/tests/QMXSideMenuTestSupport.h"

#include "platform/ui/testing/DesktopLook.h"

#include <QLabel>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace sidemenutest;

namespace {

// A text's position in one row. Both values are logical pixels but with different origins: left
// counts from the sidebar's edge, baseline from the top of the row, so rows at different heights
// can be compared directly.
struct TextPlace {
    int left; // where the text starts, in the sidebar
    int baseline; // below the top of its row
};

// A one-line label's text as it is laid out in its row.
TextPlace placeOf(const QLabel* label, const QRect& row, const QWidget* view)
{
    // The result is computed, not read from pixels, and assumes one line of text centred
    // vertically. With contents from 0 to a height of 24, a font height of 16 and an ascent of 12,
    // the text's top is (24 - 16) / 2 = 4 and its baseline is 16.
    const QRect contents = label->contentsRect();
    const QFontMetrics metrics(label->font());
    const int top = contents.top() + (contents.height() - metrics.height()) / 2;
    const QPoint at = label->mapTo(view, QPoint(contents.left(), top + metrics.ascent()));
    return { at.x(), at.y() - row.top() };
}

class QMXSideMenuRowAlignment : public testing::TestWithParam<platform::uitest::DesktopLook> { };

TEST_P(QMXSideMenuRowAlignment, the_sync_status_lines_up_with_the_names_above_it)
{
    const platform::uitest::DesktopLookScope look(GetParam());
    SideMenuFixture f;
    QWidget* view = f.sidebar.view();
    view->show();
    // Positions are read from the laid-out widgets, so the window has to be up before anything is
    // measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QMXSideMenuTableView& table = f.table();
    const auto rowRect = [&](int row) {
        QWidget* cell = table.cellAtRow(row);
        return QRect(cell->mapTo(view, QPoint(0, 0)), cell->size());
    };
    auto* signIn = qobject_cast<QMXSideMenuBasicCellView*>(table.cellAtRow(f.rowOf(Kind::signIn)));
    auto* journal = qobject_cast<QMXSideMenuJournalCellView*>(table.cellAtRow(f.rowOf(f.alpha)));
    QMXSyncStatusCell* sync = f.sidebar.syncStatusCell();
    // The measurements below dereference these cells, so a row of another class has to end the
    // test here.
    ASSERT_TRUE(signIn && journal && sync);
    const TextPlace name = placeOf(signIn->basicTextField(), rowRect(f.rowOf(Kind::signIn)), view);
    const TextPlace journalName = placeOf(journal->journalNameTextField(), rowRect(f.rowOf(f.alpha)), view);
    EXPECT_EQ(journalName.left, name.left) << "a journal's name starts with the other rows' names";

    QPixmap mark(32, 32);
    mark.fill(Qt::darkGreen);
    const struct {
        const char* name;
        QIcon icon;
    } cases[] = { { "without an icon", QIcon() }, { "with an icon", QIcon(mark) } };
    // Both cases run on the same cell, so the second also shows that an icon arriving later does
    // not push the text aside.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sync->setIcon(c.icon);
        sync->setText(QStringLiteral("Sync Disabled"));
        // Lets pending layout work from the new icon and text run before the label is measured.
        QCoreApplication::processEvents();
        const TextPlace status = placeOf(sync->textField(), rowRect(f.rowOf(Kind::syncStatus)), view);
        EXPECT_EQ(status.left, name.left);
        EXPECT_EQ(status.baseline, name.baseline);
        if (!c.icon.isNull()) {
            QLabel* image = sync->imageView();
            ASSERT_TRUE(image->isVisible());
            const QRect icon(image->mapTo(view, QPoint(0, 0)), image->size());
            const QRect chip(
                journal->journalColorImage()->mapTo(view, QPoint(0, 0)), journal->journalColorImage()->size());
            EXPECT_EQ(icon.left(), chip.left()) << "the icon stands in the journals' colour column";
            // QRect::right() is left + width - 1, so an icon at 10 that is 16 wide ends at 25 and
            // text starting at 26 passes.
            EXPECT_LT(icon.right(), status.left) << "and before the text";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, QMXSideMenuRowAlignment,
    testing::Values(platform::uitest::lightLook, platform::uitest::otherLooks[2]),
    [](const testing::TestParamInfo<platform::uitest::DesktopLook>& info) {
        std::string name = info.param.name;
        // GoogleTest accepts letters, digits and underscores in parameter names, so a hyphen in a
        // look's name has to be replaced.
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
