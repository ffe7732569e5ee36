// Link schemes: only web, mail and app links are clickable, and other value types are no links.
#include "core/foundation/Types/QMLinkSchemes.h"

#include <gtest/gtest.h>

// Runs each address through both entry points of the link filter: isAllowedLinkURL, which takes a
// parsed QUrl, and allowedLinkURLFromValue, which takes a value and answers a refusal with an
// empty URL. The two must agree on every row.
TEST(QMLinkSchemes, only_web_mail_and_app_links_are_clickable)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        { "https://example.com/a?b=c", true },
        { "http://example.com", true },
        { "HTTPS://Example.com/", true },
        { "mailto:someone@example.com", true },
        { "quillmark://view?entryId=0123456789ABCDEF0123456789ABCDEF", true },
        { "quillmark2://view?entryId=0123456789ABCDEF0123456789ABCDEF", true },
        { "javascript:alert(1)", false },
        { "JavaScript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "data:text/html,<b>x</b>", false },
        { "vbscript:msgbox", false },
        { "ftp://example.com/file", false },
        { "quillmark-moment://ABCDEF", false },
        { "editor://hashtag#travel", false },
        { "https://", false },
        { "https:///path-only", false },
        { "mailto:", false },
        { "example.com/no-scheme", false },
        { "", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isAllowedLinkURL(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;
        EXPECT_EQ(allowedLinkURLFromValue(QString::fromUtf8(c.url)).isEmpty(), !c.allowed) << c.url;
    }
}

// The type of the value decides as well as its text: the same address passes as a QUrl and is
// refused as a byte array.
TEST(QMLinkSchemes, link_values_of_other_types_are_not_links)
{
    EXPECT_EQ(allowedLinkURLFromValue(QUrl(QStringLiteral("https://example.com"))),
        QUrl(QStringLiteral("https://example.com")));
    EXPECT_TRUE(allowedLinkURLFromValue(QVariant()).isEmpty());
    EXPECT_TRUE(allowedLinkURLFromValue(QVariant(42)).isEmpty());
    EXPECT_TRUE(allowedLinkURLFromValue(QVariant(QByteArrayLiteral("https://example.com"))).isEmpty());
}
