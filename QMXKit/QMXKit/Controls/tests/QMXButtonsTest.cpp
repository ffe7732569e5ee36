// The mouse-tracking buttons: actions on release inside, disabled or transparent buttons, drags
// handed on, key equivalents.
#include "QMXKit/Controls/QMXButtons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Records the commands its buttons send.
class ButtonHost : public QWidget, public platform::Responder {
public:
    // One entry for each command received, in order, so its size also serves as the number of
    // times a button fired.
    QStringList performed;
    // This is the only action the host accepts, and the tests give their buttons the same name so
    // that the host can take it.
    bool respondsToAction(const QString& action) const override { return action == QLatin1String("press:"); }
    bool performAction(const QString& action, const platform::ActionSender& sender) override
    {
        // The suffix records that the command arrived with a sender object, which lets a test
        // check this through the text alone.
        performed.append(action + (sender.object() ? QStringLiteral(" from button") : QString()));
        return true;
    }
};

void press(QWidget* w, QPoint at = QPoint(5, 5))
{
    // Only the press is sent. The button stays down until the test releases it, which leaves room
    // for moves in between.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
}

void moveTo(QWidget* w, QPoint at)
{
    // A drag reports no button as the cause of the event but the left one as held. The position is
    // given relative to the widget, the window and the screen, and sendEvent delivers it directly,
    // even for a point outside the widget.
    QMouseEvent move(QEvent::MouseMove, at, w->mapTo(w->window(), at), w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

QImage solidImage(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

TEST(QMXMouseTrackingButton, a_press_released_inside_sends_the_action_along_the_chain_or_to_the_target)
{
    ButtonHost host;
    host.resize(200, 100);
    // The host is the button's parent, and no target is set at first, so a command sent along the
    // chain ends up in host.performed.
    auto* button = new QMXMouseTrackingButton(&host);
    // The button is 50 wide, so x = 100 in its own coordinates is outside and (6, 6) is inside.
    button->setGeometry(10, 10, 50, 30);
    button->setAction(QStringLiteral("press:"));
    host.show();

    press(button);
    EXPECT_TRUE(button->isHighlighted());
    moveTo(button, QPoint(100, 5)); // outside
    EXPECT_FALSE(button->isHighlighted());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(100, 5));
    EXPECT_TRUE(host.performed.isEmpty()) << "released outside";

    press(button);
    moveTo(button, QPoint(100, 5));
    // Leaving the button only removes the highlight. The press goes on, so coming back lights it
    // again and the release counts.
    moveTo(button, QPoint(6, 6)); // back inside
    EXPECT_TRUE(button->isHighlighted());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    EXPECT_FALSE(button->isHighlighted());
    // Exactly one entry: the earlier release outside left nothing behind.
    EXPECT_EQ(host.performed, QStringList { "press: from button" });

    ButtonHost target;
    button->setTarget(&target);
    // Fires without any mouse event, so what changes here is only where the command goes.
    button->performClickAction();
    EXPECT_EQ(target.performed.size(), 1);
    EXPECT_EQ(host.performed.size(), 1) << "a target takes it instead of the chain";
}

TEST(QMXMouseTrackingButton, disabled_or_nearly_transparent_buttons_neither_highlight_nor_fire)
{
    // The two opacities sit on either side of the limit: 0.05 still counts as transparent, 0.06 is
    // enough to fire.
    const struct {
        bool enabled;
        double alpha;
        bool fires;
    } cases[] = { { false, 1, false }, { true, 0.05, false }, { true, 0.06, true } };
    for (const auto& c : cases) {
        // A new host for each case, so that its count starts at zero.
        ButtonHost host;
        auto* button = new QMXMouseTrackingButton(&host);
        button->setGeometry(0, 0, 40, 20);
        button->setAction(QStringLiteral("press:"));
        button->setEnabled(c.enabled);
        button->setAlphaValue(c.alpha);
        host.show();
        press(button);
        EXPECT_EQ(button->isHighlighted(), c.fires);
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        button->performClickAction();
        // A working button fires twice, once for the click and once for performClickAction().
        // Otherwise both ways must stay silent.
        EXPECT_EQ(host.performed.size(), c.fires ? 2 : 0) << c.alpha;
    }
}

TEST(QMXMouseTrackingButton, drags_beyond_ten_points_reach_the_handler_which_may_end_the_press)
{
    ButtonHost host;
    host.resize(300, 300);
    auto* button = new QMXMouseTrackingButton(&host);
    button->setGeometry(0, 0, 100, 100);
    button->setAction(QStringLiteral("press:"));
    host.show();
    int calls = 0;
    bool stopAfterSecond = false;
    // The handler is called during the move and ends the press by setting *stop. Here it does so
    // on its second call, and only when the flag is set.
    button->setDraggingHandler([&](QMouseEvent*, bool* stop) {
        ++calls;
        if (stopAfterSecond && calls == 2)
            *stop = true;
    });
    press(button, QPoint(10, 10));
    // The distance is measured from the press at (10, 10), and the limit itself does not yet count
    // as a drag.
    moveTo(button, QPoint(20, 10)); // exactly 10
    EXPECT_EQ(calls, 0);
    moveTo(button, QPoint(20, 10) + QPoint(0, 0));
    // Built by hand because moveTo() takes whole coordinates, and 10.5 points from the press needs
    // a fraction.
    QMouseEvent further(QEvent::MouseMove, QPointF(20.5, 10), button->mapTo(&host, QPointF(20.5, 10)),
        button->mapToGlobal(QPointF(20.5, 10)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &further);
    EXPECT_EQ(calls, 1) << "10.5 points";
    moveTo(button, QPoint(40, 10));
    EXPECT_EQ(calls, 2) << "every further drag";
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    // Dragging alone does not cancel the click: the handler never asked to stop, and (40, 10) is
    // still inside the 100 × 100 button.
    EXPECT_EQ(host.performed.size(), 1);

    // The stop condition compares calls with 2, so the counter has to start over for the second
    // press.
    calls = 0;
    stopAfterSecond = true;
    press(button, QPoint(10, 10));
    moveTo(button, QPoint(30, 10));
    // The second call of this press, in which the handler sets *stop. The highlight goes at once,
    // without waiting for the release.
    moveTo(button, QPoint(40, 10));
    EXPECT_FALSE(button->isHighlighted());
    moveTo(button, QPoint(50, 10));
    EXPECT_EQ(calls, 2) << "the press ended";
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    // Still the one command from the first press, although this release too is inside the button.
    EXPECT_EQ(host.performed.size(), 1) << "no click after the handler stopped";
}

TEST(QMXMouseTrackingButton, key_equivalents_keep_one_character_and_match_modifiers_exactly)
{
    ButtonHost host;
    auto* button = new QMXMouseTrackingButton(&host);
    EXPECT_EQ(button->keyEquivalentModifierMask(), Qt::ControlModifier);
    // The event's text is a control character and not the letter n, and the events further down
    // have no text at all. A match therefore has to come from the key code.
    const QKeyEvent ctrlN(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, QStringLiteral("\x0e"));
    button->setKeyEquivalent(QStringLiteral("n"));
    // The key and the modifiers already fit. What is lacking is an action, and without one the key
    // press is not taken.
    EXPECT_FALSE(button->performKeyEquivalent(ctrlN)) << "no action";
    button->setAction(QStringLiteral("press:"));
    EXPECT_TRUE(button->performKeyEquivalent(ctrlN));
    EXPECT_EQ(host.performed.size(), 1);
    EXPECT_FALSE(
        button->performKeyEquivalent(QKeyEvent(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier)));
    EXPECT_TRUE(
        button->performKeyEquivalent(QKeyEvent(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier | Qt::KeypadModifier)))
        << "only the modifier keys count";

    // An upper-case letter is kept as given and brings Shift into the mask, so Ctrl+N alone stops
    // matching.
    button->setKeyEquivalent(QStringLiteral("N"));
    EXPECT_EQ(button->keyEquivalent(), QStringLiteral("N"));
    EXPECT_EQ(button->keyEquivalentModifierMask(), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(button->performKeyEquivalent(ctrlN));
    EXPECT_TRUE(
        button->performKeyEquivalent(QKeyEvent(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier)));
    button->setKeyEquivalent(QStringLiteral("abc"));
    EXPECT_EQ(button->keyEquivalent(), QStringLiteral("a"));
    button->setKeyEquivalent(QString());
    EXPECT_EQ(button->keyEquivalent(), QString());
    // The setter drops the keypad flag, in line with the matching above, which ignores it too.
    button->setKeyEquivalentModifierMask(Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(button->keyEquivalentModifierMask(), Qt::ControlModifier);

    // Through the window's shortcut.
    host.show();
    host.activateWindow();
    button->setKeyEquivalent(QStringLiteral("k"));
    QTest::keyClick(&host, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(host.performed.size(), 3);
}

TEST(QMXFlatButton, its_colour_follows_state_and_its_title_sits_centred_between_the_insets)
{
    QWidget host;
    auto* button = new QMXFlatButton(&host);
    EXPECT_EQ(button->size(), QSize(80, 30));
    EXPECT_EQ(button->backgroundColor(), QColor(Qt::blue));
    EXPECT_EQ(button->cornerRadius(), 8);
    EXPECT_EQ(button->horizontalTextInset(), 2);
    EXPECT_EQ(button->fontSize(), 14);
    EXPECT_EQ(button->textColor(), QColor(Qt::white));

    const QColor plain(Qt::blue), hover(Qt::green), disabled(Qt::gray);
    EXPECT_EQ(button->colorToUseForBackground(), plain);
    button->setIsHovered(true);
    // The button is hovered here but has no hover colour yet, so the answer falls back to the
    // plain background.
    EXPECT_EQ(button->colorToUseForBackground(), plain) << "no hover colour: the plain one";
    button->setHoverBackgroundColor(hover);
    EXPECT_EQ(button->colorToUseForBackground(), hover);
    // The button is still hovered and now has a hover colour, yet the plain one is expected: being
    // disabled comes before hovering.
    button->setEnabled(false);
    EXPECT_EQ(button->colorToUseForBackground(), plain) << "no disabled colour: the plain one";
    button->setDisabledBackgroundColor(disabled);
    EXPECT_EQ(button->colorToUseForBackground(), disabled);
    button->setEnabled(true);

    button->setFontSize(0.5);
    button->setFontName(QStringLiteral("System"));
    EXPECT_EQ(button->fontSize(), 14) << "a size below 1 becomes 14";
    EXPECT_EQ(
        QFontInfo(button->font()).family(), QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family())
        << "\"System\" names the system font";

    button->setTitle(QStringLiteral("Save"));
    // With a radius of 8 and an inset of 2 the title keeps 10 free on each side, so in a width of
    // 200 it runs from 10 to 190.
    button->resize(200, 40);
    host.show();
    QApplication::processEvents();
    const QRect title = button->titleField()->geometry();
    EXPECT_EQ(title.left(), 10) << "corner radius plus inset";
    EXPECT_EQ(title.right() + 1, 190);
    // Centred, and raised by half of the title font's descent less its
    // leading (2 px with DejaVu Sans at 14 points): the font decides the
    // place, so the expectation takes it from the font the title shows.
    const QFontMetricsF metrics(button->titleField()->font());
    // A descent of 4 and a leading of 0 give 2, which puts the expected centre at 20 - 2 = 18 in a
    // button 40 high.
    const int raised = int(std::round((metrics.descent() - metrics.leading()) * 0.5));
    // One pixel of tolerance, because QRect::center() rounds to whole pixels when the height is
    // even.
    EXPECT_NEAR(title.center().y(), 20 - raised, 1) << "raised by " << raised;
    EXPECT_EQ(button->textFieldConstraints().size(), 6u);

    button->setImage(QImage(16, 16, QImage::Format_ARGB32));
    EXPECT_FALSE(button->titleField()->isVisible()) << "an image hides the title";
}

TEST(QMXFlatButton, paints_its_fill_pressed_darker_and_dims_only_its_image_when_disabled)
{
    QMXFlatButton button;
    button.resize(60, 30);
    button.setBackgroundColor(QColor(200, 0, 0));
    // Each call paints into a new transparent image, so nothing of an earlier state can show
    // through. render() needs no visible window, and (30, 15) is the middle of the 60 × 30 button.
    const auto colourAtCentre = [&] {
        QImage shot(button.size(), QImage::Format_ARGB32);
        shot.fill(Qt::transparent);
        button.render(&shot);
        return shot.pixelColor(30, 15);
    };
    EXPECT_EQ(colourAtCentre(), QColor(200, 0, 0));
    button.setHighlighted(true);
    EXPECT_LT(colourAtCentre().red(), 200);
    // Taken back so that the darkening cannot affect the colours checked in the disabled state.
    button.setHighlighted(false);

    button.setEnabled(false);
    EXPECT_EQ(colourAtCentre(), QColor(200, 0, 0)) << "disabled without a disabled colour";
    // The white image lies over the sampled centre. White at a quarter over a fill without green
    // gives about 255 / 4 = 64, inside the range below, while an undimmed image would give 255.
    button.setImage(solidImage(QSize(10, 10), Qt::white));
    const QColor dimmed = colourAtCentre();
    EXPECT_GT(dimmed.green(), 0);
    EXPECT_LT(dimmed.green(), 100) << "the image at a quarter";
}

TEST(QMXMultiStateButton, shows_the_image_of_its_state_and_previews_the_other_while_pressed)
{
    // The three images differ in size as well as colour, so a size hint alone tells which of them
    // is in use.
    const QImage on = solidImage(QSize(10, 10), Qt::green);
    const QImage off = solidImage(QSize(12, 12), Qt::red);
    const QImage mixed = solidImage(QSize(14, 14), Qt::blue);
    QMXMultiStateButton button;
    EXPECT_TRUE(button.imageForState(1).isNull());
    button.setOffImage(off);
    // State 1 has no image of its own yet and takes the only one there is.
    EXPECT_EQ(button.imageForState(1), off) << "the first present";
    button.setOnImage(on);
    button.setMixedImage(mixed);
    // 1, 0 and -1 are on, off and mixed. A state outside these, such as 2, gets the on image.
    const struct {
        qint64 state;
        QImage expected;
    } cases[] = { { 1, on }, { 0, off }, { -1, mixed }, { 2, on } };
    for (const auto& c : cases)
        EXPECT_EQ(button.imageForState(c.state), c.expected) << c.state;
    button.setState(1);
    EXPECT_EQ(button.sizeHint(), QSize(10, 10));
    EXPECT_EQ(button.shownImage(), on);
    button.setHighlighted(true);
    EXPECT_EQ(button.shownImage(), off);
    // The button is still highlighted here. A pressed button previews the state it would change
    // to: on shows off, and mixed shows on.
    button.setState(-1);
    EXPECT_EQ(button.shownImage(), on);
}
