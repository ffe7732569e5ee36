// The web view's rules that need no engine: which schemes load, where links
// out go, that nothing loads the engine before a view is made, and the view
// shown where no engine can start.

#include "platform/web/WebView.h"

#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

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

// A table's place in an entry is one short line until its page is measured;
// the words shown without an engine were cut to a sliver there.
TEST(WebView, the_view_without_an_engine_fits_its_words_in_any_height)
{
    for (const int height : { 200, 20, 12 }) {
        SCOPED_TRACE(height);
        std::unique_ptr<platform::WebView> view(platform::WebView::makeUnavailable());
        view->resize(300, height);
        view->show();
        const auto* label = view->findChild<QLabel*>(QStringLiteral("qm_webContentUnavailable"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Web content cannot be shown."));
        EXPECT_EQ(view->accessibleName(), label->text());
        EXPECT_LE(QFontMetrics(label->font()).height(), std::max(height, QFontMetrics(view->font()).height()));
        EXPECT_LE(label->geometry().height(), height);
        EXPECT_GE(label->geometry().height(), QFontMetrics(label->font()).height()) << "the words are cut";
        if (QFontMetrics(view->font()).height() <= height)
            EXPECT_EQ(label->font(), view->font()) << "room enough: the usual size";
        else
            EXPECT_LE(QFontMetrics(label->font()).height(), height);
    }
}
