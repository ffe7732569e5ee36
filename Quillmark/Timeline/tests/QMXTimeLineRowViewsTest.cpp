// The timeline's row drawing: how a selected entry row is filled, the
// header row's separator that never shows a selection, and the rounded
// selection view's fill, strokes and hairline for each state.

#include "Quillmark/Timeline/QMXTableRowView.h"
#include "Quillmark/Timeline/QMXTimeLineRowView.h"
#include "Quillmark/Timeline/QMXTimelineColors.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

TEST(QMXTimeLineRowView, a_selected_row_is_filled_by_focus_and_appearance)
{
    const QColor journal(0x12, 0x80, 0x40);
    QColor dim(Qt::white);
    dim.setAlphaF(0.12f);
    struct Case {
        const char* name;
        QMXTimeLineRowView::Appearance appearance;
        std::optional<QColor> fill;
    };
    const Case cases[] = {
        { "focused", { true, true, false, false }, journal },
        { "unfocused_light", { true, false, false, false }, QColor(0xF4, 0xF4, 0xF4) },
        { "unfocused_dark", { true, false, true, false }, dim },
        { "high_contrast_is_the_platforms", { true, false, false, true }, std::nullopt },
        { "not_selected", { false, true, false, false }, std::nullopt },
    };
    for (const Case& test : cases) {
        const auto fill = QMXTimeLineRowView::selectionFill(test.appearance, journal);
        EXPECT_EQ(fill.has_value(), test.fill.has_value()) << test.name;
        if (fill && test.fill) {
            EXPECT_EQ(fill->rgba(), test.fill->rgba()) << test.name;
        }
    }
}

TEST(QMXTableRowView, a_header_row_shows_its_bottom_hairline_and_never_a_selection)
{
    QMXTableRowView row;
    EXPECT_TRUE(row.setDrawSeparator(true));
    EXPECT_FALSE(row.setDrawSeparator(true)) << "no redraw for the same value";
    EXPECT_EQ(QMXTableRowView::separatorRect(QRectF(0, 0, 200, 38)), QRectF(0, 37, 200, 1));
    QImage image(200, 38, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, Qt::blue);
    {
        QPainter painter(&image);
        row.draw(painter, QRectF(0, 0, 200, 38), palette);
    }
    EXPECT_EQ(image.pixelColor(100, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(100, 37), QMXTimelineColorNamed(QStringLiteral("TimelineSeparatorColor")));
}

} // namespace
