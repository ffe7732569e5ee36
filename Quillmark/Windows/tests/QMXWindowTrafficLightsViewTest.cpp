// The window's own buttons: hidden where the title bar keeps its buttons;
// where the window draws its own decoration it loses its title bar and
// the three buttons close, minimise and maximise it; pointing at one
// raises all three.

#include "Quillmark/Windows/QMXWindowTrafficLightsView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The choice of decoration is static and would carry over into the next test, so each test sets
// its own and TearDown withdraws it.
class QMXWindowTrafficLightsViewTest : public testing::Test {
protected:
    void TearDown() override { QMXWindowTrafficLightsView::setClientSideDecorations(std::nullopt); }
    // Returns a shown window with the buttons at its left. The layout makes the window the owner
    // of the view, so the pointer handed back is valid only while the window lives. The decoration
    // must be chosen before the call.
    std::unique_ptr<QWidget> windowWithButtons(QMXWindowTrafficLightsView** view)
    {
        auto window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        *view = new QMXWindowTrafficLightsView;
        layout->addWidget(*view);
        layout->addStretch();
        window->resize(400, 200);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }
};

TEST_F(QMXWindowTrafficLightsViewTest, with_the_title_bars_buttons_ours_stay_hidden)
{
    QMXWindowTrafficLightsView::setClientSideDecorations(false);
    QMXWindowTrafficLightsView* view = nullptr;
    auto window = windowWithButtons(&view);
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(view->standardButtonsHidden());
    // The native frame must stay, as its buttons are the only ones the user has here.
    EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(QMXWindowTrafficLightsViewTest, drawing_its_own_decoration_the_buttons_act_on_the_window)
{
    QMXWindowTrafficLightsView::setClientSideDecorations(true);
    QMXWindowTrafficLightsView* view = nullptr;
    auto window = windowWithButtons(&view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->standardButtonsHidden());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint) << "the title bar stays";
    // Close, minimise, maximise, left to right, each named.
    EXPECT_LT(view->closeButton()->x(), view->minimizeButton()->x());
    EXPECT_LT(view->minimizeButton()->x(), view->zoomButton()->x());
    for (QToolButton* button : { view->closeButton(), view->minimizeButton(), view->zoomButton() }) {
        EXPECT_FALSE(button->accessibleName().isEmpty());
        EXPECT_FALSE(button->icon().isNull());
    }

    // One button both maximises and restores, and its accessible name tells what the next click
    // will do. The events are run so that the new window state has arrived before it is checked.
    QTest::mouseClick(view->zoomButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(view->zoomButton()->accessibleName(), QStringLiteral("Restore"));
    QTest::mouseClick(view->zoomButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(view->zoomButton()->accessibleName(), QStringLiteral("Maximize"));

    QTest::mouseClick(view->minimizeButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isMinimized());
    // Brought back from the minimised state before the close button is clicked.
    window->showNormal();
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Closing only hides the window; the test still owns it and deletes it at the end.
    EXPECT_FALSE(window->isVisible());
}

TEST_F(QMXWindowTrafficLightsViewTest, pointing_at_one_button_raises_all_three)
{
    QMXWindowTrafficLightsView::setClientSideDecorations(true);
    QMXWindowTrafficLightsView* view = nullptr;
    auto window = windowWithButtons(&view);
    EXPECT_FALSE(view->isHovered());
    // The events are made by hand, so the real pointer does not matter. sendEvent delivers them at
    // once, and no event loop is needed before the checks.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(view->minimizeButton(), &enter);
    EXPECT_TRUE(view->isHovered());
    // Only the minimise button got the event, yet all three must drop auto-raise, which would draw
    // a frame only under the pointer.
    for (QToolButton* button : { view->closeButton(), view->minimizeButton(), view->zoomButton() })
        EXPECT_FALSE(button->autoRaise()) << "every button shows its frame together";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->minimizeButton(), &leave);
    EXPECT_FALSE(view->isHovered());
    EXPECT_TRUE(view->closeButton()->autoRaise());
}

} // namespace
