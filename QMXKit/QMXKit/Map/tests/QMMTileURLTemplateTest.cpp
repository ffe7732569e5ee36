// Tile URL templates: only http(s) templates with {z}, {x} and {y} in the
// path or query and no other placeholder are taken; only tile numbers of
// the level go in, so no tile address can name another server or path.

#include "QMXKit/Map/QMMTileURLTemplate.h"

#include <gtest/gtest.h>

namespace {

TEST(QMMTileURLTemplate, accepted_and_refused_templates)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        { "https://tiles.example.org/{z}/{x}/{y}.png", true },
        { "http://127.0.0.1:8080/{z}/{x}/{y}.png", true },
        { "https://example.org/tiles?z={z}&x={x}&y={y}", true },
        { "  https://example.org/{y}/{x}/{z}  ", true },
        { "", false },
        { "https://example.org/{z}/{x}.png", false },
        { "https://{z}.example.org/{x}/{y}.png", false },
        { "https://example.org{z}/{x}/{y}.png", false },
        { "https://user:{x}@example.org/{z}/{y}.png", false },
        { "https://example.org/{z}/{x}/{y}/{s}.png", false },
        { "https://example.org/{z}/{x}/{y}.png?key={apikey}", false },
        { "https://example.org/{z}/{x}/{y}.png}", false },
        { "ftp://example.org/{z}/{x}/{y}.png", false },
        { "file:///tmp/{z}/{x}/{y}.png", false },
        { "javascript:{z}{x}{y}", false },
        { "example.org/{z}/{x}/{y}.png", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QMMTileURLTemplate::parse(QString::fromUtf8(c.text)).has_value(), c.accepted);
    }
}

TEST(QMMTileURLTemplate, only_tile_numbers_of_the_level_are_put_in)
{
    const auto urlTemplate = QMMTileURLTemplate::parse(QStringLiteral("https://t.example.org/a/{z}/{x}/{y}.png?v={z}"));
    ASSERT_TRUE(urlTemplate);
    struct Case {
        int z, x, y;
        const char* url; // null: none
    };
    const Case cases[] = {
        { 0, 0, 0, "https://t.example.org/a/0/0/0.png?v=0" },
        { 3, 7, 5, "https://t.example.org/a/3/7/5.png?v=3" },
        { 19, 524287, 1, "https://t.example.org/a/19/524287/1.png?v=19" },
        { 3, 8, 0, nullptr },
        { 3, 0, 8, nullptr },
        { 3, -1, 0, nullptr },
        { -1, 0, 0, nullptr },
        { 31, 0, 0, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.z << "/" << c.x << "/" << c.y);
        const std::optional<QUrl> url = urlTemplate->urlForTile(c.z, c.x, c.y);
        if (!c.url) {
            EXPECT_FALSE(url);
            continue;
        }
        ASSERT_TRUE(url);
        EXPECT_EQ(url->toString(), QString::fromUtf8(c.url));
        EXPECT_EQ(url->host(), QStringLiteral("t.example.org"));
    }
}

} // namespace
