// The focus ring on the offscreen platform: lit exactly while its list has
// the keys, drawn in the palette's highlight colour along the viewport's
// edges (and not inside), and kept over the rows' own child widgets.

#include "QMXKit/Controls/QMXFocusRing.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(QMXFocusRing, is_lit_while_the_list_has_the_focus_and_drawn_at_the_edges_in_the_highlight_colour)
{
    // The line edit gives the focus another place to go, so the ring can be checked both with and
    // without it.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* list = new QListWidget(&window);
    list->addItems({ QStringLiteral("one"), QStringLiteral("two") });
    layout->addWidget(field);
    layout->addWidget(list);
    QPalette palette = list->palette();
    // The highlight is set for the active group only, so the window must be active for this colour
    // to be the one drawn.
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(200, 30, 40));
    palette.setColor(QPalette::Base, Qt::white);
    list->setPalette(palette);
    QMXFocusRing* ring = QMXFocusRing::attach(list);
    ring->setPalette(palette);
    window.resize(240, 240);
    window.show();
    QApplication::setActiveWindow(&window);
    // A widget reports the focus only while its window is active, so the focus checks below depend
    // on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    EXPECT_FALSE(ring->isLit());
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ring->isLit(); }));
    // The ring's geometry is in the viewport's coordinates, so covering the viewport means
    // equality with its rect().
    EXPECT_EQ(ring->geometry(), list->viewport()->rect());

    const QImage picture = list->viewport()->grab().toImage();
    const int width = ring->ringWidth();
    ASSERT_GE(width, 2);
    // The middle of each edge, on the outermost pixel: top, left, right and bottom.
    const QPoint edges[] = { { picture.width() / 2, 0 }, { 0, picture.height() / 2 },
        { picture.width() - 1, picture.height() / 2 }, { picture.width() / 2, picture.height() - 1 } };
    for (const QPoint& edge : edges)
        EXPECT_EQ(picture.pixelColor(edge), QColor(200, 30, 40)) << edge.x() << "," << edge.y();
    // The first row of pixels inside the ring. At a width of 2 the ring takes height - 1 and
    // height - 2, and this reads height - 3.
    EXPECT_NE(picture.pixelColor(picture.width() / 2, picture.height() - 1 - width), QColor(200, 30, 40))
        << "only the edge is drawn";

    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ring->isLit(); }));
}

TEST(QMXFocusRing, stays_above_row_widgets_added_later)
{
    QListWidget list;
    list.addItem(QStringLiteral("row"));
    QMXFocusRing* ring = QMXFocusRing::attach(&list);
    list.show();
    // Created after the ring, so by default it would be stacked above it.
    auto* rowWidget = new QLineEdit(list.viewport());
    rowWidget->show();
    QCoreApplication::processEvents();
    // Qt keeps child widgets in stacking order, with the last one on top.
    const QObjectList children = list.viewport()->children();
    EXPECT_EQ(children.last(), ring) << "the ring is the viewport's top-most child";
}

} // namespace
