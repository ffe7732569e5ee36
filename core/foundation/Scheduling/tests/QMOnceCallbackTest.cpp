// The once callback: it runs once, with the first arguments or the fallback.
#include "core/foundation/Scheduling/QMOnceCallback.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Makes zero, one or two calls through a shared once callback and checks that the handler sees the
// first value, or the fallback -1 when the last owner goes without a call.
TEST(QMOnceCallbackTest, runs_once_with_the_first_arguments_or_the_fallback)
{
    const struct {
        const char* name;
        std::vector<int> calls;
        std::vector<int> expected;
    } cases[] = {
        { "never called", {}, { -1 } },
        { "called once", { 7 }, { 7 } },
        { "called twice", { 7, 8 }, { 7 } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<int> seen;
        {
            auto once = std::make_shared<QMOnceCallback<int>>(
                [&seen](int value) { seen.push_back(value); }, std::make_tuple(-1));
            // A second owner: dropping the first must not trigger the fallback, which may come
            // only when this one leaves the scope.
            auto copy = once;
            for (int value : row.calls)
                (*copy)(value);
            once.reset();
            EXPECT_EQ(seen.size(), row.calls.empty() ? 0u : 1u) << "nothing while an owner is left";
        }
        EXPECT_EQ(seen, row.expected);
    }
}
