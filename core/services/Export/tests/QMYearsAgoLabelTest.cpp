// Years-ago counts are spelled out and capitalised.
#include "core/services/Export/QMYearsAgoLabel.h"

#include <gtest/gtest.h>

namespace {

TEST(QMYearsAgoLabelTest, counts_are_spelled_out_and_capitalised)
{
    const struct {
        qint64 years;
        const char* expected;
    } cases[] = {
        { 0, "This Year" },
        { 1, "One Year Ago" },
        { -1, "One Year From Now" },
        { 3, "Three Years Ago" },
        { 21, "Twenty-One Years Ago" },
        { -2, "Two Years From Now" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.years);
        EXPECT_EQ(QMYearsAgoLabel(testCase.years), QString::fromUtf8(testCase.expected));
    }
}

} // namespace
