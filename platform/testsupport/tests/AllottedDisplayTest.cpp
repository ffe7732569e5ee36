// The display a window test runs on comes from ctest's allotment, and only
// from one in the form scripts/xvfb-run-tests.sh offers.

#include "platform/testsupport/AllottedDisplay.h"
#include "platform/testsupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Checks how an allotment string becomes a display name and how that name reaches DISPLAY. The
// first test puts a table of strings through displayOfAllotment alone. The second goes through the
// environment, so ScopedEnvironment holds both variables while useAllottedDisplay runs.
struct AllotmentCase {
    const char* allotment;
    // No value means that the allotment is refused, which differs from an empty name.
    std::optional<std::string> display;
};

TEST(AllottedDisplay, the_allotment_names_the_display_or_nothing)
{
    const AllotmentCase cases[] = {
        { "id:x99,slots:1", ":99" },
        { "id:x1024,slots:1", ":1024" },
        { "id:x7", ":7" },
        { nullptr, std::nullopt },
        { "", std::nullopt },
        { "id:x,slots:1", std::nullopt },
        { "id:99,slots:1", std::nullopt },
        { "id:x9a,slots:1", std::nullopt },
        { "id:x1;rm,slots:1", std::nullopt },
        { "id:x12345678,slots:1", std::nullopt },
        { "slots:1,id:x99", std::nullopt },
    };
    for (const AllotmentCase& c : cases) {
        EXPECT_EQ(testsupport::displayOfAllotment(c.allotment), c.display) << (c.allotment ? c.allotment : "(none)");
    }
}

TEST(AllottedDisplay, an_allotted_display_replaces_the_one_there_and_none_leaves_it)
{
    testsupport::ScopedEnvironment display("DISPLAY", QByteArray(":5"));
    {
        // Unset here, since ctest may have given this very test an allotment, which would replace
        // ":5".
        testsupport::ScopedEnvironment allotment("CTEST_RESOURCE_GROUP_0_DISPLAYS", std::nullopt);
        testsupport::useAllottedDisplay();
        EXPECT_STREQ(std::getenv("DISPLAY"), ":5");
    }
    // The block above has ended, so this is the only override of the variable in force.
    testsupport::ScopedEnvironment allotment("CTEST_RESOURCE_GROUP_0_DISPLAYS", QByteArray("id:x42,slots:1"));
    testsupport::useAllottedDisplay();
    EXPECT_STREQ(std::getenv("DISPLAY"), ":42");
}

} // namespace
