// The web view's rules that need no engine: which schemes load, where links
// out go, and that nothing loads the engine before a view is made.

#include "platform/web/WebView.h"

#include <gtest/gtest.h>

TEST(WebView, no_engine_is_loaded_before_the_first_view)
{
    EXPECT_FALSE(platform::WebView::isEngineLoaded());
}

TEST(WebView, allowed_schemes_table)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://www.example.org/embed/1", true },
        { "http://example.org", true },
        { "about:blank", true },
        { "data:text/html,hi", true },
        { "file:///etc/passwd", false },
        { "qrc:/x", false },
        { "javascript:alert(1)", false },
        { "ftp://example.org", false },
        { "FILE:///tmp/x", false },
        { "chrome://settings", false },
        { "", false },
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(platform::WebView::isAllowedScheme(QUrl(QString::fromLatin1(url))), allowed) << url;
}

TEST(WebView, links_out_go_to_the_external_opener_but_blank_and_data_pages_do_not)
{
    QList<QUrl> opened;
    platform::WebView::setExternalOpener([&](const QUrl& url) { opened.append(url); });
    for (const char* url : { "https://example.org/a", "about:blank", "data:text/html,x", "mailto:me@example.org" })
        platform::WebView::openExternally(QUrl(QString::fromLatin1(url)));
    platform::WebView::setExternalOpener({});
    EXPECT_EQ(opened,
        (QList<QUrl> { QUrl(QStringLiteral("https://example.org/a")), QUrl(QStringLiteral("mailto:me@example.org")) }));
}
