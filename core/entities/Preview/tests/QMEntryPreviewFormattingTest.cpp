// Preview formatting: absent text, uncoloured links, highlights, automatic headers, first-line
// headers, quotes and level six headers.
#include "core/entities/Preview/QMEntryPreviewGenerator.h"

#include "core/foundation/Appearance/QMPreviewColors.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextStylistColors.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/entities/TextLayout/QMPreviewImages.h"

#include "platform/text/TextValues.h"

#include <QColor>
#include <QFont>
#include <QStringList>

#include <gtest/gtest.h>

using editortest::TextBuilder;
using platform::AttributedString;
using platform::TextAttributes;
using platform::TextRange;
namespace Name = platform::AttributeName;

namespace {

// An absent result is recorded as a failure and replaced by empty text, so the calling test goes
// on to its own checks and doesn't read an empty optional.
AttributedString format(const QMEntryPreviewGenerator& generator, const AttributedString& text)
{
    const auto result = generator.formatEntryAttributedTextForPreview(text);
    EXPECT_TRUE(result.has_value());
    return result.value_or(AttributedString());
}

// Each call uses a fresh generator, so no setting carries over from one check to the next. Unless
// asked for, image markers are off and list markers come out as text.
AttributedString format(const AttributedString& text, bool images = false)
{
    QMEntryPreviewGenerator generator;
    generator.setUsesImagesForListItems(images);
    return format(generator, text);
}

// Where the attribute is absent the result is an invalid QColor, which differs from every real
// colour. An EXPECT_NE on it therefore holds for uncoloured text too.
QColor colorAt(const AttributedString& text, qsizetype index, const QString& key = Name::foregroundColor)
{
    return text.attribute(key, index).value<QColor>();
}

// The colour of list markers: two thirds in each channel, which is 170 of 255.
QColor lightGray()
{
    return QColor::fromRgbF(2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f);
}

// Plain text in a preview carries only the paragraph style set over all.
QStringList plainKeys()
{
    return { Name::paragraphStyle };
}

// This style only asks for a header; whether the line becomes one is left to the validator in the
// stylist's configuration. Every call makes a new identifier.
std::shared_ptr<QMTextLineStyle> automaticHeader()
{
    return QMTextLineStyle::createWithHeaderLevel(QMTextHeaderStyleAutomatic, QMTextLineListStyleNone, 0, false, false,
        false, 0, QMTextLineStyle::generateIdentifier());
}

// The entry string is the text that stands for the object in the entry, here a link or a code
// block. The two optional arguments before it stay unset.
std::shared_ptr<QMTextEmbeddedContent> contentWithEntryString(
    const QMEmbeddedURLType& type, const QString& url, const QString& entryString)
{
    return QMTextEmbeddedContent::create(
        { QMEmbeddedURL::create(QUrl(url), type, std::nullopt, std::nullopt, entryString) });
}

} // namespace

TEST(QMEntryPreviewFormatting, absentTextGivesAbsentResultAndTheArgumentIsNotChanged)
{
    QMEntryPreviewGenerator generator;
    generator.setUsesImagesForListItems(false);
    EXPECT_FALSE(generator.formatEntryAttributedTextForPreview(std::nullopt).has_value());

    const AttributedString text = TextBuilder()
                                      .text(QStringLiteral("a\n\n"))
                                      .placeholder(editortest::makeContent(QStringLiteral("p")))
                                      .styled(QStringLiteral("item"), editortest::listStyle(QMTextLineListStyleBullet))
                                      .build();
    // A copy taken before formatting, to show that the generator works on text of its own.
    const AttributedString before = text;
    const AttributedString result = format(generator, text);
    EXPECT_TRUE(text.isEqualToAttributedString(before));
    // Two things happen at once here: the blank line and the photo collapse into a single line
    // feed, and the bullet is then set before "item" at its new place.
    EXPECT_EQ(result.string(), QStringLiteral("a\n\u2022 item"));
}

TEST(QMEntryPreviewFormatting, linksAreColouredButNoLongerLinks)
{
    const AttributedString text
        = TextBuilder()
              .text(QStringLiteral("see "))
              .text(QStringLiteral("site"), { { QMTextAttributes::linkURL(), QUrl("https://a.example/") } })
              .text(QStringLiteral(" and "))
              .text(QStringLiteral("www.b.example"), { { QMTextAttributes::autoLinkURL(), true } })
              .build();
    const AttributedString result = format(text);
    // The colour checks below use offsets of the source text, so the test stops here if formatting
    // has moved anything. "see " takes 0 to 3, "site" 4 to 7, " and " 8 to 12, and the detected
    // link begins at 13.
    ASSERT_EQ(result.string(), text.string());
    EXPECT_EQ(colorAt(result, 4), qmi_quillmarkBlue()); // "site"
    EXPECT_EQ(colorAt(result, 13), qmi_quillmarkBlue()); // the detected link
    EXPECT_NE(colorAt(result, 0), qmi_quillmarkBlue()); // plain text keeps its colour
    EXPECT_FALSE(result.containsAttribute(Name::link));
}

TEST(QMEntryPreviewFormatting, highlightBecomesBackgroundColour)
{
    const QColor yellow(255, 230, 0);
    const AttributedString text = TextBuilder()
                                      .text(QStringLiteral("ab"))
                                      .text(QStringLiteral("cd"), { { QMTextAttributes::highlighted(), yellow } })
                                      .build();
    const AttributedString result = format(text);
    // Index 1 is the last character before the highlight, 2 and 3 are the highlighted ones, so
    // both edges of the run are checked.
    EXPECT_FALSE(result.attribute(Name::backgroundColor, 1).isValid());
    EXPECT_EQ(colorAt(result, 2, Name::backgroundColor), yellow);
    EXPECT_EQ(colorAt(result, 3, Name::backgroundColor), yellow);
}

TEST(QMEntryPreviewFormatting, automaticHeaderRule)
{
    QMEntryPreviewGenerator generator;
    // The rule is bound by reference to the stylist's current configuration, so it must not be
    // called once that configuration has been replaced further down.
    const auto& rule = generator.stylist().editorConfig().automaticHeaderValidator();
    ASSERT_TRUE(rule);
    const QString hundred(100, QLatin1Char('x'));
    const QString hundredOne(101, QLatin1Char('x'));
    const AttributedString withLink
        = TextBuilder()
              .text(QStringLiteral("go "))
              .text(QStringLiteral("www.a.example"), { { QMTextAttributes::autoLinkURL(), true } })
              .build();
    struct Case {
        AttributedString text;
        TextRange range;
        bool accepted;
        const char* what;
    };
    // The limit of 100 characters applies to a range that starts the text: the same 101 characters
    // pass when they begin at 2. The link is looked for only inside the range given, so the text
    // with a link at 3 is refused as a whole and accepted for its first three characters.
    const Case cases[] = {
        { AttributedString(hundred), TextRange(0, 100), true, "first line of 100 characters" },
        { AttributedString(hundredOne), TextRange(0, 101), false, "first line of 101 characters" },
        { AttributedString(QStringLiteral("a\n") + hundredOne), TextRange(2, 101), true, "long line not at the start" },
        { withLink, TextRange(0, withLink.length()), false, "short line with a detected link" },
        { withLink, TextRange(0, 3), true, "the range before the link" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(rule(c.text, c.range), c.accepted) << c.what;

    // Installed afresh with every stylist set-up.
    generator.stylist().setEditorConfig(QMEditorConfiguration());
    generator.setUpStylist();
    EXPECT_TRUE(generator.stylist().editorConfig().automaticHeaderValidator());
}

TEST(QMEntryPreviewFormatting, firstLineBecomesAHeaderOnlyWhenShortEnough)
{
    // One length on each side of the limit. Both lines carry the same automatic header style, so
    // only the validator makes the difference.
    for (const int length : { 100, 101 }) {
        const AttributedString text = TextBuilder()
                                          .styled(QString(length, QLatin1Char('x')), automaticHeader())
                                          .text(QStringLiteral("\nbody"))
                                          .build();
        const AttributedString result = format(text);
        const QFont first = result.attribute(Name::font, 0).value<QFont>();
        // The last character belongs to "body" at either length, which saves working out an
        // offset.
        const QFont body = result.attribute(Name::font, result.length() - 1).value<QFont>();
        EXPECT_EQ(first.bold(), length == 100) << length;
        EXPECT_FALSE(body.bold());
    }
}

TEST(QMEntryPreviewFormatting, quotesAreItalicOnlyAndLevelSixHeadersTakeTheirColour)
{
    // The offsets used below follow from these pieces: "quoted" and its line feed take 0 to 6,
    // "small" starts at 7 and "big" at 13.
    const AttributedString text = TextBuilder()
                                      .styled(QStringLiteral("quoted\n"), editortest::quoteStyle())
                                      .styled(QStringLiteral("small\n"), editortest::headerStyle(6))
                                      .styled(QStringLiteral("big"), editortest::headerStyle(2))
                                      .build();
    // The bold attribute and the quote style have to sit on the same characters here, so the
    // attributes are given by hand.
    TextBuilder boldQuote;
    boldQuote.text(QStringLiteral("loud"),
        { { QMTextAttributes::bold(), true },
            { QMTextAttributes::lineStyle(), platform::attributeValue(editortest::quoteStyle()) } });

    const AttributedString result = format(text);
    const QFont quote = result.attribute(Name::font, 0).value<QFont>();
    EXPECT_TRUE(quote.italic());
    EXPECT_EQ(colorAt(result, 7), qm_headerSixPreview());
    EXPECT_NE(colorAt(result, 13), qm_headerSixPreview());

    const AttributedString loud = format(boldQuote.build());
    const QFont loudFont = loud.attribute(Name::font, 0).value<QFont>();
    EXPECT_TRUE(loudFont.italic());
    EXPECT_FALSE(loudFont.bold()); // italic replaces every other trait
}

TEST(QMEntryPreviewFormatting, textListMarkers)
{
    struct Case {
        std::shared_ptr<QMTextLineStyle> style;
        QString marker;
    };
    // The number of a numbered item comes from its line style and isn't counted from the text, so
    // a lone item can begin with "3. ".
    const Case cases[] = {
        { editortest::listStyle(QMTextLineListStyleBullet), QStringLiteral("\u2022 ") },
        { editortest::listStyle(QMTextLineListStyleNumbered, 3), QStringLiteral("3. ") },
        { editortest::listStyle(QMTextLineListStyleChecked, 0, true), QStringLiteral("\u2611 ") },
        { editortest::listStyle(QMTextLineListStyleChecked, 0, false), QStringLiteral("\u2610 ") },
    };
    for (const Case& c : cases) {
        const AttributedString result = format(TextBuilder().styled(QStringLiteral("item"), c.style).build());
        EXPECT_EQ(result.string(), c.marker + QStringLiteral("item"));
        // The grey covers the whole marker with its trailing space, and the item's own text begins
        // right behind it: at index 3 for "3. " and at 2 for a bullet.
        for (qsizetype i = 0; i < c.marker.size(); ++i)
            EXPECT_EQ(colorAt(result, i), lightGray()) << c.marker.toStdString() << " at " << i;
        EXPECT_NE(colorAt(result, c.marker.size()), lightGray());
        EXPECT_TRUE(result.attribute(Name::font, 0).canConvert<QFont>());
    }
}

// Each marker makes the text longer and pushes the later lines back. "two" starts at 10 in the
// source but at 13 once "1. " is in, and a marker set at the old offset would land inside the line
// before.
TEST(QMEntryPreviewFormatting, everyListLineGetsItsOwnMarkerInPlace)
{
    const AttributedString text
        = TextBuilder()
              .text(QStringLiteral("intro\n"))
              .styled(QStringLiteral("one\n"), editortest::listStyle(QMTextLineListStyleNumbered, 1))
              .styled(QStringLiteral("two\n"), editortest::listStyle(QMTextLineListStyleNumbered, 2))
              .styled(QStringLiteral("dot"), editortest::listStyle(QMTextLineListStyleBullet))
              .build();
    EXPECT_EQ(format(text).string(), QStringLiteral("intro\n1. one\n2. two\n\u2022 dot"));
}

TEST(QMEntryPreviewFormatting, imageListMarkers)
{
    struct Case {
        std::shared_ptr<QMTextLineStyle> style;
        QString image;
    };
    // Numbered items are missing here because they have no image; they keep their text marker, as
    // the end of this test shows.
    const Case cases[] = {
        { editortest::listStyle(QMTextLineListStyleBullet), QStringLiteral("editor/bullet") },
        { editortest::listStyle(QMTextLineListStyleChecked, 0, true), QStringLiteral("editor/checked") },
        { editortest::listStyle(QMTextLineListStyleChecked, 0, false), QStringLiteral("editor/unchecked") },
    };
    for (const Case& c : cases) {
        const AttributedString result = format(TextBuilder().styled(QStringLiteral("item"), c.style).build(), true);
        // The marker is one attachment character and a plain space, so its length is the same for
        // every image. The test stops on a mismatch because the checks below read index 0 and 1.
        ASSERT_EQ(result.string(), QString(platform::AttachmentCharacter) + QStringLiteral(" item"));
        const auto attachment = result.attribute(Name::attachment, 0).value<platform::TextAttachment>();
        EXPECT_EQ(attachment.image, QMPreviewImageNamed(c.image)) << c.image.toStdString();
        // Two null images compare equal, so the comparison above would also pass if the name had
        // led to no picture at all.
        EXPECT_FALSE(attachment.image.isNull());
        EXPECT_EQ(attachment.bounds.topLeft(), QPointF(0, 0));
        EXPECT_GT(attachment.bounds.width(), 0);
        // The marker is drawn as a square; its size is left open as long as it isn't zero.
        EXPECT_DOUBLE_EQ(attachment.bounds.width(), attachment.bounds.height());
        EXPECT_EQ(result.attributesAt(1).keys(), plainKeys()) << "the space after the marker is plain";
    }
    // If both names gave the same picture, the table above would still pass with the checked and
    // unchecked markers mixed up.
    EXPECT_NE(
        QMPreviewImageNamed(QStringLiteral("editor/checked")), QMPreviewImageNamed(QStringLiteral("editor/unchecked")));

    // A checked task takes the body colour, an unchecked one keeps the stylist's.
    const QColor body = QMEditorNamedColor(QStringLiteral("body"), QMTextStylist::usesDarkModeColors()).value();
    const AttributedString checked
        = format(TextBuilder()
                     .styled(QStringLiteral("done"), editortest::listStyle(QMTextLineListStyleChecked, 0, true))
                     .build(),
            true);
    // Index 2 is the first letter of "done", behind the attachment character and its space.
    EXPECT_EQ(colorAt(checked, 2), body);

    const AttributedString numbered = format(
        TextBuilder().styled(QStringLiteral("item"), editortest::listStyle(QMTextLineListStyleNumbered, 3)).build(),
        true);
    // With images on, only the digit and the full stop are grey and the space at index 2 is plain.
    // With images off, the space is grey as well.
    EXPECT_EQ(numbered.string(), QStringLiteral("3. item"));
    EXPECT_EQ(colorAt(numbered, 0), lightGray());
    EXPECT_EQ(colorAt(numbered, 1), lightGray());
    EXPECT_EQ(numbered.attributesAt(2).keys(), plainKeys());
}

TEST(QMEntryPreviewFormatting, embeddedMediaAndBlankLinesCollapse)
{
    using editortest::makeContent;
    struct Case {
        AttributedString text;
        QString expected;
        const char* what;
    };
    // An object or a run of line feeds between two pieces of text becomes one line feed, also
    // where the source had none, and two objects in a row count as one gap. At the end of the text
    // the gap vanishes. At the start a line feed or a photo vanishes too, but a photo followed by
    // a line feed loses only the photo and the line feed stays.
    const Case cases[] = {
        { TextBuilder()
                .text(QStringLiteral("p1\n\n"))
                .placeholder(makeContent(QStringLiteral("a")))
                .text(QStringLiteral("\np2"))
                .build(),
            QStringLiteral("p1\np2"), "photo between paragraphs with blank lines" },
        { TextBuilder()
                .text(QStringLiteral("p1"))
                .placeholder(makeContent(QStringLiteral("a")))
                .text(QStringLiteral("p2"))
                .build(),
            QStringLiteral("p1\np2"), "photo directly between paragraphs" },
        { TextBuilder().text(QStringLiteral("end")).placeholder(makeContent(QStringLiteral("a"))).build(),
            QStringLiteral("end"), "ends with a photo" },
        { TextBuilder().text(QStringLiteral("end\n\n\n")).build(), QStringLiteral("end"), "ends with blank lines" },
        { TextBuilder().text(QStringLiteral("\nstart")).build(), QStringLiteral("start"), "begins with a line feed" },
        { TextBuilder().placeholder(makeContent(QStringLiteral("a"))).text(QStringLiteral("start")).build(),
            QStringLiteral("start"), "begins with a photo" },
        { TextBuilder().placeholder(makeContent(QStringLiteral("a"))).text(QStringLiteral("\nstart")).build(),
            QStringLiteral("\nstart"), "begins with a photo and a blank line" },
        { TextBuilder().text(QStringLiteral("a\n\n\n\nb\n\nc")).build(), QStringLiteral("a\nb\nc"), "blank lines" },
        { TextBuilder()
                .text(QStringLiteral("a"))
                .placeholder(makeContent(QStringLiteral("a"), QMEmbeddedURLTypeAudio))
                .placeholder(makeContent(QStringLiteral("b"), QMEmbeddedURLTypePDFAttachment))
                .text(QStringLiteral("b"))
                .build(),
            QStringLiteral("a\nb"), "two objects in a row" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.text).string(), c.expected) << c.what;
}

TEST(QMEntryPreviewFormatting, outsideVideoAndAudioShowTheirLinkText)
{
    // Both kinds go through the same checks. Unlike the photo, audio and PDF objects in the
    // collapsing cases, they are replaced by readable text.
    for (const QMEmbeddedURLType& type : { QMEmbeddedURLTypeExternalVideo, QMEmbeddedURLTypeExternalAudio }) {
        const QString url = QStringLiteral("https://video.example/watch?v=1");
        const AttributedString text = TextBuilder()
                                          .text(QStringLiteral("before"))
                                          .placeholder(contentWithEntryString(type, url, url))
                                          .text(QStringLiteral("after"))
                                          .build();
        const AttributedString result = format(text);
        // The link's text gets a line of its own: a line feed is put on each side, though the
        // source had none.
        EXPECT_EQ(result.string(), QStringLiteral("before\n") + url + QStringLiteral("\nafter")) << type.toStdString();
        // "before" and the added line feed take seven characters, so the link's text starts at 7.
        // This and the next check look at its first and last character.
        EXPECT_EQ(colorAt(result, 7), qmi_quillmarkBlue());
        EXPECT_EQ(colorAt(result, 7 + url.size() - 1), qmi_quillmarkBlue());
        EXPECT_NE(colorAt(result, 0), qmi_quillmarkBlue());
    }
}

TEST(QMEntryPreviewFormatting, objectsAfterALongerReplacementStillCollapseExactly)
{
    // The outside video before the photo grows the text when replaced; the
    // photo's placeholder must still be the part that collapses.
    const QString url = QStringLiteral("https://video.example/a-rather-long-address");
    const AttributedString text = TextBuilder()
                                      .text(QStringLiteral("a"))
                                      .placeholder(contentWithEntryString(QMEmbeddedURLTypeExternalVideo, url, url))
                                      .text(QStringLiteral("b"))
                                      .placeholder(editortest::makeContent(QStringLiteral("p")))
                                      .text(QStringLiteral("c"))
                                      .build();
    // In the source the video is at 1 and the photo at 3. The address has 43 characters and gets a
    // line feed on each side, so one placeholder becomes 45 characters and the photo moves on to
    // 47. Offsets taken before the replacement would point into the address.
    EXPECT_EQ(format(text).string(), QStringLiteral("a\n") + url + QStringLiteral("\nb\nc"));
}

TEST(QMEntryPreviewFormatting, renderedCodeBlockBecomesInlineCode)
{
    // The line feeds inside the code belong to it and must come through unchanged.
    const QString code = QStringLiteral("```mermaid\ngraph\n```");
    const AttributedString text = TextBuilder()
                                      .text(QStringLiteral("x"))
                                      .placeholder(contentWithEntryString(QMEmbeddedURLTypeRenderableCodeBlock,
                                          QStringLiteral("quillmark-code://1"), code))
                                      .text(QStringLiteral("y"))
                                      .build();
    const AttributedString result = format(text);
    // The code is set on lines of its own, so it begins at index 2, behind "x" and the added line
    // feed.
    EXPECT_EQ(result.string(), QStringLiteral("x\n```mermaid\ngraph\n```\ny"));
    EXPECT_TRUE(result.attribute(QMTextAttributes::inlineCode(), 2).toBool());
    // The inline code attribute alone doesn't change how the text looks, so the font is checked as
    // well.
    EXPECT_TRUE(result.attribute(Name::font, 2).value<QFont>().fixedPitch());
    EXPECT_FALSE(result.attribute(QMTextAttributes::inlineCode(), 0).toBool());
}

TEST(QMEntryPreviewFormatting, paragraphStyleOfThePreviewAttributesCoversEverything)
{
    platform::ParagraphStyle style;
    style.lineSpacing = 7;
    style.alignment = platform::TextAlignment::Center;
    const AttributedString text = TextBuilder()
                                      .styled(QStringLiteral("one\n"), editortest::listStyle(QMTextLineListStyleBullet))
                                      .text(QStringLiteral("two"))
                                      .build();

    QMEntryPreviewGenerator generator;
    // The style goes into a copy of the attributes the generator already has, because setting the
    // attributes replaces the whole set.
    TextAttributes attributes = generator.richTextAttributes();
    attributes.insert(Name::paragraphStyle, QVariant::fromValue(style));
    generator.setRichTextAttributes(attributes);
    const AttributedString styled = format(generator, text);
    // The loop runs over the formatted text, which is longer than the source: the bullet and its
    // space are added in front of "one". The inserted marker must carry the style as well.
    for (qsizetype i = 0; i < styled.length(); ++i)
        EXPECT_EQ(styled.attribute(Name::paragraphStyle, i).value<platform::ParagraphStyle>(), style) << i;

    // A value of the wrong type isn't an error. It is passed over, and the whole text gets a
    // default paragraph style in its place.
    attributes.insert(Name::paragraphStyle, QStringLiteral("not a style"));
    generator.setRichTextAttributes(attributes);
    const AttributedString fallback = format(generator, text);
    for (qsizetype i = 0; i < fallback.length(); ++i)
        EXPECT_EQ(
            fallback.attribute(Name::paragraphStyle, i).value<platform::ParagraphStyle>(), platform::ParagraphStyle())
            << i;
}
