#pragma once
// The font system needs a GUI application, which the test programs do not
// make. Layout checks run in a child process that makes one (offscreen);
// the child's failed checks are printed on its error output and fail the
// test through its exit status. The child is the test program started
// afresh for this one test, not a fork: a forked copy of a process with
// worker threads (the log queue, dispatch pools) would wait for ever on a
// lock or a thread that did not come along.
//
//     TEST(Layout, something) { EXPECT_WITH_FONTS({ ... EXPECT_EQ(...) ... }); }

#include <QFont>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace texttest {

// Runs `body` in a GUI application; the exit status for the child: 0 when
// no check of the current test has failed.
int runWithFontSystem(const std::function<void()>& body);

// DejaVu Sans, which the set-up installs, at `pointSize`.
QFont dejaVuSans(double pointSize);

} // namespace texttest

// (Variadic: the body's commas are not macro argument separators.)
#define EXPECT_WITH_FONTS(...)                                                                                         \
    do {                                                                                                               \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                                                \
        EXPECT_EXIT((std::_Exit(::texttest::runWithFontSystem([&] __VA_ARGS__))), ::testing::ExitedWithCode(0), "");   \
    } while (false)
