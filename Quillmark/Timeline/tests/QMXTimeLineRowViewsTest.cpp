// The timeline's row drawing: how a selected entry row is filled, the
// header row's separator that never shows a selection, and the rounded
// selection view's fill, strokes and hairline for each state, and the
// rounded text field's clipped corners and frame.

#include "Quillmark/Timeline/QMXTableRowView.h"
#include "Quillmark/Timeline/QMXTimeLineRowView.h"
#include "Quillmark/Timeline/RowDrawing/QMXRoundedTextFieldCell.h"
#include "Quillmark/Timeline/RowDrawing/QMXTimeLineSelectionView.h"
#include "Quillmark/Timeline/QMXTimelineColors.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

// The expected values form a table. The four flags of an appearance read, in order, selected,
// focused, dark and high contrast, as the case names show. An empty fill stands for drawing
// nothing of our own.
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
        // The presence of a fill is checked apart from its colour. EXPECT lets the loop go on
        // after a failure, so the guard below keeps an empty optional from being dereferenced.
        EXPECT_EQ(fill.has_value(), test.fill.has_value()) << test.name;
        if (fill && test.fill) {
            // Comparing rgba() compares packed 8-bit channels including alpha, which the
            // translucent white of the dark case needs.
            EXPECT_EQ(fill->rgba(), test.fill->rgba()) << test.name;
        }
    }
}

TEST(QMXTableRowView, a_header_row_shows_its_bottom_hairline_and_never_a_selection)
{
    QMXTableRowView row;
    // The setter returns whether the value changed. The first call returns true, so a new row
    // starts without the separator.
    EXPECT_TRUE(row.setDrawSeparator(true));
    EXPECT_FALSE(row.setDrawSeparator(true)) << "no redraw for the same value";
    // The hairline is the last pixel row inside the bounds: for a height of 38 it starts at 37 and
    // is 1 high.
    EXPECT_EQ(QMXTableRowView::separatorRect(QRectF(0, 0, 200, 38)), QRectF(0, 37, 200, 1));
    QImage image(200, 38, QImage::Format_ARGB32);
    // Red belongs to no part of the row, so a spot left undrawn would show. Base is white and
    // Highlight blue, so the white pixel checked below proves both that the background was painted
    // and that no selection was.
    image.fill(Qt::red);
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, Qt::blue);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        row.draw(painter, QRectF(0, 0, 200, 38), palette);
    }
    EXPECT_EQ(image.pixelColor(100, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(100, 37), QMXTimelineColorNamed(QStringLiteral("TimelineSeparatorColor")));
}

TEST(QMXTimeLineSelectionView, each_state_fills_strokes_and_draws_its_hairline)
{
    QMXTimeLineSelectionView view;
    // The pixel positions in the rendering test below rest on this starting size of 80 by 30,
    // whose bottom row is y 29.
    EXPECT_EQ(view.size(), QSize(80, 30));
    auto drawing = view.drawing();
    EXPECT_FALSE(drawing.hasShape) << "an idle row";
    EXPECT_FALSE(drawing.fill);
    EXPECT_TRUE(drawing.hairline);

    view.setDragging(true);
    drawing = view.drawing();
    EXPECT_TRUE(drawing.hasShape);
    ASSERT_TRUE(drawing.fill);
    EXPECT_EQ(*drawing.fill, QMXTimeLineSelectionView::defaultSelectionColor());
    EXPECT_FALSE(drawing.hairline) << "no hairline while dragged";
    // Each state is switched off again before the next, so that the fill seen belongs to one state
    // alone.
    view.setDragging(false);

    view.setIsHovered(true);
    drawing = view.drawing();
    ASSERT_TRUE(drawing.fill);
    EXPECT_EQ(*drawing.fill, QMXTimelineColorNamed(QStringLiteral("TimelineHoverColor")));
    view.setIsHovered(false);

    view.setEmphasized(true);
    view.setContextMenuOpen(true);
    EXPECT_EQ(view.drawing().strokeWidth, 2);
}

TEST(QMXTimeLineSelectionView, the_hairline_runs_along_the_bottom_under_the_rounded_fill)
{
    const QColor separator = QMXTimelineColorNamed(QStringLiteral("TimelineSeparatorColor"));
    // Empty render flags leave out the window background and child widgets, so pixels the view
    // does not paint stay transparent and can be told by their alpha.
    const auto picture = [](QMXTimeLineSelectionView& view) {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    QMXTimeLineSelectionView view;
    QImage idle = picture(view);
    EXPECT_EQ(idle.pixelColor(40, 29).rgb(), separator.rgb()) << "the bottom row is the hairline";
    EXPECT_EQ(idle.pixelColor(40, 0).alpha(), 0) << "nothing along the top";
    EXPECT_EQ(idle.pixelColor(40, 15).alpha(), 0) << "an idle row has no fill";

    view.setSelected(true);
    view.setSelectionColor(QColor(200, 100, 50));
    const QImage selected = picture(view);
    // The fill of a selected row depends on whether the application is active, which a test run
    // cannot count on. The colour is therefore compared only when it is active, while the hairline
    // and corners are checked either way.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
        EXPECT_EQ(selected.pixelColor(40, 15).rgb(), QColor(200, 100, 50).rgb());
    }
    EXPECT_EQ(selected.pixelColor(40, 29).rgb(), separator.rgb()) << "the fill stays off the hairline";
    EXPECT_EQ(selected.pixelColor(0, 0).alpha(), 0) << "rounded corners";

    view.setSelected(false);
    view.setDragging(true);
    const QImage dragged = picture(view);
    // Dragging uses the selection colour set above, here without regard to the application being
    // active.
    EXPECT_EQ(dragged.pixelColor(40, 15).rgb(), QColor(200, 100, 50).rgb());
    EXPECT_NE(dragged.pixelColor(40, 29).rgb(), separator.rgb()) << "no hairline while dragged";
}

TEST(QMXTimeLineSelectionView, a_selection_colour_brings_a_darker_border_and_clearing_clears_both)
{
    QMXTimeLineSelectionView view;
    view.setSelectionColor(QColor(200, 100, 50));
    // The border is the selection colour at nine tenths: 200, 100, 50 gives 180, 90, 45.
    EXPECT_EQ(view.borderColor().rgb(), QColor(180, 90, 45).rgb());
    // Setting the same colour again must not darken the border a second time, which would give a
    // red of 162.
    view.setSelectionColor(QColor(200, 100, 50));
    EXPECT_EQ(view.borderColor().rgb(), QColor(180, 90, 45).rgb());
    view.setSelectionColor(QColor());
    EXPECT_FALSE(view.selectionColor().isValid());
    EXPECT_FALSE(view.borderColor().isValid());
}

TEST(QMXRoundedTextFieldCell, draws_inside_a_rounded_rectangle_and_frames_it_in_light_grey)
{
    // Both passes check the clipping and the text; they differ in the pixel at the middle of the
    // top edge, which is grey with a frame and not that grey without.
    for (const bool framed : { true, false }) {
        SCOPED_TRACE(framed ? "framed" : "plain");
        QMXRoundedTextFieldCell field(QStringLiteral("Walk"));
        field.setFrame(framed);
        QPalette palette = field.palette();
        palette.setColor(QPalette::Base, QColor(10, 120, 30));
        field.setPalette(palette);
        field.resize(120, 28);
        QImage image(field.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Only the field's own drawing, none of a window's background.
        field.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corner is cut off";
        EXPECT_EQ(image.pixelColor(119, 27).alpha(), 0) << "the corner is cut off";
        const QColor edge = image.pixelColor(60, 0);
        if (framed) {
            EXPECT_EQ(edge.rgb(), QColor(204, 204, 204).rgb()) << "the light grey frame";
        } else {
            EXPECT_NE(edge.rgb(), QColor(204, 204, 204).rgb());
        }
        // The field's own drawing (its text at least) comes through the clip.
        int drawn = 0;
        // The area lies well inside the frame, so neither edge nor corner pixels are counted. Of
        // its 896 pixels, more than 10 must be painted.
        for (int y = 6; y < 22; ++y)
            for (int x = 4; x < 60; ++x)
                drawn += image.pixelColor(x, y).alpha() > 0;
        EXPECT_GT(drawn, 10) << "the field itself is drawn";
    }
}

} // namespace
