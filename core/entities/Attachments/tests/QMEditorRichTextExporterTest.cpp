// Export of editor text: standard attributed text, plain text, pasteboard data.

#include "core/entities/Attachments/QMEditorRichTextExporter.h"
#include "core/entities/Body/tests/BodyTestSupport.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/text/AttributedStringArchiving.h"
#include "platform/testsupport/TestHome.h"
#include "platform/text/TextValues.h"

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::ParagraphStyle;
using platform::TextAttributes;
using platform::TextRange;

std::shared_ptr<QMTextLineStyle> exportListStyle(
    QMTextLineListStyle list, qint64 number = 0, bool checked = false, qint64 header = 0)
{
    // Numbers the styles L1, L2 and so on across all tests in this file, so two lines of the same
    // list kind still differ in that argument. The argument before it is 1 for a list and 0 for
    // QMTextLineListStyleNone.
    static int counter = 0;
    return QMTextLineStyle::createWithHeaderLevel(
        header, list, number, checked, false, false, list ? 1 : 0, QStringLiteral("L%1").arg(++counter));
}

AttributedString styledLine(
    const QString& text, const std::shared_ptr<QMTextLineStyle>& style, TextAttributes attributes = {})
{
    // A null style leaves the line without a line style attribute; otherwise the style joins
    // whatever attributes the caller passed.
    if (style)
        attributes.insert(QMTextAttributes::lineStyle(), platform::attributeValue(style));
    return AttributedString(text, attributes);
}

std::shared_ptr<QMRichTextStorage> storage(const QList<AttributedString>& parts)
{
    // Parts are joined in order with nothing between them, so the offsets used in the tests are
    // sums of the part lengths, line feeds included.
    MutableAttributedString text;
    for (const AttributedString& part : parts)
        text.append(part);
    return std::make_shared<QMRichTextStorage>(text);
}

QMEmbeddedURLRef linkWithOriginal(
    const QString& url, const QMEmbeddedURLType& type, const std::optional<QString>& original = std::nullopt)
{
    // Without an original text the object has only its URL to export, which the outside video case
    // relies on; the code block case passes one.
    return QMEmbeddedURL::create(QUrl(url), type, std::nullopt, std::nullopt, original);
}

// The text lists of the paragraph style at `index`, as marker/start pairs.
QList<QPair<QString, int>> listsAt(const AttributedString& text, qsizetype index)
{
    QList<QPair<QString, int>> lists;
    const QVariant value = text.attribute(platform::AttributeName::paragraphStyle, index);
    // Text without a paragraph style and text whose style has no lists both give an empty result,
    // so callers can't tell the two apart.
    if (!value.canConvert<ParagraphStyle>())
        return lists;
    for (const platform::TextList& list : value.value<ParagraphStyle>().textLists)
        lists.append({ list.markerFormat, list.startingItemNumber });
    return lists;
}

QByteArray imageBytes(const char* format, QColor color, QSize size = QSize(8, 6))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An EXPECT, because ASSERT returns without a value and can't be used in a function that
    // returns bytes.
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

TEST(QMEditorRichTextExporter, export_leaves_no_editor_attribute_and_never_changes_the_source)
{
    const auto header = exportListStyle(QMTextLineListStyleNone, 0, false, 1);
    auto text = storage({ styledLine(QStringLiteral("Title\n"), header),
        AttributedString(QStringLiteral("Some "), { { QMTextAttributes::bold(), true } }),
        AttributedString(QStringLiteral("words\n")),
        styledLine(QStringLiteral("Item\n"), exportListStyle(QMTextLineListStyleBullet)) });
    // A separate copy taken before any export. The exporter shares the storage itself, so
    // comparing the storage with itself later would prove nothing.
    const MutableAttributedString before(*text);
    QMEditorRichTextExporter exporter(text);
    for (const auto options : { QMEditorRichTextExporter::noOptions, QMEditorRichTextExporter::plainTextOptions }) {
        const MutableAttributedString exported = exporter.exportText(options);
        // Without this check an export that came back empty would pass the loop below without
        // testing one run.
        ASSERT_FALSE(exported.runs().empty());
        for (const AttributedString::Run& run : exported.runs()) {
            for (auto it = run.attributes.constBegin(); it != run.attributes.constEnd(); ++it)
                EXPECT_FALSE(QMTextAttributes::isAttribute(it.key())) << it.key().toStdString();
            EXPECT_TRUE(run.attributes.contains(platform::AttributeName::font));
            EXPECT_FALSE(run.attributes.contains(platform::AttributeName::foregroundColor));
        }
    }
    EXPECT_TRUE(text->isEqualToAttributedString(before));
    // The bullet is written into plain text only. Rich text carries list markers in the paragraph
    // style instead, as the list tests below show.
    EXPECT_EQ(exporter.exportPlainText(), QStringLiteral("Title\nSome words\n\u2022 Item\n"));

    // The stylist's look survives: the heading and the bold word are bold,
    // the rest of the body is not.
    const MutableAttributedString rich = exporter.exportText();
    const auto fontAt
        = [&](qsizetype index) { return rich.attribute(platform::AttributeName::font, index).value<QFont>(); };
    // The offsets follow from the part lengths: "Title\n" fills 0 to 5, "Some " 6 to 10, and
    // "words\n" starts at 11.
    EXPECT_TRUE(fontAt(0).bold());
    EXPECT_TRUE(fontAt(6).bold());
    EXPECT_FALSE(fontAt(11).bold());
}

TEST(QMEditorRichTextExporter, export_range_is_clamped_and_an_empty_one_means_everything)
{
    auto text = storage({ AttributedString(QStringLiteral("Hello world, again")) });
    QMEditorRichTextExporter exporter(text);
    // The text is 18 characters long. A length of 400 from 13 is cut to the last five, "again". A
    // zero length at 6 counts as no range and gives the whole text, while a range starting at 40,
    // past the end, gives nothing rather than everything.
    const struct {
        TextRange range;
        const char* expected;
    } cases[] = {
        { TextRange::notFound(), "Hello world, again" },
        { TextRange(6, 5), "world" },
        { TextRange(6, 0), "Hello world, again" },
        { TextRange(13, 400), "again" },
        { TextRange(40, 3), "" },
    };
    for (const auto& c : cases) {
        // One exporter serves all cases, so this also shows that a new range fully replaces the
        // one before it.
        exporter.setExportRange(c.range);
        EXPECT_EQ(exporter.exportPlainText(), QString::fromUtf8(c.expected)) << c.range.location;
        EXPECT_EQ(exporter.exportText().string(), QString::fromUtf8(c.expected)) << c.range.location;
    }
}

TEST(QMEditorRichTextExporter, a_range_cut_inside_the_first_list_item_gives_it_no_marker)
{
    // "Alpha\n" fills 0 to 5, "Beta\n" 6 to 10 and "Gamma" 11 to 15. The marker depends on whether
    // the range holds the whole text of the first item: starting at 2 or ending at 3 loses it,
    // while 0 to 4 keeps it even though the line feed is left out.
    auto text = storage({ styledLine(QStringLiteral("Alpha\n"), exportListStyle(QMTextLineListStyleBullet)),
        styledLine(QStringLiteral("Beta\n"), exportListStyle(QMTextLineListStyleBullet)),
        styledLine(QStringLiteral("Gamma"), exportListStyle(QMTextLineListStyleBullet)) });
    QMEditorRichTextExporter exporter(text);
    const struct {
        TextRange range;
        const char* plain;
        bool firstHasList;
    } cases[] = {
        { TextRange(2, 15), "pha\n\u2022 Beta\n\u2022 Gamma", false },
        { TextRange(0, 3), "Alp", false }, // ends inside the item
        { TextRange(0, 5), "\u2022 Alpha", true }, // the whole item, line feed excluded
        { TextRange(6, 5), "\u2022 Beta\n", true },
    };
    for (const auto& c : cases) {
        exporter.setExportRange(c.range);
        EXPECT_EQ(exporter.exportPlainText(), QString::fromUtf8(c.plain)) << c.range.location;
        const MutableAttributedString rich = exporter.exportText();
        // The rich export has to agree with the plain one: the paragraph style has a list exactly
        // where plain text shows a marker on the first line.
        EXPECT_EQ(!listsAt(rich, 0).isEmpty(), c.firstHasList) << c.range.location;
    }
    exporter.setExportRange(TextRange(2, 15));
    const MutableAttributedString rich = exporter.exportText();
    EXPECT_EQ(rich.string(), QStringLiteral("pha\nBeta\nGamma"));
    // In the cut text "pha\nBeta\nGamma" index 4 is the B of "Beta". The cut takes the marker from
    // the first item only; the items after it keep theirs.
    EXPECT_EQ(listsAt(rich, 4), (QList<QPair<QString, int>> { { QStringLiteral("{disc}"), 0 } }));
}

TEST(QMEditorRichTextExporter, numbered_and_task_lists)
{
    auto text = storage({ styledLine(QStringLiteral("One\n"), exportListStyle(QMTextLineListStyleNumbered, 1)),
        styledLine(QStringLiteral("Two\n"), exportListStyle(QMTextLineListStyleNumbered, 2)),
        styledLine(QStringLiteral("Three\n"), exportListStyle(QMTextLineListStyleNumbered, 3)),
        styledLine(QStringLiteral("Done\n"), exportListStyle(QMTextLineListStyleChecked, 0, true)),
        styledLine(QStringLiteral("Open"), exportListStyle(QMTextLineListStyleChecked, 0, false)) });
    QMEditorRichTextExporter exporter(text);
    // The done mark is followed by U+FE0E, the selector that asks for text rather than emoji
    // presentation. The open box has none, so the two prefixes differ in length.
    EXPECT_EQ(exporter.exportPlainText(), QStringLiteral("1. One\n2. Two\n3. Three\n\u2611\uFE0E Done\n\u2610 Open"));

    const MutableAttributedString rich = exporter.exportText();
    ASSERT_EQ(rich.string(), QStringLiteral("One\nTwo\nThree\nDone\nOpen"));
    // Indexes are the line starts of the exported string: 0, 4, 8, 14 and 19. Each numbered
    // paragraph has its own number as the start of its list, so an item keeps its number even when
    // it is read on its own. The task markers start at 0.
    const struct {
        qsizetype index;
        const char* marker;
        int start;
    } cases[] = {
        { 0, "{decimal}", 1 },
        { 4, "{decimal}", 2 },
        { 8, "{decimal}", 3 },
        { 14, "{check}", 0 },
        { 19, "{box}", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(listsAt(rich, c.index), (QList<QPair<QString, int>> { { QString::fromUtf8(c.marker), c.start } }))
            << c.index;
}

TEST(QMEditorRichTextExporter, links_become_platform_links_or_markdown)
{
    const QUrl url(QStringLiteral("https://example.com/a?b=c"));
    auto text = storage({ AttributedString(QStringLiteral("Go ")),
        AttributedString(QStringLiteral("there"), { { QMTextAttributes::linkURL(), url } }),
        AttributedString(QStringLiteral(" now")) });
    QMEditorRichTextExporter exporter(text);
    // Plain text has no attributes to hold a link, so the target is written out as Markdown
    // without asking for linksAsMarkdown.
    EXPECT_EQ(exporter.exportPlainText(), QStringLiteral("Go [there](https://example.com/a?b=c) now"));

    const MutableAttributedString rich = exporter.exportText();
    EXPECT_EQ(rich.string(), QStringLiteral("Go there now"));
    TextRange linkRange;
    // The editor attribute holds a QUrl, but the exported platform link is its string form.
    // "there" starts at 3 and is 5 long, so index 4 lies inside it and the returned range has to
    // be the whole word.
    EXPECT_EQ(rich.attribute(platform::AttributeName::link, 4, &linkRange), QVariant(url.toString()));
    EXPECT_EQ(linkRange, TextRange(3, 5));
    EXPECT_FALSE(rich.attribute(platform::AttributeName::link, 1).isValid());

    const MutableAttributedString markdown = exporter.exportText(QMEditorRichTextExporter::linksAsMarkdown);
    EXPECT_EQ(markdown.string(), QStringLiteral("Go [there](https://example.com/a?b=c) now"));
    // The URL is already in the text, so a link attribute as well would give it twice.
    EXPECT_FALSE(markdown.containsAttribute(platform::AttributeName::link));
}

TEST(QMEditorRichTextExporter, embedded_objects_export_as_text)
{
    const QString previewURL = QStringLiteral("https://example.com/page");
    // The autolink mark is what sets the two preview cases apart. A preview directly after marked
    // text with its URL adds nothing, as the address is already there. After the same text without
    // the mark the preview writes its URL again, so the address appears twice.
    const AttributedString autolinked(previewURL, { { QMTextAttributes::autoLinkURL(), true } });
    // An object exports its original text when it has one, as the code block does, and otherwise
    // its URL, as the outside video does. The horizontal rule becomes three hyphens. The photo
    // gives an empty string because this exporter has no moment context to find it in.
    const struct {
        const char* name;
        QList<AttributedString> parts;
        const char* expected;
    } cases[] = {
        { "rule",
            { AttributedString(QStringLiteral("A")),
                bodytest::placeholder({ QMEmbeddedURL::embeddedURLForHorizonalRuleLine() }),
                AttributedString(QStringLiteral("B")) },
            "A---B" },
        { "code_block",
            { bodytest::placeholder({ linkWithOriginal(QStringLiteral("quillmark-code://1"),
                QMEmbeddedURLTypeRenderableCodeBlock, QStringLiteral("```\nx = 1\n```")) }) },
            "```\nx = 1\n```" },
        { "outside_video",
            { bodytest::placeholder(
                { linkWithOriginal(QStringLiteral("https://video.example/v/9"), QMEmbeddedURLTypeExternalVideo) }) },
            "https://video.example/v/9" },
        { "preview_with_autolinked_text",
            { AttributedString(QStringLiteral("See ")), autolinked,
                bodytest::placeholder({ linkWithOriginal(previewURL, QMEmbeddedURLTypePreview) }) },
            "See https://example.com/page" },
        { "preview_without_it",
            { AttributedString(QStringLiteral("See ")), AttributedString(previewURL),
                bodytest::placeholder({ linkWithOriginal(previewURL, QMEmbeddedURLTypePreview) }) },
            "See https://example.com/pagehttps://example.com/page" },
        { "photo_without_context",
            { AttributedString(QStringLiteral("A")), bodytest::placeholder({ bodytest::photoURL() }),
                AttributedString(QStringLiteral("B")) },
            "AB" },
    };
    for (const auto& c : cases) {
        QMEditorRichTextExporter exporter(storage(c.parts));
        EXPECT_EQ(exporter.exportText().string(), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(QMEditorRichTextExporter, mapper_text_replaces_the_default_and_group_members_join_with_line_feeds)
{
    // Both photos sit in one placeholder, so they form a group and are exported as one piece of
    // text.
    auto text = storage({ bodytest::placeholder(
        { bodytest::photoURL(QStringLiteral("AAAA")), bodytest::photoURL(QStringLiteral("BBBB")) }) });
    QMEditorRichTextExporter exporter(text);
    QStringList seen;
    exporter.setEmbeddedContentMapper(
        [&](const QMEmbeddedURLRef& url, QMAttachment* attachment) -> std::optional<AttributedString> {
            seen.append(url->identifier());
            // No moment context is set, so the mapper is still called for a moment but gets no
            // attachment. A mapper has to cope with null here.
            EXPECT_EQ(attachment, nullptr);
            if (url->identifier() == QStringLiteral("BBBB"))
                return std::nullopt; // falls back to the default: a moment without attachment is empty
            return AttributedString(QStringLiteral("[photo ") + url->identifier() + QStringLiteral("]"));
        });
    // The second member falls back to an empty string, but the line feed that joins the members
    // stays, which explains the one at the end.
    EXPECT_EQ(exporter.exportText().string(), QStringLiteral("[photo AAAA]\n"));
    EXPECT_EQ(seen, (QStringList { QStringLiteral("AAAA"), QStringLiteral("BBBB") }));

    // Content without any member gives no text at all, not an empty one.
    const auto empty = QMTextEmbeddedContent::create({});
    EXPECT_FALSE(exporter.attributedString(*empty));
}

class QMEditorRichTextExporterPhotoTest : public ::testing::Test {
protected:
    QMTestStore store;
    QMPhoto* photo = nullptr;
    // The reader made in exporter() looks at this and the next two fields when it is called. A
    // test can therefore change them after the fixture is set up, as long as it does so before
    // exporting.
    QByteArray photoData = imageBytes("JPEG", QColor(220, 20, 20));
    QByteArray thumbnailData;
    QString utiType = QStringLiteral("public.jpeg");

    void SetUp() override
    {
        photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
        // This is the identifier that the default bodytest::photoURL() refers to, so the exporter
        // finds this photo through the moment context.
        photo->setIdentifier(bodytest::photoID);
        QMTestStore::save(store.mainContext());
    }

    QMEditorRichTextExporter exporter(const std::shared_ptr<QMRichTextStorage>& text)
    {
        QMEditorRichTextExporter result(text);
        // Stands in for reading stored files. It captures the fixture and not the local exporter,
        // so it remains valid once the exporter is returned by value.
        result.setAttachmentContentsReader(
            [this](QMAttachment& attachment) -> std::optional<QMStoredAttachmentContents> {
                // Compares addresses, so contents are given only if the exporter's lookup ends at
                // the very object that SetUp inserted.
                if (&attachment != photo)
                    return std::nullopt;
                return QMStoredAttachmentContents { photoData, thumbnailData, utiType };
            });
        return result;
    }

    std::shared_ptr<QMRichTextStorage> photoText()
    {
        return storage({ AttributedString(QStringLiteral("Before")), bodytest::placeholder({ bodytest::photoURL() }),
            AttributedString(QStringLiteral("After")) });
    }
};

TEST_F(QMEditorRichTextExporterPhotoTest, a_photo_becomes_a_text_attachment_only_when_asked_and_found_with_data)
{
    // The rows copy photoData while it still holds the JPEG made by the fixture. The loop then
    // overwrites the field from the row, so the table has to be built before it. An attachment
    // needs all three conditions: it is asked for, there is a context, and there are bytes from
    // the file or the thumbnail.
    const struct {
        const char* name;
        bool useAttachments;
        bool withContext;
        QByteArray data;
        QByteArray thumbnail;
        QString uti;
        bool attached;
        QByteArray contents;
        QString fileType;
    } cases[] = {
        { "attached", true, true, photoData, {}, QStringLiteral("public.jpeg"), true, photoData,
            QStringLiteral("public.jpeg") },
        { "thumbnail_when_no_file", true, true, {}, QByteArray("THUMB"), {}, true, QByteArray("THUMB"),
            QStringLiteral("public.data") },
        { "not_asked", false, true, photoData, {}, {}, false, {}, {} },
        { "no_context", true, false, photoData, {}, {}, false, {}, {} },
        { "no_bytes", true, true, {}, {}, {}, false, {}, {} },
    };
    for (const auto& c : cases) {
        photoData = c.data;
        thumbnailData = c.thumbnail;
        utiType = c.uti;
        QMEditorRichTextExporter e = exporter(photoText());
        e.setDefaultMapperUsesTextAttachmentForMoments(c.useAttachments);
        e.setMomentContext(c.withContext ? &store.mainContext() : nullptr);
        const MutableAttributedString exported = e.exportText();
        if (!c.attached) {
            // A photo that can't be attached leaves no trace, not even the line feeds that would
            // set it apart.
            EXPECT_EQ(exported.string(), QStringLiteral("BeforeAfter")) << c.name;
            continue;
        }
        // The attachment character gets a line of its own. "Before" fills 0 to 5 and the added
        // line feed is at 6, so the attachment is read at 7.
        ASSERT_EQ(exported.string(), QStringLiteral("Before\n\uFFFC\nAfter")) << c.name;
        const QVariant value = exported.attribute(platform::AttributeName::attachment, 7);
        ASSERT_TRUE(value.canConvert<platform::TextAttachment>()) << c.name;
        EXPECT_EQ(value.value<platform::TextAttachment>().contents, c.contents) << c.name;
        // The thumbnail row has an empty type, and the exporter then reports the generic
        // public.data.
        EXPECT_EQ(value.value<platform::TextAttachment>().fileType, c.fileType) << c.name;
    }
}

TEST_F(QMEditorRichTextExporterPhotoTest, pasteboard_types_of_text_without_attachments)
{
    auto text = storage({ AttributedString(QStringLiteral("Caf\u00E9 "), { { QMTextAttributes::bold(), true } }),
        AttributedString(QStringLiteral("menu")) });
    QMEditorRichTextExporter e = exporter(text);
    e.setMomentContext(&store.mainContext());
    e.setDefaultMapperUsesTextAttachmentForMoments(true);
    const QVariantMap types = e.exportPasteboardTypes();
    // The whole key set is compared, so an unexpected extra type fails too. Attachments are
    // enabled, yet without a photo in the text there must be no JPEG entry.
    EXPECT_EQ(QSet<QString>(types.keyBegin(), types.keyEnd()),
        (QSet<QString> {
            QMArchivedAttributedStringPasteboardType, QMPasteboardTypeRTF, QMPasteboardTypeUTF8PlainText }));
    EXPECT_EQ(types.value(QMPasteboardTypeUTF8PlainText).typeId(), QMetaType::QString);
    EXPECT_EQ(types.value(QMPasteboardTypeUTF8PlainText).toString(), QStringLiteral("Caf\u00E9 menu"));
    const QByteArray rtf = types.value(QMPasteboardTypeRTF).toByteArray();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.constData();
    // RTF writes the accented letter as its decimal code, 0xE9 being 233, with a question mark for
    // readers that don't know Unicode escapes. The space after it belongs to the text; the one
    // after \b0 only ends the control word.
    EXPECT_TRUE(rtf.contains("\\b Caf\\u233? \\b0 menu")) << rtf.constData();
}

TEST_F(QMEditorRichTextExporterPhotoTest, pasteboard_types_carry_the_photo_as_jpeg_and_rtf_without_it)
{
    // utiType stays public.jpeg for both rows, even for the PNG bytes. The exporter therefore
    // can't pass the file through on the strength of its stated type; the checks below look at the
    // bytes it delivers.
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        { "jpeg_file", imageBytes("JPEG", QColor(220, 20, 20)) },
        { "png_file_is_converted", imageBytes("PNG", QColor(220, 20, 20)) },
    };
    for (const auto& c : cases) {
        photoData = c.data;
        QMEditorRichTextExporter e = exporter(photoText());
        e.setMomentContext(&store.mainContext());
        e.setDefaultMapperUsesTextAttachmentForMoments(true);
        const QVariantMap types = e.exportPasteboardTypes();
        ASSERT_TRUE(types.contains(QMPasteboardTypeJPEG)) << c.name;
        QByteArray jpeg = types.value(QMPasteboardTypeJPEG).toByteArray();
        EXPECT_TRUE(jpeg.startsWith("\xFF\xD8\xFF")) << c.name;
        QBuffer buffer(&jpeg);
        QImageReader reader(&buffer, QByteArrayLiteral("jpeg"));
        reader.setAutoDetectImageFormat(false); // only a JPEG decoder may read it
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << c.name << " " << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(8, 6)) << c.name;
        // JPEG is lossy, so the red of 220, 20, 20 is checked with wide margins, at a pixel near
        // the middle of the 8 by 6 image.
        const QColor pixel = image.pixelColor(4, 3);
        EXPECT_GT(pixel.red(), 180) << c.name;
        EXPECT_LT(pixel.green(), 70) << c.name;

        // Plain text is a fresh export of its own, attachment character included.
        EXPECT_EQ(types.value(QMPasteboardTypeUTF8PlainText).toString(), QStringLiteral("Before\n\uFFFC\nAfter"))
            << c.name;
        ASSERT_TRUE(types.contains(QMPasteboardTypeRTF)) << c.name;
        const QByteArray rtf = types.value(QMPasteboardTypeRTF).toByteArray();
        EXPECT_TRUE(rtf.contains("Before\\par\n\\pard ")) << rtf.constData();
        // There are two paragraph ends, one after "Before" and one after the photo's line. That
        // line stays in the RTF although the picture doesn't, and "After" closes the document
        // without a paragraph end.
        EXPECT_EQ(rtf.count("\\par\n"), 2) << rtf.constData();
        EXPECT_TRUE(rtf.contains("After\n}")) << rtf.constData();
    }

    // A photo outside the range gives no JPEG.
    QMEditorRichTextExporter e = exporter(photoText());
    e.setMomentContext(&store.mainContext());
    e.setDefaultMapperUsesTextAttachmentForMoments(true);
    // The range covers just "Before"; the photo's placeholder starts at 6.
    e.setExportRange(TextRange(0, 6));
    EXPECT_FALSE(e.exportPasteboardTypes().contains(QMPasteboardTypeJPEG));
}

TEST(QMEditorRichTextExporter, pasteboard_archive_round_trips_the_editor_text_of_the_range)
{
    const auto item = exportListStyle(QMTextLineListStyleNumbered, 4);
    auto text = storage({ AttributedString(QStringLiteral("Intro\n")),
        styledLine(QStringLiteral("Point\n"), item, { { QMTextAttributes::italic(), true } }),
        bodytest::placeholder({ QMEmbeddedURL::embeddedURLForHorizonalRuleLine() }) });
    QMEditorRichTextExporter exporter(text);
    // Skips "Intro\n", which is 6 long. Starting past 0 shows that the archive holds the range and
    // not the whole storage.
    exporter.setExportRange(TextRange(6, text->length() - 6));
    const QVariantMap types = exporter.exportPasteboardTypes();
    const QByteArray archive = types.value(QMArchivedAttributedStringPasteboardType).toByteArray();
    ASSERT_FALSE(archive.isEmpty());

    const QMResult<AttributedString> decoded = QMTextStorage::attributedStringFromPasteboardArchive(archive);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    // The archive keeps editor attributes, unlike the exported text, so the expected value is the
    // same range of the source reduced to those attributes.
    const MutableAttributedString expected
        = textWithOnlyQuillmarkAttributes(text->attributedSubstring(TextRange(6, text->length() - 6)));
    ASSERT_EQ(decoded->string(), expected.string());
    ASSERT_EQ(decoded->runs().size(), expected.runs().size());
    // A decoded embedded content takes a new identifier; everything else
    // comes back equal.
    const QString contentKey = QMTextAttributes::embeddedContent();
    for (size_t i = 0; i < expected.runs().size(); ++i) {
        // Copies, because take() removes the embedded content from them. What is left can then be
        // compared for strict equality, while the content is compared by its moments.
        TextAttributes got = decoded->runs()[i].attributes;
        TextAttributes want = expected.runs()[i].attributes;
        EXPECT_EQ(decoded->runs()[i].range, expected.runs()[i].range) << i;
        const auto gotContent = platform::attributeObject<QMTextEmbeddedContent>(got.take(contentKey));
        const auto wantContent = platform::attributeObject<QMTextEmbeddedContent>(want.take(contentKey));
        EXPECT_EQ(bool(gotContent), bool(wantContent)) << i;
        if (gotContent && wantContent) {
            EXPECT_TRUE(gotContent->momentsAreEqual(wantContent.get())) << i;
        }
        EXPECT_TRUE(platform::textAttributesEqual(got, want)) << i;
    }
    const auto style = platform::attributeObject<QMTextLineStyle>(decoded->attribute(QMTextAttributes::lineStyle(), 0));
    ASSERT_TRUE(style);
    // "Point" is alone in the range but still has number 4: the archive does not renumber a list
    // that is cut out.
    EXPECT_EQ(style->listNumber(), 4);
    EXPECT_TRUE(decoded->attribute(QMTextAttributes::italic(), 0).toBool());
}

// An attribute object of a class no reader allows.
class ForeignObject : public platform::TextAttributeObject {
public:
    bool isEqual(const platform::TextAttributeObject& other) const override
    {
        return dynamic_cast<const ForeignObject*>(&other) != nullptr;
    }
    // All objects of this class are equal to each other, so they must share one hash value.
    size_t hash() const override { return 1; }
    QString className() const override { return QStringLiteral("ForeignObject"); }
    // There is no state to write, and the factory registered below reads none.
    void encode(platform::KeyedArchiver&) const override { }
};

TEST(QMEditorRichTextExporter, pasteboard_archive_reader_refuses_foreign_classes_and_oversized_data)
{
    // With the class registered, decoding is possible in principle. The refusal below then comes
    // from the pasteboard reader's list of allowed classes and not from an unknown name.
    platform::KeyedArchive::registerClass(
        QStringLiteral("ForeignObject"), [](platform::KeyedUnarchiver&) { return std::make_shared<ForeignObject>(); });
    const AttributedString foreign(QStringLiteral("x"),
        { { QStringLiteral("custom"), platform::attributeValue(std::make_shared<ForeignObject>()) } });
    const QMResult<QByteArray> foreignArchive = platform::archivedData(foreign);
    ASSERT_TRUE(foreignArchive.ok());
    // The archive itself is sound: a reader allowing the class reads it.
    EXPECT_TRUE(platform::unarchivedAttributedString(*foreignArchive, { QStringLiteral("ForeignObject") }).ok());

    const QMResult<QByteArray> plain = platform::archivedData(AttributedString(QStringLiteral("fine")));
    ASSERT_TRUE(plain.ok());
    QByteArray oversized = *plain;
    // The padding alone is as long as the limit, so together with the archive in front of it the
    // input is over the limit by the archive's size.
    oversized.append(QByteArray(QMTextStorage::pasteboardArchiveLimits().maxInputSize, ' '));

    const struct {
        const char* name;
        QByteArray data;
        bool ok;
    } cases[] = {
        { "plain", *plain, true },
        { "foreign_class", *foreignArchive, false },
        { "oversized", oversized, false },
        { "garbage", QByteArray("not an archive"), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMTextStorage::attributedStringFromPasteboardArchive(c.data).ok(), c.ok) << c.name;
}

} // namespace

TEST(QMEditorRichTextExporterStoredContents, without_a_reader_of_its_own_a_moment_exports_its_stored_file)
{
    // The import further down needs somewhere to put the photo's file, so this test opens its
    // store in a scratch directory of its own.
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("exporter-stored"));
    QMTestStore store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")));
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
    photo->setIdentifier(bodytest::photoID);
    photo->setType(QStringLiteral("jpeg"));
    QMTestStore::save(store.mainContext());
    const std::shared_ptr<QMRichTextStorage> text = storage({ AttributedString(QStringLiteral("Before")),
        bodytest::placeholder({ bodytest::photoURL() }), AttributedString(QStringLiteral("After")) });

    // Builds a new exporter for each call, so the result after the import can't depend on anything
    // an earlier exporter held. No contents reader is set, which leaves the exporter to its
    // default one.
    const auto exportedWithDefaults = [&] {
        QMEditorRichTextExporter exporter(text);
        exporter.setDefaultMapperUsesTextAttachmentForMoments(true);
        exporter.setMomentContext(&store.mainContext());
        return exporter.exportText();
    };
    // Nothing stored yet: nothing to export.
    EXPECT_EQ(QMEditorRichTextExporter::storedAttachmentContents(*photo), std::nullopt);
    // The photo is found in the context but has no bytes, so it drops out of the text just as in
    // the no_bytes case above.
    EXPECT_EQ(exportedWithDefaults().string(), QStringLiteral("BeforeAfter"));

    const QByteArray bytes = imageBytes("JPEG", QColor(20, 120, 220));
    ASSERT_TRUE(photo->importDataBytes(bytes).ok());
    const MutableAttributedString exported = exportedWithDefaults();
    ASSERT_EQ(exported.string(), QStringLiteral("Before\n\uFFFC\nAfter"));
    const auto attachment
        = exported.attribute(platform::AttributeName::attachment, 7).value<platform::TextAttachment>();
    // The stored file has to come back byte for byte, without being encoded again.
    EXPECT_EQ(attachment.contents, bytes);
    // Follows the photo's own type and allows for an empty one, where the exporter falls back to
    // public.data.
    EXPECT_EQ(attachment.fileType, photo->utiType().isEmpty() ? QStringLiteral("public.data") : photo->utiType());
}
