// The clickable field's handler and key equivalent, the hoverable label's colours, and the colour
// views' fills.
#include "QMXKit/Controls/QMXColorViews.h"
#include "QMXKit/Controls/QMXTextFields.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

// Drives the text fields and colour views with simulated mouse and key events, or with enter and
// leave events sent by hand, and reads back click counts, colours, child order, geometry or
// rendered pixels. Each test builds its own widgets, so the tests share no state and can run in
// any order. Within a test the steps do build on each other: counts carry on from one step to the
// next, and a setting such as the disabled state or a hover colour holds until it is changed.
TEST(ClickableTextField, a_click_runs_the_handler_once_or_every_press_with_standard_mouse_editing)
{
    QWidget host;
    auto* field = new ClickableTextField(&host);
    field->setText(QStringLiteral("Paris, France"));
    field->setGeometry(0, 0, 150, 20);
    host.show();
    int clicks = 0;
    field->clickHandler = [&] { ++clicks; };

    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(field->isHighlighted());
    EXPECT_EQ(clicks, 0) << "a click ends with the release";
    QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(field->isHighlighted());
    EXPECT_EQ(clicks, 1);
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // x = 400 lies outside the field, which is 150 wide, so this press and release do not make a
    // click.
    QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, QPoint(400, 5));
    EXPECT_EQ(clicks, 1) << "released outside";

    // In this mode the handler runs on the press, which takes the count from 1 to 2, and the
    // release must not add another.
    field->setAllowStandardTextFieldMouseEditing(true);
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicks, 2);
    QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicks, 2) << "once per press";

    field->setEnabled(false);
    field->setAllowStandardTextFieldMouseEditing(false);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicks, 2);
}

TEST(ClickableTextField, a_disabled_field_answers_its_key_equivalent_without_running_anything)
{
    ClickableTextField field;
    int clicks = 0;
    field.clickHandler = [&] { ++clicks; };
    // The key equivalent is answered only while an action is set: emptying the action at the end
    // makes the same Shift+L return false.
    field.setAction(QStringLiteral("showPlace:"));
    field.setKeyEquivalent(QStringLiteral("L"));
    // No modifier was set by hand; the capital letter alone brings Shift into the mask.
    EXPECT_EQ(field.keyEquivalentModifierMask(), Qt::ShiftModifier);
    const QKeyEvent shiftL(QEvent::KeyPress, Qt::Key_L, Qt::ShiftModifier, QStringLiteral("L"));
    EXPECT_TRUE(field.performKeyEquivalent(shiftL));
    EXPECT_EQ(clicks, 1);
    field.setEnabled(false);
    // True means the key was taken, not that the handler ran: the count stays at 1 while the field
    // is disabled.
    EXPECT_TRUE(field.performKeyEquivalent(shiftL));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(
        field.performKeyEquivalent(QKeyEvent(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, QStringLiteral("l"))));
    field.setAction(QString());
    EXPECT_FALSE(field.performKeyEquivalent(shiftL));
}

TEST(QMXHoverableLabel, changes_colour_only_with_a_hover_colour_and_restores_it)
{
    QMXHoverableLabel label;
    label.setTextColor(Qt::black);
    // The events are made by hand and sent straight to the label, so the test does not depend on
    // where the real pointer is.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.textColor(), QColor(Qt::black));
    label.setHoverTextColor(QColor(Qt::blue));
    QApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.textColor(), QColor(Qt::blue));
    QApplication::sendEvent(&label, &leave);
    EXPECT_EQ(label.textColor(), QColor(Qt::black));
    // The text is inset by 2 on each side, so 100 becomes 96 wide, and it is raised by 2, from 10
    // to 8, with the height unchanged.
    EXPECT_EQ(QMXLatoTextFieldCell::textRectForFrame(QRect(0, 10, 100, 20)), QRect(2, 8, 96, 20));
}

TEST(PlainColorView, the_fill_stays_behind_every_child)
{
    PlainColorView view;
    view.resize(100, 60);
    view.show();
    QWidget* box = view.drawingView();
    EXPECT_EQ(box->geometry(), QRect(0, 0, 100, 60)) << "pinned to all edges";
    view.resize(120, 80);
    EXPECT_EQ(box->geometry(), QRect(0, 0, 120, 80));

    auto* a = new QWidget(&view);
    // Made without a parent, unlike a, which is a child from its constructor on. Both ways of
    // adding a child must end up in the same order list.
    auto* b = new QWidget;
    view.addSubview(b, PlainColorView::Place::Below, nullptr);
    EXPECT_EQ(view.subviews(), (QList<QWidget*> { box, b, a })) << "below with no reference: just above the box";
    auto* c = new QWidget;
    view.addSubview(c, PlainColorView::Place::Below, box);
    EXPECT_EQ(view.subviews().first(), c) << "below the box itself goes behind it";

    auto* d = new QWidget;
    // The box is not in the list passed in, yet it stays, and stays first.
    view.setSubviews({ a, d });
    EXPECT_EQ(view.subviews(), (QList<QWidget*> { box, a, d }));
    // Children left out are detached and back with the caller.
    EXPECT_EQ(b->parentWidget(), nullptr);
    EXPECT_EQ(c->parentWidget(), nullptr);
    // Detached widgets have no parent to delete them, so the test does; a and d are still children
    // and go with the view.
    delete b;
    delete c;
}

TEST(PlainColorView, clearing_the_hover_colour_clears_the_hover_at_once)
{
    PlainColorView view;
    view.setColor(QColor(Qt::white));
    view.setHoverBackgroundColor(QColor(Qt::yellow));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.isHovered());
    // No leave event is sent: removing the colour ends the hover by itself, and a later enter does
    // not start a new one.
    view.setHoverBackgroundColor(std::nullopt);
    EXPECT_FALSE(view.isHovered());
    QApplication::sendEvent(&view, &enter);
    EXPECT_FALSE(view.isHovered());
    view.setVisibleWithColorNamed(QStringLiteral("quillmarkBlue"));
    EXPECT_EQ(view.color(), QColor(68, 192, 255));
}

TEST(BackgroundView, draws_borders_only_with_a_colour_and_redraws_only_for_changes)
{
    class CountingBackground : public BackgroundView {
    public:
        int redraws = 0;

    protected:
        // Counts each redraw request and passes it on, so the view still behaves as usual.
        void setNeedsDisplay() override
        {
            ++redraws;
            BackgroundView::setNeedsDisplay();
        }
    };
    CountingBackground view;
    EXPECT_EQ(view.borderWidth(), 1.0);
    view.setFillColor(QColor(Qt::white));
    view.setFillColor(QColor(Qt::white));
    view.setDrawsTopBorder(true);
    view.setDrawsBottomBorder(true);
    view.setDrawsBottomBorder(true);
    // Five setter calls, but the second white fill and the second bottom border change nothing,
    // which leaves 3.
    EXPECT_EQ(view.redraws, 3);

    view.resize(20, 10);
    const auto shot = [&] {
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        view.render(&image);
        return image;
    };
    EXPECT_EQ(shot().pixelColor(5, 0), QColor(Qt::white)) << "no border colour: only the fill";
    view.setBorderColor(QColor(Qt::red));
    const QImage bordered = shot();
    // The view is 10 high, so rows 0 and 9 are its outermost rows, and row 5 must still show the
    // fill.
    EXPECT_EQ(bordered.pixelColor(5, 0), QColor(Qt::red));
    EXPECT_EQ(bordered.pixelColor(5, 9), QColor(Qt::red));
    EXPECT_EQ(bordered.pixelColor(5, 5), QColor(Qt::white));
}

TEST(QMMSinglePixelHeightView, paints_one_device_pixel_row_at_any_scale)
{
    const struct {
        double scale;
        bool atBottom;
        QRectF line;
    } cases[] = {
        { 1, false, QRectF(0, 0, 50, 1) },
        { 1, true, QRectF(0, 9, 50, 1) },
        { 2, false, QRectF(0, 0, 50, 0.5) },
        { 2, true, QRectF(0, 9.5, 50, 0.5) },
    };
    // The line is 1 / scale high and at the bottom starts at height - 1 / scale: at scale 2 that
    // is 0.5 high from 10 - 0.5 = 9.5.
    for (const auto& c : cases)
        EXPECT_EQ(QMMSinglePixelHeightView::lineRect(QSizeF(50, 10), c.scale, c.atBottom), c.line)
            << c.scale << c.atBottom;

    QMMSinglePixelHeightView view;
    view.resize(50, 10);
    view.setColor(QColor(Qt::black));
    view.setDrawsAtBottom(true);
    // 100 by 20 device pixels at ratio 2 cover the 50 by 10 view. The line from 9.5 to 10 is
    // therefore device row 19 alone, and row 18 stays white.
    QImage image(100, 20, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    // Without the window background: only the line is painted.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(10, 19), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(10, 18), QColor(Qt::white)) << "half a point high on a 2x screen";
}
