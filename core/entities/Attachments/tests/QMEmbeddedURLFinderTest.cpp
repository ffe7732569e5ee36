// Finding embedded links: moment links with UTF-16 ranges, kind filters, outside sites, entry links
// for HTML export and overlapping definitions.
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include <gtest/gtest.h>

#include <unicode/regex.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace {

// Ranges count UTF-16 units, the same units QString indexes by, so no conversion is needed. A
// location past the end of the text gives a null string, so a wrong range shows up as a failed
// comparison and not as a crash.
QString mid(const QString& text, platform::TextRange range)
{
    return text.mid(range.location, range.length);
}

// The text holds seven links and five are expected. The video link touches a full stop and the
// NOSPACE link touches an x, so neither counts: a moment link needs white space or an end of the
// text on both sides. T1 and T2 share one space and are both found, so a match must not use up the
// space that the next one needs.
TEST(QMEmbeddedURLFinder, moment_links_with_utf16_ranges)
{
    // The emoji before the link is two UTF-16 units.
    const QString text
        = QStringLiteral("a \U0001F600 ![](quillmark-moment://ABC) b ![](quillmark-moment:///audio/AU)\n"
                         "![](quillmark-moment:/pdfAttachment/P1)\n![](quillmark-moment:///video/V1).\n"
                         "x![](quillmark-moment://NOSPACE) ![](quillmark-moment://T1) ![](quillmark-moment://T2)");
    QMEmbeddedURLFinder finder = QMEmbeddedURLFinder::finderForQuillmarkMomentTypes();
    const auto results = finder.findEmbeddedURLs(text);
    // A location of -1 means the position is not checked. The others can be counted by hand: "a",
    // a space, two units of emoji and a space put the first link at 5. It is 27 units long and " b
    // " follows, so the second starts at 5 + 27 + 3 = 35. That one is 33 long, and the newline
    // after it puts the third at 69.
    const struct {
        qsizetype location;
        const char* link;
        const char* type;
        const char* identifier;
    } expected[] = {
        { 5, "![](quillmark-moment://ABC)", "image", "ABC" },
        { 35, "![](quillmark-moment:///audio/AU)", "audio", "AU" },
        { 69, "![](quillmark-moment:/pdfAttachment/P1)", "pdfAttachment", "P1" },
        { -1, "![](quillmark-moment://T1)", "image", "T1" },
        { -1, "![](quillmark-moment://T2)", "image", "T2" },
    };
    // Stops the test on a wrong count, because the loop uses the result index to read the expected
    // table and would run past its end.
    ASSERT_EQ(results.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < results.size(); ++i) {
        const auto& e = expected[i];
        if (e.location >= 0) {
            EXPECT_EQ(results[i].range.location, e.location) << e.link;
        }
        EXPECT_EQ(mid(text, results[i].range), QString::fromLatin1(e.link));
        EXPECT_EQ(results[i].embeddedURL->urlType(), QString::fromLatin1(e.type));
        EXPECT_EQ(results[i].embeddedURL->identifier(), QString::fromLatin1(e.identifier));
        // No attributes were passed to the search, so the found URL has none. The test of outside
        // sites passes a map and sees it come back.
        EXPECT_FALSE(results[i].embeddedURL->attributes());
    }
}

TEST(QMEmbeddedURLFinder, kind_filter_and_moment_addition)
{
    const QString text
        = QStringLiteral("![](quillmark-moment://P) ![](quillmark-moment:///audio/A) ![](quillmark-moment:///video/V)");
    // Only audio is asked for, so the image and the video link in the same text have to be dropped
    // after their kind is read from the URL. A link without a kind in its path, such as the first,
    // counts as an image.
    QMEmbeddedURLFinder finder(QStringList { QMEmbeddedURLTypeAudio });
    const auto results = finder.findEmbeddedURLs(text);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].embeddedURL->url(), QUrl(QStringLiteral("quillmark-moment:///audio/A")));
    // Read after the search on purpose: "moment" is now in the set although the finder was built
    // with audio alone. The general moment definition is what matches the text, and the kinds then
    // narrow down its matches.
    EXPECT_TRUE(finder.findTypes().contains(QMEmbeddedURLTypeMoment));

    // A finder built without types looks for nothing, even in a text with three links.
    QMEmbeddedURLFinder none;
    EXPECT_FALSE(none.haveAtLeastOneEmbeddedURL(text));
    EXPECT_TRUE(QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().haveAtLeastOneEmbeddedURL(text));
}

// Pins the exact sets, since callers depend on what is left out as much as on what is in. The set
// called all types has the preview type but neither external type, the Markdown set has it the
// other way round, and the HTML export set has no moment types.
TEST(QMEmbeddedURLFinder, constructors_hold_their_type_sets)
{
    const auto set = [](std::initializer_list<QString> types) { return QSet<QString>(types); };
    EXPECT_EQ(QMEmbeddedURLFinder::finderWithAllTypes().findTypes(),
        set({ "moment", "image", "audio", "video", "pdfAttachment", "quillmark-entry", "url-preview" }));
    EXPECT_EQ(QMEmbeddedURLFinder::finderForMarkdownText().findTypes(),
        set({ "moment", "image", "audio", "video", "pdfAttachment", "external-video", "external-audio" }));
    EXPECT_EQ(QMEmbeddedURLFinder::finderForExportToHTML().findTypes(), set({ "quillmark-entry", "external-video" }));
    EXPECT_EQ(QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().findTypes(),
        set({ "moment", "image", "audio", "video", "pdfAttachment" }));
    QMEmbeddedURLFinder finder;
    EXPECT_TRUE(finder.returnExternalVideoAudioAsPreviewType());
    // The set goes from {a, b} to {a, b, c} to {b, c}. The names are made up, which shows that the
    // set takes strings no definition knows.
    finder.setFindTypes({ QStringLiteral("a"), QStringLiteral("b") });
    finder.addFindTypes({ QStringLiteral("c") });
    finder.removeFindTypes({ QStringLiteral("a") });
    EXPECT_EQ(finder.findTypes(), set({ "b", "c" }));
}

TEST(QMEmbeddedURLFinder, outside_sites_and_entry_links)
{
    // Attributes handed to the search come back on each find. The stale site name must be replaced
    // by the site recognised from the address, while the unrelated key has to survive untouched.
    const QVariantMap given { { QStringLiteral("other"), 1 },
        { QStringLiteral("knownSiteName"), QStringLiteral("stale") } };
    // The found text and the player address differ on purpose. "&t=10" belongs to the found
    // YouTube link but is not carried into the embed address, and the two slashes after the Vimeo
    // number are dropped there. A link without a scheme is reported as written, yet its player
    // address gets https. The pair joined by @@@ is a video and its poster; it has no content URL
    // and is found only at the start of a line.
    const struct {
        const char* text;
        bool preview; // returnExternalVideoAudioAsPreviewType
        const char* found; // nullptr: nothing
        const char* type;
        const char* site; // nullptr: key removed
        const char* contentURL; // nullptr: none
        const char* htmlStart;
    } cases[] = {
        { "https://www.youtube.com/watch?v=dQw4w9WgXcQ", true, "https://www.youtube.com/watch?v=dQw4w9WgXcQ",
            "url-preview", "YouTube", "https://www.youtube.com/embed/dQw4w9WgXcQ?rel=0&iv_load_policy=3",
            "<iframe src='https://www.youtube.com/embed/dQw4w9WgXcQ?rel=0&iv_load_policy=3' frameborder='0'" },
        { "see\nhttps://www.youtube.com/watch?v=dQw4w9WgXcQ&t=10", false,
            "https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=10", "external-video", "YouTube",
            "https://www.youtube.com/embed/dQw4w9WgXcQ?rel=0&iv_load_policy=3", "<iframe src='https://" },
        { "youtu.be/abc_-1 x", false, "youtu.be/abc_-1", "external-video", "YouTube",
            "https://www.youtube.com/embed/abc_-1?rel=0&iv_load_policy=3", "<iframe src='https://" },
        { "x https://vimeo.com/12345//", false, "https://vimeo.com/12345//", "external-video", "Vimeo",
            "https://player.vimeo.com/video/12345", "<iframe src='https://player.vimeo.com/video/12345' width='100%'" },
        { "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC", false,
            "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC", "external-audio", "Spotify",
            "https://embed.spotify.com/?uri=spotify%3Atrack%3A4uLU6hMCjMI75M1A2tKUQC", "<iframe class='spotify'" },
        { "https://open.spotify.com/playlist/37i9dQZF1DX", true, "https://open.spotify.com/playlist/37i9dQZF1DX",
            "url-preview", "SpotifyPlaylist", "https://open.spotify.com/embed/playlist/37i9dQZF1DX?", "<iframe" },
        { "https://scontent.cdninstagram.com/vp/a.mp4@@@https://scontent.cdninstagram.com/vp/b.jpg\n", false,
            "https://scontent.cdninstagram.com/vp/a.mp4@@@https://scontent.cdninstagram.com/vp/b.jpg", "external-video",
            "Instagram", nullptr,
            "<video style='width: 100%; height: 100%;' poster='https://scontent.cdninstagram.com/vp/b.jpg'" },
        { "x https://scontent.cdninstagram.com/vp/a.mp4@@@https://scontent.cdninstagram.com/vp/b.jpg", false, nullptr,
            nullptr, nullptr, nullptr, nullptr },
        { "https://www.example.com/page", true, nullptr, nullptr, nullptr, nullptr, nullptr },
        { "xhttps://vimeo.com/1", true, nullptr, nullptr, nullptr, nullptr, nullptr },
    };
    for (const auto& c : cases) {
        // A new finder for each case, so that the preview flag of one row cannot reach the next.
        // With the flag on, a find is reported as "url-preview" although the Markdown set does not
        // hold that type: the flag changes the reported type, not what is searched for.
        QMEmbeddedURLFinder finder = QMEmbeddedURLFinder::finderForMarkdownText();
        finder.setReturnExternalVideoAudioAsPreviewType(c.preview);
        const QString text = QString::fromLatin1(c.text);
        const auto results = finder.findEmbeddedURLs(text, given);
        if (!c.found) {
            EXPECT_TRUE(results.isEmpty()) << c.text;
            continue;
        }
        ASSERT_EQ(results.size(), 1) << c.text;
        const QMEmbeddedURLRef& value = results[0].embeddedURL;
        EXPECT_EQ(mid(text, results[0].range), QString::fromLatin1(c.found)) << c.text;
        EXPECT_EQ(value->url().toString(QUrl::FullyEncoded), QString::fromLatin1(c.found)) << c.text;
        EXPECT_EQ(value->urlType(), QString::fromLatin1(c.type)) << c.text;
        // The attributes are optional and are dereferenced below, so an empty value must end the
        // test here. The same goes for the HTML further down.
        ASSERT_TRUE(value->attributes());
        EXPECT_EQ(value->attributes()->value(QStringLiteral("knownSiteName")).toString(), QString::fromLatin1(c.site));
        EXPECT_EQ(value->attributes()->value(QStringLiteral("other")), 1);
        if (c.contentURL)
            EXPECT_EQ(value->contentURL(), QUrl(QString::fromLatin1(c.contentURL))) << c.text;
        else
            EXPECT_FALSE(value->contentURL()) << c.text;
        ASSERT_TRUE(value->embeddableHtml());
        EXPECT_TRUE(value->embeddableHtml()->startsWith(QString::fromLatin1(c.htmlStart)))
            << value->embeddableHtml()->toStdString();
    }
}

// The whole link becomes the href and the value of entryId becomes the visible text, both in the
// letter case in which they were written. The scheme matches with or without the 2 and in
// capitals, and the full stop after the second link stays outside the range.
TEST(QMEmbeddedURLFinder, entry_links_for_html_export)
{
    const struct {
        const char* text;
        const char* link;
        const char* html;
    } cases[] = {
        { "see quillmark2://view?entryId=AB12", "quillmark2://view?entryId=AB12",
            "<p><a href='quillmark2://view?entryId=AB12'>AB12</a></p>" },
        { "QUILLMARK://view?entryId=ab12.", "QUILLMARK://view?entryId=ab12",
            "<p><a href='QUILLMARK://view?entryId=ab12'>ab12</a></p>" },
    };
    for (const auto& c : cases) {
        QMEmbeddedURLFinder finder = QMEmbeddedURLFinder::finderForExportToHTML();
        finder.setReturnExternalVideoAudioAsPreviewType(false);
        const QString text = QString::fromLatin1(c.text);
        const auto results = finder.findEmbeddedURLs(text);
        ASSERT_EQ(results.size(), 1) << c.text;
        EXPECT_EQ(results[0].embeddedURL->urlType(), QMEmbeddedURLTypeQuillmarkEntry);
        EXPECT_EQ(mid(text, results[0].range), QString::fromLatin1(c.link));
        EXPECT_EQ(results[0].embeddedURL->embeddableHtml(), QString::fromLatin1(c.html));
        EXPECT_FALSE(results[0].embeddedURL->attributes());
    }
}

TEST(QMEmbeddedURLFinder, earlier_definition_wins_a_start_location)
{
    // A finder that wants both preview and external types reports a preview.
    QMEmbeddedURLFinder finder(QStringList { QMEmbeddedURLTypePreview, QMEmbeddedURLTypeExternalVideo });
    // With the flag off, "url-preview" can only come from the requested types. Both definitions
    // match both addresses, so without the rule of one find per start location there would be four
    // results instead of two.
    finder.setReturnExternalVideoAudioAsPreviewType(false);
    const auto results = finder.findEmbeddedURLs(QStringLiteral("a https://vimeo.com/42 b https://youtu.be/xyz"));
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].embeddedURL->urlType(), QMEmbeddedURLTypePreview);
    EXPECT_EQ(results[1].embeddedURL->urlType(), QMEmbeddedURLTypePreview);
    EXPECT_LT(results[0].range.location, results[1].range.location);
}

// Going backwards changes the order of the calls but not the ranges, which still refer to the
// unchanged text. A caller can therefore replace links from the end without shifting the ranges
// yet to come.
TEST(QMEmbeddedURLFinder, enumeration_order_and_removal)
{
    const QString text
        = QStringLiteral("![](quillmark-moment://A) x ![](quillmark-moment://B) y ![](quillmark-moment://C)");
    QMEmbeddedURLFinder finder = QMEmbeddedURLFinder::finderForQuillmarkMomentTypes();
    for (const bool backwards : { false, true }) {
        QStringList order;
        finder.enumerateEmbeddedURLs(
            text,
            [&](const QMEmbeddedURLRef& value, platform::TextRange range) {
                // Rebuilding the Markdown link from the parsed URL must give back exactly the
                // characters the range covers.
                EXPECT_EQ(mid(text, range), embeddableEntryString(value->url()));
                order.append(value->identifier());
            },
            backwards);
        EXPECT_EQ(order, backwards ? QStringList({ "C", "B", "A" }) : QStringList({ "A", "B", "C" }));
    }
    // The space before a link goes with it and the space after it stays, so "a LINK b" becomes "a
    // b" and not "a  b". In the longer text A has no space before it, which leaves the one in
    // front of x: " x y".
    EXPECT_EQ(finder.removeEmbeddedURLs(QStringLiteral("a ![](quillmark-moment://ABC) b")), QStringLiteral("a b"));
    EXPECT_EQ(finder.removeEmbeddedURLs(text), QStringLiteral(" x y"));
    // Removal looks at definitions only: without "moment" nothing goes.
    EXPECT_EQ(QMEmbeddedURLFinder(QStringList { QMEmbeddedURLTypeImage }).removeEmbeddedURLs(text), text);
}

// The host decides along with the path: a watch address on example.com is no known site, and on
// the Spotify host a playlist is told apart from a track. The v parameter need not come first in a
// YouTube query. Both functions must agree on every row.
TEST(QMEmbeddedURLFinder, known_sites)
{
    const struct {
        const char* url;
        std::optional<QMKnownSiteType> site;
    } cases[] = {
        { "https://youtu.be/abc", QMKnownSiteType::youTube },
        { "https://m.youtube.com/watch?feature=x&v=abc", QMKnownSiteType::youTube },
        { "https://vimeo.com/123", QMKnownSiteType::vimeo },
        { "https://open.spotify.com/track/abc", QMKnownSiteType::spotify },
        { "https://open.spotify.com/playlist/abc", QMKnownSiteType::spotifyPlaylist },
        { "https://www.example.com/watch?v=abc", std::nullopt },
        { "quillmark-moment://ABC", std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMEmbeddedURLFinder::knownURLType(QUrl(QString::fromLatin1(c.url))), c.site) << c.url;
        EXPECT_EQ(QMEmbeddedURLFinder::isKnownType(QUrl(QString::fromLatin1(c.url))), c.site.has_value()) << c.url;
    }
    EXPECT_EQ(QMKnownSiteName::spotifyPlaylist(), QStringLiteral("SpotifyPlaylist"));
}

TEST(QMEmbeddedURLFinder, url_detection_expressions)
{
    // Returns the first capture group, which holds the address without the characters around it.
    // The matcher refers to the source string and does not copy it, so the source has to outlive
    // the matcher. No match gives a null QString, which compares equal to the empty strings in the
    // table.
    const auto firstMatch = [](const icu::RegexPattern& pattern, const QString& text) -> QString {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString source(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
        std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(source, status));
        if (U_FAILURE(status) || !matcher->find(status))
            return QString();
        const icu::UnicodeString group = matcher->group(1, status);
        return QString(reinterpret_cast<const QChar*>(group.getBuffer()), group.length());
    };
    // The first expression takes any scheme, the second only web addresses. So ftp is found by the
    // first alone, and "abchttps" passes there as a scheme of its own while the second refuses it.
    // Neither takes a moment URL, and closing punctuation such as the full stop, comma or bracket
    // is left out.
    const struct {
        const char* text;
        const char* any;
        const char* web;
    } cases[] = {
        { "see https://example.com/a.", "https://example.com/a", "https://example.com/a" },
        { "(ftp://host/x/)", "ftp://host/x/", "" },
        { "www.example.com, next", "www.example.com", "www.example.com" },
        { "x![](quillmark-moment://ABC)", "", "" },
        { "quillmark-moment://ABC", "", "" },
        { "abchttps://example.com", "abchttps://example.com", "" },
        { "xhttps://example.com", "xhttps://example.com", "" },
        { "a_https://example.com", "", "" },
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(firstMatch(QMEmbeddedURLFinder::urlDetectionRegex(), text), QString::fromLatin1(c.any)) << c.text;
        EXPECT_EQ(firstMatch(QMEmbeddedURLFinder::webURLDetectionRegex(), text), QString::fromLatin1(c.web)) << c.text;
    }
}

// Each opening is 22 units plus 50 slashes, so 2000 of them make 144,000 units in which no link is
// closed. An expression that retries at every slash could run out of its matching limits here and
// lose the real link at the end. Only the last result is pinned, not the number of results.
TEST(QMEmbeddedURLFinder, hostile_text_does_not_break_the_search)
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("![](quillmark-moment:/") + QString(50, QLatin1Char('/'));
    text += QStringLiteral(" ![](quillmark-moment://LAST)");
    QMEmbeddedURLFinder finder = QMEmbeddedURLFinder::finderWithAllTypes();
    const auto results = finder.findEmbeddedURLs(text);
    ASSERT_FALSE(results.isEmpty());
    EXPECT_EQ(results.last().embeddedURL->identifier(), QStringLiteral("LAST"));
}

// Both addresses are written into attributes in single quotes, where a quote would end the value
// and let the rest of the address become markup. The four rows put a quote or a bracket first into
// the video address and then into the poster address.
TEST(QMEmbeddedURLFinder, photo_site_addresses_cannot_break_out_of_their_attributes)
{
    const QString video = QStringLiteral("https://scontent.cdninstagram.com/vp/a.mp4");
    const QString poster = QStringLiteral("https://scontent.cdninstagram.com/vp/b.jpg");
    // A quote or an angle bracket in either address: no find at all.
    const QString hostile[] = {
        video + QStringLiteral("'onerror='alert(1)'x=@@@") + poster,
        video + QStringLiteral("@@@") + poster + QStringLiteral("'onload='alert(1)"),
        video + QStringLiteral("\"><script>alert(1)</script>@@@") + poster,
        video + QStringLiteral("@@@") + poster + QStringLiteral("<img>"),
    };
    for (const QString& text : hostile) {
        QMEmbeddedURLFinder finder = QMEmbeddedURLFinder::finderForMarkdownText();
        EXPECT_TRUE(finder.findEmbeddedURLs(text).isEmpty()) << text.toStdString();
    }

    // An ampersand is kept, encoded for the attribute it lands in.
    QMEmbeddedURLFinder finder = QMEmbeddedURLFinder::finderForMarkdownText();
    const auto results
        = finder.findEmbeddedURLs(video + QStringLiteral("?a=1&b=2@@@") + poster + QStringLiteral("?c=3&d=4"));
    // The two addresses change places in the HTML: the second one, after @@@, lands in the poster
    // attribute first, and the first one becomes the source. Each & turns into &amp; in both.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].embeddedURL->embeddableHtml(),
        QStringLiteral("<video style='width: 100%; height: 100%;' poster='") + poster
            + QStringLiteral("?c=3&amp;d=4' preload='metadata' playsinline controls> <source src='") + video
            + QStringLiteral("?a=1&amp;b=2' type='video/mp4'></video>"));
}

// Two of the addresses are written with http, yet the player address and the HTML made from them
// must use https.
TEST(QMEmbeddedURLFinder, embedded_players_load_over_https)
{
    const char* addresses[] = {
        "https://www.youtube.com/watch?v=abc",
        "http://youtu.be/abc",
        "http://vimeo.com/42",
        "https://open.spotify.com/track/abc",
        "https://open.spotify.com/playlist/abc",
        "https://a.cdninstagram.com/vp/v.mp4@@@https://a.cdninstagram.com/vp/p.jpg",
    };
    for (const char* address : addresses) {
        QMEmbeddedURLFinder finder = QMEmbeddedURLFinder::finderForMarkdownText();
        const auto results = finder.findEmbeddedURLs(QString::fromLatin1(address));
        ASSERT_EQ(results.size(), 1) << address;
        const QMEmbeddedURLRef& found = results[0].embeddedURL;
        // The video and poster pair has no content URL, so for that address only the HTML is
        // checked.
        if (found->contentURL()) {
            EXPECT_EQ(found->contentURL()->scheme(), QStringLiteral("https")) << address;
        }
        ASSERT_TRUE(found->embeddableHtml()) << address;
        // The colon matters: "https:" does not contain "http:", so this catches plain http without
        // tripping over the wanted scheme.
        EXPECT_FALSE(found->embeddableHtml()->contains(QStringLiteral("http:")))
            << found->embeddableHtml()->toStdString();
    }
}

// An entry's longest text, made of one piece repeated on a single line.
QString longestLineOf(const QString& piece, const QString& tail = QString())
{
    // Counted in UTF-16 units, as QString sizes are. The tail is part of the sum in the loop, so
    // the finished line never exceeds the limit: the 6 units of " ![a] " fit 68,266 times, which
    // gives 409,596. The piece must not be empty, or the loop would not end.
    constexpr qsizetype entryLimit = 409600;
    QString line;
    line.reserve(entryLimit);
    while (line.size() + piece.size() + tail.size() <= entryLimit)
        line += piece;
    return line + tail;
}

// Long runs of openings that never close make a backtracking expression rescan the rest of the
// line from each of them, so the time can grow with the square of the length. Each row repeats the
// start of one definition, and the last two add a tail that finally lets a match succeed.
TEST(QMEmbeddedURLFinder, hostile_lines_of_an_entrys_full_length_are_searched)
{
    const struct {
        const char* name;
        QString text;
        qsizetype location; // of the one result, -1 for none
        bool removedWhole; // else removal leaves the text as it is
    } cases[] = {
        { "image openings", longestLineOf(QStringLiteral(" ![a] ")), -1, false },
        { "moment URL openings", longestLineOf(QStringLiteral(" ![](quillmark-moment:/")), -1, false },
        { "slashes in moment URLs", longestLineOf(QStringLiteral(" ![](quillmark-moment://x/")), -1, false },
        { "watch pages without a video", longestLineOf(QStringLiteral(" youtube.com/watch")), -1, false },
        // The lazy run of the first opening reaches the one link that closes.
        { "image openings before a link",
            longestLineOf(QStringLiteral(" ![a] "), QStringLiteral(" ![](quillmark-moment://LAST)")), 1, true },
        // One match, its address holding spaces: removed, but no find.
        { "watch pages before a video", longestLineOf(QStringLiteral(" youtube.com/watch"), QStringLiteral("?v=LAST")),
            -1, true },
    };
    for (const auto& c : cases) {
        QMEmbeddedURLFinder finder = QMEmbeddedURLFinder::finderWithAllTypes();
        // The set of all types lacks the two external ones, and they are added so that their
        // definitions run over these lines too.
        finder.addFindTypes({ QMEmbeddedURLTypeExternalVideo, QMEmbeddedURLTypeExternalAudio });
        // Only there to end a hang with a message; the search takes a
        // small fraction of it.
        auto search = std::async(std::launch::async,
            [&] { return std::make_pair(finder.findEmbeddedURLs(c.text), finder.removeEmbeddedURLs(c.text)); });
        if (search.wait_for(std::chrono::minutes(5)) != std::future_status::ready) {
            std::fprintf(stderr, "Searching %s did not finish\n", c.name);
            // Leaving the test would not help: the destructor of a future from std::async waits
            // for its task, so a search that hangs would hang the return as well. Ending the
            // process is the way out.
            std::abort();
        }
        const auto [results, removed] = search.get();
        EXPECT_EQ(removed, c.removedWhole ? QString() : c.text) << c.name;
        if (c.location < 0) {
            EXPECT_TRUE(results.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(results.size(), 1) << c.name;
        // The line begins with a space, so the match starts at 1 and runs to the end of the text.
        // Removal also takes the space before a link, which is why nothing at all remains of this
        // line.
        EXPECT_EQ(results[0].range.location, c.location) << c.name;
        EXPECT_EQ(results[0].range.end(), c.text.size()) << c.name;
        EXPECT_EQ(results[0].embeddedURL->identifier(), QStringLiteral("LAST")) << c.name;
    }
}

// The photo belongs to entry E1, the audio to no entry, and no video is stored. The text names the
// photo in small letters while the store has capitals, so the lookup has to ignore the case of
// identifiers.
TEST(QMEmbeddedURLFinder, attachment_enumeration_against_a_store)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setUuid(QStringLiteral("E1"));
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    photo->setIdentifier(QStringLiteral("AAAA0000AAAA0000AAAA0000AAAA0000"));
    photo->setEntry(entry);
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
    audio->setIdentifier(QStringLiteral("BBBB0000BBBB0000BBBB0000BBBB0000"));
    QMTestStore::save(context);

    const QString text = QStringLiteral("\U0001F4F7 ![](quillmark-moment://aaaa0000aaaa0000aaaa0000aaaa0000)\n"
                                        "![](quillmark-moment:/audio/BBBB0000BBBB0000BBBB0000BBBB0000)\n"
                                        "![](quillmark-moment:///video/MISSING)");
    // The calls are collected first and checked afterwards, so that their number is known before
    // they are indexed.
    struct Call {
        platform::TextRange range;
        QUrl url;
        QMAttachment* attachment;
    };
    // The callback runs for every link in the text, whether or not an attachment is found: a null
    // attachment stands for an unknown identifier or, in the last row, for having no context to
    // look in.
    const struct {
        bool withContext;
        std::optional<QString> entryID;
        QMAttachment* expected[3];
    } cases[] = {
        { true, QStringLiteral("E1"), { photo, audio, nullptr } }, // the audio of no entry is found by its URL
        { true, std::nullopt, { photo, audio, nullptr } },
        { false, QStringLiteral("E1"), { nullptr, nullptr, nullptr } },
    };
    for (const auto& c : cases) {
        QList<Call> calls;
        QMEmbeddedURLFinder finder = QMEmbeddedURLFinder::finderForQuillmarkMomentTypes();
        QMAttachment::enumerateAttachments(text, finder, c.entryID, c.withContext ? &context : nullptr,
            [&](platform::TextRange range, const QUrl& url, QMAttachment* attachment) {
                calls.append({ range, url, attachment });
            });
        ASSERT_EQ(calls.size(), 3);
        // The emoji takes two units and the space one, so the link starts at 3. Its length is 4
        // for the opening, 19 for the scheme with its slashes, 32 for the identifier and 1 for the
        // bracket, 56 in all.
        EXPECT_EQ(calls[0].range, platform::TextRange(3, 56));
        EXPECT_EQ(
            mid(text, calls[1].range), QStringLiteral("![](quillmark-moment:/audio/BBBB0000BBBB0000BBBB0000BBBB0000)"));
        EXPECT_EQ(calls[2].url, QUrl(QStringLiteral("quillmark-moment:///video/MISSING")));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(calls[i].attachment, c.expected[i]) << i;
    }

    // The audio filter lets one of the three links through. The empty text must then cause no
    // call, so the shared count stays at 1.
    int count = 0;
    QMAttachment::enumerateAttachmentsInMarkdownText(text, { QMEmbeddedURLTypeAudio }, std::nullopt, &context,
        [&](platform::TextRange, const QUrl&, QMAttachment* attachment) {
            EXPECT_EQ(attachment, audio);
            ++count;
        });
    EXPECT_EQ(count, 1);
    QMAttachment::enumerateAttachmentsInMarkdownText(QString(), QMEmbeddedURLFinder::momentTypes(), std::nullopt,
        &context, [&](platform::TextRange, const QUrl&, QMAttachment*) { ++count; });
    EXPECT_EQ(count, 1);
}

} // namespace
