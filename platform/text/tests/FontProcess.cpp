// Running a test's layout checks in a fresh child with an offscreen GUI application, failures
// through its exit status.
#include "platform/text/tests/FontProcess.h"

#include <QGuiApplication>

#include <cstdio>

namespace texttest {

// Runs a callback under a short-lived GUI application, then goes through the part results gtest
// has gathered for the running test, prints the failed ones and folds them into 0 or 1, with 0
// also when no test is running.
int runWithFontSystem(const std::function<void()>& body)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "text-layout";
    char* argv[] = { name, nullptr };
    // The application keeps references to argc and argv, so both are declared first and outlive
    // it.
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
    // An exit status keeps only eight bits, so a plain count of 256 failures would read as 0.
    return failures == 0 ? 0 : 1;
}

QFont dejaVuSans(double pointSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace texttest
