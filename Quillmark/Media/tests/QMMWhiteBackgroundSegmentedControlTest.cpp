// The white-background segmented control: its fixed height, segments wide
// enough for their labels at any font (the media pane's "Photos" and
// "Videos" once lost their first letter), the label colours, and what it
// actually paints.

#include "Quillmark/Media/QMMWhiteBackgroundSegmentedControl.h"

#include "platform/ui/Contrast.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

// Shows the control with five labels in a real window and checks its layout, its colours and its
// response to clicks. Each test builds its own Shown, which sets the font, segments and labels and
// processes events, so that geometry is settled before it is read. Colours are checked twice: as
// the values a cell reports, and as pixels of a grabbed image. The index of a label in this list
// is also its segment number throughout, so reordering the list changes what the tests select.
const QStringList kLabels = { QStringLiteral("All"), QStringLiteral("Photos"), QStringLiteral("Videos"),
    QStringLiteral("Audio"), QStringLiteral("PDFs") };

struct Shown {
    QWidget window;
    QMMWhiteBackgroundSegmentedControl* control = nullptr;

    // The control is a child of `window` and goes with it. The stretches on both sides take up
    // spare width, leaving the control at the size it asks for instead of being spread across the
    // window.
    explicit Shown(qreal pointSize, int windowWidth = 200)
    {
        auto* row = new QHBoxLayout(&window);
        control = new QMMWhiteBackgroundSegmentedControl(&window);
        QFont font = control->font();
        font.setPointSizeF(pointSize);
        control->setFont(font);
        // The count comes before the labels so that each index being labelled exists.
        control->setSegmentCount(int(kLabels.size()));
        for (int segment = 0; segment < kLabels.size(); ++segment)
            control->setLabel(kLabels.at(segment), segment);
        row->addStretch();
        row->addWidget(control);
        row->addStretch();
        // A narrow window must not squeeze the segments below their labels.
        window.resize(windowWidth, 60);
        window.show();
        QCoreApplication::processEvents();
    }
};

// Counts pixels close to the colour (alpha-blended over white) inside the rectangle.
int pixelsNear(const QImage& image, const QRect& area, const QColor& over)
{
    // Each channel must differ by less than 40, so a target red of 57 accepts 18 to 96. The alpha
    // of `over` plays no part. QRect's bottom() and right() are the last pixels inside, hence the
    // `<=` in both loops.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - over.red()) < 40 && std::abs(c.green() - over.green()) < 40
                && std::abs(c.blue() - over.blue()) < 40)
                ++count;
        }
    }
    return count;
}

TEST(QMMWhiteBackgroundSegmentedControlTest, StaysTwentyFiveHighAndNeverClipsALabel)
{
    for (const qreal pointSize : { 7.0, 10.0, 16.0, 24.0 }) {
        Shown shown(pointSize);
        EXPECT_EQ(shown.control->height(), QMMWhiteBackgroundSegmentedControl::kHeight) << pointSize;
        // Carries the right edge of the previous segment: each one must start at or after it, and
        // after the loop it holds the end of the last segment, which must still lie inside the
        // control.
        int x = 0;
        for (int segment = 0; segment < kLabels.size(); ++segment) {
            QMMWhiteBackgroundSegmentedCell* cell = shown.control->segmentButton(segment);
            const int labelWidth = cell->fontMetrics().horizontalAdvance(kLabels.at(segment));
            // Strictly wider, so a label that exactly fills its segment fails too.
            EXPECT_GT(cell->width(), labelWidth) << pointSize << " " << kLabels.at(segment).toStdString();
            EXPECT_GE(cell->labelRect().left(), 0) << pointSize << " " << kLabels.at(segment).toStdString();
            EXPECT_LE(cell->labelRect().right(), cell->width() - 1) << pointSize;
            // Segments sit side by side without overlapping.
            EXPECT_GE(cell->x(), x) << pointSize;
            x = cell->x() + cell->width();
        }
        EXPECT_LE(x, shown.control->width()) << pointSize;
    }
}

TEST(QMMWhiteBackgroundSegmentedControlTest, LabelIsCentredInItsSegment)
{
    Shown shown(11);
    QMMWhiteBackgroundSegmentedCell* cell = shown.control->segmentButton(1);
    const QRect label = cell->labelRect();
    // One pixel is allowed for whole-number rounding: a 31 pixel label in a 50 pixel segment would
    // need a margin of 9.5 on each side.
    EXPECT_LE(std::abs(label.center().x() - cell->rect().center().x()), 1);
    EXPECT_LE(std::abs(label.center().y() - cell->rect().center().y()), 1);
    EXPECT_EQ(label.size(), cell->fontMetrics().size(Qt::TextSingleLine, kLabels.at(1)));
}

TEST(QMMWhiteBackgroundSegmentedControlTest, OnlyTheSelectedLabelIsBlue)
{
    Shown shown(11);
    const struct {
        // -1 stands for no selection and has to come first, because it is checked on the untouched
        // control and the loop never clears a selection.
        int selected;
    } cases[] = { { -1 }, { 0 }, { 2 }, { 4 } };
    for (const auto& c : cases) {
        if (c.selected >= 0)
            shown.control->setSelectedSegment(c.selected);
        EXPECT_EQ(shown.control->selectedSegment(), c.selected);
        for (int segment = 0; segment < kLabels.size(); ++segment) {
            // Unselected labels are black at alpha 115 of 255, about 45 per cent; the selected
            // colour is opaque.
            const QColor expected = segment == c.selected ? QColor::fromRgb(0x399FC3) : QColor(0, 0, 0, 115);
            EXPECT_EQ(shown.control->segmentButton(segment)->currentLabelColor(), expected)
                << "selected " << c.selected << " segment " << segment;
        }
    }
    shown.control->setEnabled(false);
    // Segment 4 is still selected from the last case, so its label had alpha 255 while enabled.
    // Disabled, it must be fainter than even an unselected label.
    EXPECT_LT(shown.control->segmentButton(4)->currentLabelColor().alpha(), 115);
}

TEST(QMMWhiteBackgroundSegmentedControlTest, DrawnLabelsReadOnThePlateInLightAndDarkWindowsAndKeepTheirHue)
{
    Shown shown(11);
    shown.control->setSelectedSegment(1);
    // Two light windows and a dark one; the palette is replaced on the same control, so the
    // colours must follow a change and not just the first palette.
    for (const QColor window : { QColor(0xEF, 0xF0, 0xF1), QColor(0xFF, 0xFF, 0xFF), QColor(0x2E, 0x2E, 0x2E) }) {
        QPalette palette = shown.control->palette();
        palette.setColor(QPalette::Window, window);
        shown.control->setPalette(palette);
        for (const int segment : { 0, 1 }) {
            QMMWhiteBackgroundSegmentedCell* cell = shown.control->segmentButton(segment);
            // The colour really drawn, which may differ from currentLabelColor() because it is
            // adjusted to be readable on the plate.
            const QColor drawn = cell->drawnLabelColor();
            EXPECT_GE(platform::contrastRatio(drawn, cell->plateColor()), 4.5)
                << window.name().toStdString() << " " << segment;
            // The contrast is measured on this colour as it stands; a translucent one would mix
            // with the plate and appear with less contrast than measured.
            EXPECT_EQ(drawn.alpha(), 255);
            if (segment == 1) { // still the selected blue's hue
                // Only the hue is compared, which leaves the lightness free to change for
                // contrast.
                EXPECT_NEAR(drawn.hslHue(), QColor::fromRgb(0x399FC3).hslHue(), 3) << window.name().toStdString();
            }
        }
    }
}

TEST(QMMWhiteBackgroundSegmentedControlTest, PaintsAWhitePlateAndTheSelectedLabelInBlue)
{
    Shown shown(12);
    QPalette dark = shown.window.palette();
    // Black behind the control makes the plate's translucency measurable; on white, a plate of any
    // opacity would look the same.
    dark.setColor(QPalette::Window, Qt::black);
    shown.window.setPalette(dark);
    shown.window.setAutoFillBackground(true);
    shown.control->setSelectedSegment(1);
    const QImage image = shown.window.grab().toImage();
    // Window coordinates are used directly as pixel positions in the grabbed image, which matches
    // at a device pixel ratio of 1.
    const QRect controlArea = shown.control->geometry();
    // The plate: white at 0.7 over black is a light grey.
    const QColor plate = image.pixelColor(controlArea.center().x(), controlArea.top() + 2);
    // 0.7 x 255 is 178.5, so about 179, with 6 either way for rounding and blending. Equal red and
    // blue below show that the plate adds no tint.
    EXPECT_NEAR(plate.red(), 179, 6);
    EXPECT_EQ(plate.red(), plate.blue());
    // Rounded corners: the very corner pixel is not fully plate.
    EXPECT_LT(image.pixelColor(controlArea.topLeft()).red(), plate.red());

    // labelRect() is relative to its cell, so it is moved to window coordinates to match the
    // image.
    const auto labelArea = [&](int segment) {
        QMMWhiteBackgroundSegmentedCell* cell = shown.control->segmentButton(segment);
        return cell->labelRect().translated(cell->mapTo(&shown.window, QPoint(0, 0)));
    };
    // The selected blue, darkened where it would not read on the plate.
    const QColor blue = shown.control->segmentButton(1)->drawnLabelColor();
    EXPECT_NEAR(blue.hslHue(), QColor::fromRgb(0x399FC3).hslHue(), 3);
    // A handful of pixels is enough, since thin glyphs are mostly blended edges; the unselected
    // label must have none.
    EXPECT_GT(pixelsNear(image, labelArea(1), blue), 5);
    EXPECT_EQ(pixelsNear(image, labelArea(2), blue), 0);

    // Selecting another segment has to repaint both: the old label loses the blue and the new one
    // gains it.
    shown.control->setSelectedSegment(2);
    const QImage after = shown.window.grab().toImage();
    EXPECT_EQ(pixelsNear(after, labelArea(1), blue), 0);
    EXPECT_GT(pixelsNear(after, labelArea(2), blue), 5);
}

TEST(QMMWhiteBackgroundSegmentedControlTest, ClickSelectsAndReportsTheSegment)
{
    Shown shown(11);
    QSignalSpy activated(shown.control, &QMMWhiteBackgroundSegmentedControl::activated);
    // Each index differs from the one before, so every click has to change the selection.
    for (const int segment : { 2, 0, 3 }) {
        QTest::mouseClick(shown.control->segmentButton(segment), Qt::LeftButton);
        EXPECT_EQ(shown.control->selectedSegment(), segment);
        // Fatal on failure, because takeLast() needs a non-empty list.
        ASSERT_FALSE(activated.isEmpty());
        EXPECT_EQ(activated.takeLast().at(0).toInt(), segment);
    }
    // Tag first, then segment. 7 is not a valid index among five segments, so treating the tag as
    // an index could not select segment 4.
    shown.control->setTag(7, 4);
    EXPECT_TRUE(shown.control->selectSegmentWithTag(7));
    EXPECT_EQ(shown.control->selectedSegment(), 4);
    // An unknown tag is reported with false.
    EXPECT_FALSE(shown.control->selectSegmentWithTag(42));
    EXPECT_EQ(shown.control->segmentButton(1)->accessibleName(), QStringLiteral("Photos"));
}

} // namespace
