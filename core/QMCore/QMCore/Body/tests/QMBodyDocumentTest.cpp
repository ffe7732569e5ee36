/*
 * Checks the body helpers on small literal inputs: moment URLs, the finder of embedded links,
 * hashtags, the rich-text serialization and the markdown renderer. Where many inputs follow one
 * rule, they stand in a table that a single loop runs through, printing the input that fails. The
 * tests share no objects, so they can run in any order.
 */
#include "QMCore/Body/QMEditorRichTextSerialization.h"
#include "QMCore/Body/QMEmbeddedURLFinder.h"
#include "QMCore/Body/QMMomentURL.h"
#include "QMCore/Editor/QMHashtagMatch.h"
#include "QMCore/RichText/QMMarkdownToAttributedStringRenderer.h"

#include <gtest/gtest.h>

namespace {

// The short form has the identifier right after "//" and counts as an image. The long form has an
// empty host, or none, and carries type and identifier as the first two path parts; a third part
// is ignored, and a type alone gives neither value.
TEST(QMBodyDocument, moment_urls_read_both_forms)
{
    const struct {
        QString url;
        QString type;
        QString id;
    } cases[] = {
        { QStringLiteral("quillmark-moment://ABC"), QStringLiteral("image"), QStringLiteral("ABC") },
        { QStringLiteral("quillmark-moment:///audio/ABC"), QStringLiteral("audio"), QStringLiteral("ABC") },
        { QStringLiteral("quillmark-moment:/pdfAttachment/ABC"), QStringLiteral("pdfAttachment"), QStringLiteral("ABC") },
        { QStringLiteral("quillmark-moment:///video/ABC/extra"), QStringLiteral("video"), QStringLiteral("ABC") },
        { QStringLiteral("quillmark-moment:///audio"), QString(), QString() },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(momentType(QUrl(c.url)), c.type) << c.url.toStdString();
        EXPECT_EQ(momentID(QUrl(c.url)), c.id) << c.url.toStdString();
    }
    EXPECT_EQ(momentURLWithType(QStringLiteral("pdfAttachment"), QStringLiteral("X")).toString(),
              QStringLiteral("quillmark-moment:///pdfAttachment/X"));
}

// The text holds four links, of which two count: the video link is followed by "." and the last
// one has "x" before it. Ranges are offsets into the whole text, so the first link starts at 2,
// after "a ".
TEST(QMBodyDocument, finder_reports_moment_links_with_their_ranges)
{
    const QString text = QStringLiteral("a ![](quillmark-moment://ABC) b ![](quillmark-moment:///audio/AU)\n"
                                        "![](quillmark-moment:///video/V1). x![](quillmark-moment://NOSPACE)");
    const auto all = QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().findEmbeddedURLs(text);
    ASSERT_EQ(all.size(), 2) << "a link needs white space (or an end) on both sides";
    EXPECT_EQ(all[0].location, 2);
    EXPECT_EQ(text.mid(all[0].location, all[0].length), QStringLiteral("![](quillmark-moment://ABC)"));
    EXPECT_EQ(all[0].embeddedURL.urlType(), QStringLiteral("image"));
    EXPECT_EQ(all[1].embeddedURL.momentID(), QStringLiteral("AU"));

    // With one type asked for, the image link in the same text is passed over.
    QMEmbeddedURLFinder audioOnly;
    audioOnly.addFindTypes({ QStringLiteral("audio") });
    const auto audio = audioOnly.findEmbeddedURLs(text);
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio[0].embeddedURL.urlType(), QStringLiteral("audio"));

    // Removal also takes one of the two spaces around the link, so that "a b" keeps a single one.
    EXPECT_EQ(QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().removeEmbeddedURLsInString(
                  QStringLiteral("a ![](quillmark-moment://ABC) b")),
              QStringLiteral("a b"));
}

// Digits alone make no tag, but digits with a letter do. A number sign inside a word, after "&" or
// after "/" starts none, which keeps entities such as "&#39;" and URL fragments out. The wide and
// small number signs (U+FF03, U+FE5F) count like "#", while a variation selector (U+FE0F) right
// after "#" prevents a tag. A hyphen ends the tag.
TEST(QMBodyDocument, hashtags_follow_the_hashtag_rules)
{
    const struct {
        QString text;
        QSet<QString> tags;
    } cases[] = {
        { QStringLiteral("#trip and #friends_2"), { QStringLiteral("trip"), QStringLiteral("friends_2") } },
        { QStringLiteral("#123 only digits"), {} },
        { QStringLiteral("#1a mixed"), { QStringLiteral("1a") } },
        { QStringLiteral("mail a#b, &#39; or /#path"), {} },
        { QStringLiteral("\uFF03wide \uFE5Fsmall"), { QStringLiteral("wide"), QStringLiteral("small") } },
        { QStringLiteral("#\uFE0Femoji"), {} },
        { QStringLiteral("#Über-alles"), { QStringLiteral("Über") } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(hashtags(c.text), c.tags) << c.text.toStdString();

    // The full match includes the number sign and the text range does not: in "x #ab" they are 2
    // with length 3, and 3 with length 2.
    const auto matches = hashtagMatches(QStringLiteral("x #ab"));
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches[0].fullMatchLocation, 2);
    EXPECT_EQ(matches[0].fullMatchLength, 3);
    EXPECT_EQ(matches[0].textLocation, 3);
    EXPECT_EQ(matches[0].textLength, 2);
}

// The bad inputs fail at different depths: no JSON at all, JSON that is not an object, and an
// object whose "contents" is not an array.
TEST(QMBodyDocument, serializer_rejects_what_is_not_a_document)
{
    for (const QString& bad : { QStringLiteral("not json"), QStringLiteral("[1]"), QStringLiteral(R"({"contents":5})") }) {
        EXPECT_FALSE(QMEditorRichTextSerialization::prependStringWithString(QStringLiteral("x"), bad)) << bad.toStdString();
        EXPECT_FALSE(QMEditorRichTextSerialization::textContentFromJsonString(bad)) << bad.toStdString();
    }
    EXPECT_FALSE(QMEditorRichTextSerialization::appendEmbeddedContentURLs({ QUrl(QStringLiteral("https://a.example")) },
                                                                          QStringLiteral(R"({"contents":[]})")))
        << "no moment URL, nothing to embed";
    // A node of embedded objects between two runs reads as one line break, even when its list is
    // empty.
    EXPECT_EQ(QMEditorRichTextSerialization::textContentFromJsonString(
                  QStringLiteral(R"({"contents":[{"text":"a"},{"embeddedObjects":[]},{"text":"b"}]})")),
              QStringLiteral("a\nb"));
}

// With images off, the image goes together with its alternative text, but the space before it
// stays. The bold mark lives on as an attribute of the first run.
TEST(QMBodyDocument, renderer_drops_markdown_syntax)
{
    QMMarkdownToAttributedStringRenderer renderer;
    renderer.setIncludesImages(false);
    const QMAttributedString rendered = renderer.renderMarkdown(QStringLiteral("**Trip** to *Rome* & back ![x](y.png)"));
    EXPECT_EQ(rendered.string(), QStringLiteral("Trip to Rome & back "));
    EXPECT_EQ(rendered.runs().first().attributes.value(QStringLiteral("bold")), QVariant(true));
}

} // namespace
