// The call stack is capped and leaves out its own frame.
#include "platform/foundation/Process/CallStack.h"

#include <gtest/gtest.h>

namespace {

TEST(CallStack, is_capped_and_leaves_out_its_own_frame)
{
    const QStringList all = platform::callStackSymbols();
    ASSERT_FALSE(all.isEmpty());
    for (const QString& line : all)
        EXPECT_FALSE(line.contains(QStringLiteral("callStackSymbols"))) << line.toStdString();
    EXPECT_EQ(platform::callStackSymbols(2).size(), 2);
    EXPECT_TRUE(platform::callStackSymbols(0).isEmpty());
}

} // namespace
