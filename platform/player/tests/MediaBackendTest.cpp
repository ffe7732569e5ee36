// The media back end a program plays and records through: the one it is
// built with, unless the user named another.

#include "platform/player/MediaBackend.h"

#include "platform/testsupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

TEST(MediaBackend, the_built_back_end_is_used_unless_the_user_named_one)
{
    ASSERT_FALSE(platform::builtMediaBackend().isEmpty());
    const struct {
        const char* name;
        std::optional<QByteArray> userSet;
        QByteArray expected;
    } cases[] = {
        { "not set", std::nullopt, platform::builtMediaBackend() },
        { "set empty", QByteArray(), platform::builtMediaBackend() },
        { "the user's own", QByteArrayLiteral("gstreamer"), QByteArrayLiteral("gstreamer") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedEnvironment environment("QT_MEDIA_BACKEND", c.userSet);
        platform::useBuiltMediaBackend();
        EXPECT_EQ(qgetenv("QT_MEDIA_BACKEND"), c.expected);
    }
}

TEST(MediaBackend, the_tests_run_with_the_back_end_the_programs_are_built_for)
{
    // The test helpers of the build name it for every test program, so the
    // machine's GStreamer plugins choose nothing.
    EXPECT_EQ(qgetenv("QT_MEDIA_BACKEND"), platform::builtMediaBackend());
}
