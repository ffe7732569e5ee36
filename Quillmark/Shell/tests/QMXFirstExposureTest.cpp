// The first-exposure watch behind the search index's deferred catch-up: the
// work waits while the window is hidden and runs once, whether the window is
// shown, goes before it is shown, or stays hidden past the latest moment.

#include "Quillmark/Shell/QMXFirstExposure.h"

#include "platform/testsupport/LetTimePass.h"

#include <QTest>
#include <QWidget>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Long enough that it never fires in the cases that do not wait for it.
constexpr std::chrono::milliseconds neverInTheTest { 600000 };

std::unique_ptr<QWidget> hiddenWindowWithHandle()
{
    auto window = std::make_unique<QWidget>();
    window->resize(200, 120);
    window->winId(); // a native window exists, as the journal window's does before it is shown
    return window;
}

} // namespace

TEST(QMXFirstExposure, the_work_waits_while_the_window_is_hidden_and_runs_once_when_it_is_shown)
{
    std::unique_ptr<QWidget> window = hiddenWindowWithHandle();
    ASSERT_NE(window->windowHandle(), nullptr);
    int runs = 0;
    QMXFirstExposure::watch(
        window.get(), [&] { ++runs; }, neverInTheTest);
    // Work that runs too early or twice leaves no other sign: the checks
    // give it the time it would take.
    testsupport::letTimePass(100ms);
    EXPECT_EQ(runs, 0);

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    window->hide();
    window->show();
    testsupport::letTimePass(100ms);
    EXPECT_EQ(runs, 1);
}

TEST(QMXFirstExposure, a_window_that_goes_before_it_is_shown_still_gets_the_work_once)
{
    std::unique_ptr<QWidget> window = hiddenWindowWithHandle();
    int runs = 0;
    QMXFirstExposure::watch(
        window.get(), [&] { ++runs; }, neverInTheTest);
    window.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    testsupport::letTimePass(100ms);
    EXPECT_EQ(runs, 1);
}

TEST(QMXFirstExposure, a_window_that_stays_hidden_gets_the_work_once_the_latest_moment_passed_and_not_again)
{
    std::unique_ptr<QWidget> window = hiddenWindowWithHandle();
    int runs = 0;
    QMXFirstExposure::watch(
        window.get(), [&] { ++runs; }, 50ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    EXPECT_FALSE(window->isVisible());

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    testsupport::letTimePass(100ms);
    window.reset();
    testsupport::letTimePass(50ms);
    EXPECT_EQ(runs, 1);
}

TEST(QMXFirstExposure, no_window_or_one_already_shown_runs_the_work_on_the_next_turn_of_the_event_loop)
{
    auto shown = std::make_unique<QWidget>();
    shown->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
    for (QWidget* window : { static_cast<QWidget*>(nullptr), shown.get() }) {
        int runs = 0;
        QMXFirstExposure::watch(
            window, [&] { ++runs; }, neverInTheTest);
        EXPECT_EQ(runs, 0) << "not inside the call";
        EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
        testsupport::letTimePass(50ms);
        EXPECT_EQ(runs, 1);
    }
}
