#pragma once
// The font system needs a GUI application, which the test programs do not
// make. Layout checks run in a child process that makes one (offscreen);
// the child's failed checks are printed on its error output and fail the
// test through its exit status:
//
//     TEST(Layout, something) { EXPECT_WITH_FONTS({ ... EXPECT_EQ(...) ... }); }
//
// Header only, so that the tests of higher layers can use it too.

#include <QFont>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace texttest {

// Runs `body` in a GUI application; the exit status for the child: 0 when
// no check of the current test has failed.
inline int runWithFontSystem(const std::function<void()>& body)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "text-layout";
    char* argv[] = { name, nullptr };
    QGuiApplication app(argc, argv);
    body();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    int failures = 0;
    if (info) {
        const ::testing::TestResult* result = info->result();
        for (int i = 0; i < result->total_part_count(); ++i) {
            const ::testing::TestPartResult& part = result->GetTestPartResult(i);
            if (part.failed()) {
                std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                    part.summary());
                ++failures;
            }
        }
    }
    std::fflush(stderr);
    return failures == 0 ? 0 : 1;
}

// DejaVu Sans, which the set-up installs, at `pointSize`.
inline QFont dejaVuSans(double pointSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace texttest

// (Variadic: the body's commas are not macro argument separators.)
#define EXPECT_WITH_FONTS(...)                                                                                    \
    do {                                                                                                         \
        GTEST_FLAG_SET(death_test_style, "fast");                                                                \
        EXPECT_EXIT((std::_Exit(::texttest::runWithFontSystem([&] __VA_ARGS__))), ::testing::ExitedWithCode(0), ""); \
    } while (false)
