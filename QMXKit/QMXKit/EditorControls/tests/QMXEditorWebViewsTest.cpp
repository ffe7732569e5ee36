// The views that show web content in an entry's text, over a fake web
// view: an outside site's player page and a rendered code block.

#include "QMXKit/EditorControls/QMXEditorExternalVideoView.h"
#include "QMXKit/EditorControls/QMXEditorURLPreviewView.h"
#include "QMXKit/EditorControls/QMXEditorWebContentView.h"
#include "QMXKit/EditorControls/tests/FakeWebView.h"
#include "platform/testsupport/LetTimePass.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/Styles/QMTextEmbeddedContentStyle.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The player address is optional. Without one the view has just the link to load, which is the
// fallback the load test checks.
std::shared_ptr<QMTextEmbeddedContent> externalVideoContent(const QString& link, const std::optional<QString>& player)
{
    return QMTextEmbeddedContent::create({ QMEmbeddedURL::create(QUrl(link), QMEmbeddedURLTypeExternalVideo,
        std::nullopt, player ? std::optional<QUrl>(QUrl(*player)) : std::nullopt) });
}

// The page's HTML travels inside the content, and the URL is the same fixed word for each block. A
// missing value means that the content brings no page with it.
std::shared_ptr<QMTextEmbeddedContent> codeBlockContent(const std::optional<QString>& html)
{
    return QMTextEmbeddedContent::create(
        { QMEmbeddedURL::create(QUrl(QStringLiteral("code-block")), QMEmbeddedURLTypeRenderableCodeBlock, html) });
}

class EditorWebViewsTest : public ::testing::Test {
protected:
    // gtest makes a new fixture for each test, so the fake is in place before a view exists and is
    // taken out again afterwards.
    EditorWebViewsTest() { FakeWebView::install(); }
    ~EditorWebViewsTest() override { FakeWebView::uninstall(); }
};

} // namespace

TEST_F(EditorWebViewsTest, a_new_player_view_is_16_by_9_of_700_and_loads_nothing_until_content_comes)
{
    QMXEditorExternalVideoView view;
    EXPECT_EQ(view.geometry().size(), QSize(80, 45));
    EXPECT_EQ(view.preferredMaxLayoutWidth(), 700);
    EXPECT_EQ(view.aspectRatio(), 0.5625);
    // 9 / 16 is 0.5625, and 700 times that is 393.75. The size follows the preferred width and not
    // the 80 by 45 geometry; with 500 it becomes 281.25.
    EXPECT_EQ(view.intrinsicContentSize(), QSizeF(700, 393.75));
    // The web view is made when there is content to load, so an empty view in a text costs no
    // browser engine.
    EXPECT_TRUE(FakeWebView::made.isEmpty()) << "no browser engine for an empty view";
    view.setPreferredMaxLayoutWidth(500);
    EXPECT_EQ(view.intrinsicContentSize(), QSizeF(500, 281.25));
}

TEST_F(EditorWebViewsTest, the_player_page_is_loaded_once_with_scripts_and_the_link_when_there_is_none)
{
    QMXEditorExternalVideoView view;
    const auto content = externalVideoContent(
        QStringLiteral("https://videos.example/watch?v=1"), QStringLiteral("https://videos.example/embed/1"));
    view.setEmbeddedContent(content);
    // A second content object with the same addresses. Setting it must not load again, so the view
    // has to compare the address and not the object; a reload would interrupt a running player.
    view.setEmbeddedContent(externalVideoContent(
        QStringLiteral("https://videos.example/watch?v=1"), QStringLiteral("https://videos.example/embed/1")));
    ASSERT_EQ(FakeWebView::made.size(), 1);
    FakeWebView& web = *FakeWebView::made.first();
    EXPECT_TRUE(web.settings.javaScriptEnabled) << "players need their scripts";
    EXPECT_EQ(web.loads, QList<QUrl> { QUrl(QStringLiteral("https://videos.example/embed/1")) })
        << "the same page is not loaded again";

    view.setEmbeddedContent(externalVideoContent(QStringLiteral("https://sound.example/track/2"), std::nullopt));
    EXPECT_EQ(web.loads.last(), QUrl(QStringLiteral("https://sound.example/track/2")));
    view.setEmbeddedContent(nullptr);
    // Taking the content away loads a blank page in the same web view, so that the old player
    // doesn't go on running.
    EXPECT_EQ(web.loads.last(), QUrl(QStringLiteral("about:blank")));
    // The three are the player page, the link without a player, and the blank page. The repeated
    // content is not counted.
    EXPECT_EQ(view.loadCount(), 3);
}

TEST_F(EditorWebViewsTest, a_width_change_renews_the_height_a_height_change_does_not)
{
    QWidget surface;
    surface.resize(800, 600);
    // The surface becomes the owner through setParent() and deletes the view, so it is made with
    // new and used by reference.
    auto& view = *new QMXEditorExternalVideoView(QRect(0, 0, 80, 45));
    view.setParent(&surface);
    surface.show();
    view.resize(600, 100);
    // 600 * 0.5625 is 337.5, cut to the whole number 337 and not rounded up.
    EXPECT_EQ(view.aspectRatioMaximumHeight(), 337);
    view.resize(600, 200);
    EXPECT_EQ(view.aspectRatioMaximumHeight(), 337);
    // With the switch off a new width leaves the height alone; 400 would otherwise have given 225.
    view.updateConstraintsIfBaseInFrameChanges = false;
    view.resize(400, 200);
    EXPECT_EQ(view.aspectRatioMaximumHeight(), 337);
    std::optional<QSizeF> size;
    view.setUpdateStyleHandler([&](const QMEmbeddedContentHandler::StyleEditor& editor) {
        QMMutableTextEmbeddedContentStyle style;
        editor(style);
        size = style.size();
    });
    view.updateStyle();
    // The style comes from the preferred width of 700, so resizing the frame to 400 doesn't change
    // it.
    EXPECT_EQ(size, QSizeF(700, 393.75));
}

TEST_F(EditorWebViewsTest, a_code_block_is_measured_by_its_root_and_never_below_twenty)
{
    struct Case {
        QVariant state;
        QVariant height;
        double expected;
    };
    // The expected height is the measured one, raised to at least 20, plus 12: 300 gives 312 and 5
    // gives 20 + 12 = 32. A missing height, or one that is no number, also ends at 32.
    const Case cases[] = {
        { QStringLiteral("complete"), 300, 312 }, { QStringLiteral("complete"), 5, 32 },
        { QStringLiteral("complete"), QVariant(), 32 }, { QStringLiteral("complete"), QStringLiteral("tall"), 32 },
        { QStringLiteral("loading"), 300, 32 }, // not measured: the start height stays
    };
    for (const Case& c : cases) {
        QMXEditorWebContentView view;
        // The height before any measurement equals the smallest one, so a block keeps its place in
        // the text while its page loads.
        EXPECT_EQ(view.intrinsicHeight(), 32);
        std::optional<QSizeF> size;
        view.setUpdateStyleHandler([&](const QMEmbeddedContentHandler::StyleEditor& editor) {
            QMMutableTextEmbeddedContentStyle style;
            editor(style);
            size = style.size();
        });
        // Installed again for each case, and before the content is set, because that is when the
        // web view gets made.
        FakeWebView::install();
        view.setEmbeddedContent(codeBlockContent(QStringLiteral("<div id='root'>x = 1</div>")));
        ASSERT_EQ(FakeWebView::made.size(), 1);
        FakeWebView& web = *FakeWebView::made.first();
        EXPECT_FALSE(web.settings.javaScriptEnabled) << "a code block runs no page script";
        EXPECT_EQ(web.htmls, QStringList { QStringLiteral("<div id='root'>x = 1</div>") });
        // The fake looks answers up by the exact script text, so a changed script in the view
        // needs the same change here. The answers are in place before the wait below lets the
        // event loop run.
        web.answers.insert(QStringLiteral("document.readyState"), c.state);
        web.answers.insert(QStringLiteral("document.querySelector('#root').clientHeight"), c.height);
        if (c.state == QStringLiteral("complete")) {
            // The measured height comes with the style's update.
            EXPECT_TRUE(QTest::qWaitFor([&] { return size.has_value(); }, 10000)) << c.height.toString().toStdString();
        } else {
            // A page still loading is not measured: there is nothing to wait for.
            testsupport::letTimePass(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(view.intrinsicHeight(), c.expected) << c.height.toString().toStdString();
        if (c.state == QStringLiteral("complete")) {
            // For a measured page the width is the default of 700, and the height is the one the
            // view now reports.
            EXPECT_EQ(size, QSizeF(700, c.expected));
        } else {
            EXPECT_FALSE(size);
            // The ready state was asked for once and the height not at all: an unfinished page
            // ends the measurement instead of starting a poll.
            EXPECT_EQ(web.scripts, QStringList { QStringLiteral("document.readyState") }) << "no retry";
        }
    }
}

TEST_F(EditorWebViewsTest, a_code_block_without_html_keeps_the_page_it_shows)
{
    QMXEditorWebContentView view;
    view.setEmbeddedContent(codeBlockContent(QStringLiteral("<div id='root'>a</div>")));
    // A content without HTML is not an empty page: the one on show stays, and nothing further is
    // handed to the web view.
    view.setEmbeddedContent(codeBlockContent(std::nullopt));
    ASSERT_EQ(FakeWebView::made.size(), 1);
    EXPECT_EQ(FakeWebView::made.first()->htmls.size(), 1);
    view.setPreferredMaxLayoutWidth(400);
    // The new width marks the style as out of date without loading the page again; the size needs
    // renewing, the content doesn't.
    EXPECT_TRUE(view.needsUpdateStyle());
    EXPECT_EQ(view.loadCount(), 1) << "a new width loads nothing";
}

namespace {

// A preview link with a player address and the stored name of its site. There is no "info" entry,
// so the card has no title or description to build a link face from.
std::shared_ptr<QMTextEmbeddedContent> playerSitePreview(
    const QString& link, const QString& player, const QString& site)
{
    return QMTextEmbeddedContent::create({ QMEmbeddedURL::create(QUrl(link), QMEmbeddedURLTypePreview, std::nullopt,
        QUrl(player), std::nullopt, QVariantMap { { QStringLiteral("knownSiteName"), site } }) });
}

} // namespace

TEST_F(EditorWebViewsTest, player_sites_show_their_page_in_the_card_at_their_own_size)
{
    // Each row gives the player page, the size its site gets within a width of 600, and whether a
    // Referer header goes with the request.
    struct Case {
        const char* name;
        QString link;
        QString player;
        QString site;
        QSize face;
        bool referer;
    };
    const Case cases[] = {
        { "video site", QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"),
            QStringLiteral("https://www.youtube.com/embed/dQw4w9WgXcQ"), QStringLiteral("YouTube"), QSize(263, 148),
            true },
        { "music playlist", QStringLiteral("https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M"),
            QStringLiteral("https://open.spotify.com/embed/playlist/37i9dQZF1DXcBWIGoYBM5M"),
            QStringLiteral("SpotifyPlaylist"), QSize(600, 80), false },
    };
    for (const Case& c : cases) {
        FakeWebView::install();
        QMXEditorURLPreviewView card;
        card.setPreferredMaxLayoutWidth(600);
        const auto shown = playerSitePreview(c.link, c.player, c.site);
        card.setEmbeddedContent(shown);
        EXPECT_TRUE(card.isWebFaceShown()) << c.name;
        EXPECT_FALSE(card.isLinkFaceShown()) << c.name;
        ASSERT_EQ(FakeWebView::made.size(), 1) << c.name;
        FakeWebView& web = *FakeWebView::made.first();
        EXPECT_TRUE(web.settings.javaScriptEnabled) << c.name;
        EXPECT_EQ(web.loads, QList<QUrl> { QUrl(c.player) }) << c.name;
        // value() gives an empty array for a header that is not there, so the second row proves
        // that no Referer was sent.
        EXPECT_EQ(
            web.headers.first().value("Referer"), c.referer ? QByteArray("https://www.youtube.com/") : QByteArray())
            << c.name;
        EXPECT_EQ(card.webFaceSize(), c.face) << c.name;
        // The card is 28 higher than the player: 148 + 28 = 176 for the video and 80 + 28 = 108
        // for the playlist.
        EXPECT_EQ(card.sizeHint().height(), c.face.height() + 28) << c.name;

        // A new object with the same links and identifier. It counts as equal, so the player isn't
        // restarted when the text hands over a fresh copy of what is already shown.
        card.setEmbeddedContent(QMTextEmbeddedContent::create(shown->embeddedURLs(), shown->identifier()));
        EXPECT_EQ(web.loads.size(), 1) << "an equal content loads nothing: " << c.name;
        card.setEmbeddedContent(nullptr);
        // The card empties its web view by giving it an empty page, where the player view loads
        // about:blank. A test of one can't be copied to the other as it stands.
        EXPECT_EQ(web.htmls, QStringList { QString() }) << "the page goes with its content: " << c.name;
        EXPECT_FALSE(card.previouslyLoadedURL()) << c.name;
    }
}

TEST_F(EditorWebViewsTest, a_player_page_that_never_loads_is_given_up_after_the_time_out)
{
    // The default is checked by its value alone, since waiting a minute would be too slow. The
    // cases below set 20 ms instead.
    EXPECT_EQ(QMXEditorURLPreviewView::defaultPageLoadTimeout, std::chrono::seconds(60));
    for (const bool answers : { true, false }) {
        SCOPED_TRACE(answers ? "the site answers" : "the site never answers");
        FakeWebView::install();
        // Set after install() and before the content, because setting the content is what starts
        // the load.
        FakeWebView::finishesLoads = answers;
        QMXEditorURLPreviewView card;
        card.setPageLoadTimeout(std::chrono::milliseconds(20));
        card.setEmbeddedContent(playerSitePreview(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"),
            QStringLiteral("https://www.youtube.com/embed/dQw4w9WgXcQ"), QStringLiteral("YouTube")));
        ASSERT_EQ(FakeWebView::made.size(), 1);
        FakeWebView& web = *FakeWebView::made.first();
        EXPECT_TRUE(card.isPageLoading());
        // Both cases wait for the loading state to end. The silent site must also have been given
        // its empty page, so the checks below don't run between the two steps. The 10 seconds are
        // an upper limit and not a fixed wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !card.isPageLoading() && (answers || !web.htmls.isEmpty()); }, 10000));
        EXPECT_FALSE(card.isPageLoading());
        if (answers) {
            // Past the time-out the loaded page stays.
            testsupport::letTimePass(std::chrono::milliseconds(60));
            // 60 ms have passed, three times the time-out. An empty page now would mean that the
            // timer was still running after the load had finished.
            EXPECT_TRUE(web.htmls.isEmpty());
            EXPECT_TRUE(card.previouslyLoadedURL().has_value());
        } else {
            EXPECT_EQ(web.htmls, QStringList { QString() }) << "the load is stopped with an empty page";
            // A page that was given up is not remembered as loaded, in contrast to the case where
            // the site answers.
            EXPECT_FALSE(card.previouslyLoadedURL().has_value());
            EXPECT_TRUE(card.isWebFaceShown()) << "the face stays as chosen";
        }
        // The fixture's destructor calls uninstall() once more after the last case, so repeated
        // calls have to do no harm.
        FakeWebView::uninstall();
    }
}

TEST_F(EditorWebViewsTest, an_ordinary_link_card_starts_no_web_view)
{
    QMXEditorURLPreviewView card;
    // The content has a title but no player address, which leads to the link face. A text full of
    // ordinary links then starts no browser engine.
    card.setEmbeddedContent(
        QMTextEmbeddedContent::create({ QMEmbeddedURL::create(QUrl(QStringLiteral("https://example.org/a")),
            QMEmbeddedURLTypePreview, std::nullopt, std::nullopt, std::nullopt,
            QVariantMap { { QStringLiteral("info"),
                QVariantMap { { QStringLiteral("title"), QStringLiteral("A page") } } } }) }));
    EXPECT_TRUE(card.isLinkFaceShown());
    EXPECT_FALSE(card.isWebFaceShown());
    EXPECT_TRUE(FakeWebView::made.isEmpty());
}
