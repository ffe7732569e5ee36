// Web links: only text that is exactly one web link.
#include "core/foundation/Types/QMWebLink.h"

#include <gtest/gtest.h>

// Checks that a text counts as a web link when the link covers it from first to last character.
// One leading or trailing space, a closing full stop, a second link or words in front are enough
// to refuse it. Other schemes such as file and mailto are refused as well.
TEST(QMWebLink, only_text_that_is_exactly_one_web_link)
{
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        { "https://example.com/path/page.html", true },
        { "http://example.com", true },
        { "HTTPS://Example.COM/a?b=c#d", true },
        { "ftp://files.example.org/pub/", true },
        { "www.example.com/news", true },
        { "http://127.0.0.1:8080/x", true },
        { "https://example.com/path ", false },
        { " https://example.com/path", false },
        { "https://example.com/a https://example.org/b", false },
        { "see https://example.com", false },
        { "https://example.com.", false },
        { "file:///tmp/report.pdf", false },
        { "mailto:someone@example.com", false },
        { "example", false },
        { "https://", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isWebURL(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';

    const auto link = webLinkSpanning(QStringLiteral("www.example.com/news"));
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->scheme(), QStringLiteral("http"));
    EXPECT_EQ(link->host(), QStringLiteral("www.example.com"));
}
