// Exporting the editor's text as standard attributed text, plain text and pasteboard data, with
// attachment contents and the export range.
#include "core/entities/Attachments/QMEditorRichTextExporter.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Records/QMAttachmentLookup.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Body/QMRTFWriter.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextLineStyleListSymbol.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/text/AttributedStringArchiving.h"
#include "platform/text/TextValues.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMutex>
#include <QUrl>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

namespace {

const AttributedString& sharedEmptyText()
{
    static const AttributedString text;
    return text;
}

const AttributedString& sharedLineFeedText()
{
    static const AttributedString text(QStringLiteral("\n"));
    return text;
}

QFont systemFontOfSize12()
{
    QFont font;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(12);
    return font;
}

QMutex& defaultReaderLock()
{
    static QMutex lock;
    return lock;
}

QMAttachmentContentsReader& defaultReaderStorage()
{
    static QMAttachmentContentsReader reader;
    return reader;
}

// Walks the longest runs of `name` over the whole of `text` in text order
// while `visit` may replace the run it is given; `visit` answers the change
// in length it made.
void forEachRunReplacing(MutableAttributedString& text, const QString& name,
    const std::function<qsizetype(const QVariant& value, TextRange run)>& visit)
{
    qsizetype position = 0;
    while (position < text.length()) {
        TextRange run;
        const QVariant value = text.attribute(name, position, &run, TextRange(position, text.length() - position));
        if (run.isNotFound() || run.length < 1)
            break;
        const qsizetype delta = visit(value, run);
        position = run.end() + delta;
    }
}

std::optional<platform::TextList> textListForLineStyle(const QMTextLineStyle& style)
{
    switch (style.listStyle()) {
    case QMTextLineListStyleBullet:
        return platform::TextList(QStringLiteral("{disc}"), int(style.listNumber()));
    case QMTextLineListStyleNumbered:
        return platform::TextList(QStringLiteral("{decimal}"), int(style.listNumber()));
    case QMTextLineListStyleChecked:
        return platform::TextList(
            style.isChecked() ? QStringLiteral("{check}") : QStringLiteral("{box}"), int(style.listNumber()));
    case QMTextLineListStyleNone:
        break;
    }
    return std::nullopt;
}

// JPEG bytes of an image file: JPEG files as they are, other decodable
// images re-encoded; empty for bytes that are no image.
QByteArray jpegDataFromImageData(const QByteArray& data)
{
    if (data.startsWith(QByteArrayLiteral("\xFF\xD8\xFF")))
        return data;
    QImage image;
    if (!image.loadFromData(data))
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArrayLiteral("jpeg"));
    writer.setQuality(90);
    if (!writer.write(image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image))
        return {};
    return jpeg;
}

} // namespace

QMEditorRichTextExporter::QMEditorRichTextExporter(std::shared_ptr<QMRichTextStorage> richText)
    : m_stylist(std::make_unique<QMTextStylist>())
    , m_richText(std::move(richText))
    , m_attachmentContentsReader(defaultAttachmentContentsReader())
{
    if (!m_richText)
        m_richText = std::make_shared<QMRichTextStorage>();
    m_stylist->setUseVariableFontSizeForHeaders(false);
    m_stylist->setRichTextMode(true);
    m_stylist->setBaseFont(systemFontOfSize12());
    m_stylist->setBaseParagraphStyle(platform::ParagraphStyle());
    m_stylist->setDisableSpecialParagraphBasedStyling(true);
    m_stylist->setUseStrikethoughForCheckedListLines(false);
}

QMEditorRichTextExporter::QMEditorRichTextExporter(QMEditorRichTextExporter&&) noexcept = default;
QMEditorRichTextExporter& QMEditorRichTextExporter::operator=(QMEditorRichTextExporter&&) noexcept = default;
QMEditorRichTextExporter::~QMEditorRichTextExporter() = default;

void QMEditorRichTextExporter::setRichText(std::shared_ptr<QMRichTextStorage> richText)
{
    m_richText = richText ? std::move(richText) : std::make_shared<QMRichTextStorage>();
}

QMAttachmentContentsReader QMEditorRichTextExporter::defaultAttachmentContentsReader()
{
    QMutexLocker locker(&defaultReaderLock());
    if (const QMAttachmentContentsReader& installed = defaultReaderStorage())
        return installed;
    return &QMEditorRichTextExporter::storedAttachmentContents;
}

std::optional<QMStoredAttachmentContents> QMEditorRichTextExporter::storedAttachmentContents(QMAttachment& attachment)
{
    QMStoredAttachmentContents contents;
    contents.data = attachment.data().value_or(QByteArray());
    if (QMPhotoThumbnail* thumbnail = attachment.thumbnail())
        contents.thumbnailData = thumbnail->thumbnailData();
    if (contents.data.isEmpty() && contents.thumbnailData.isEmpty())
        return std::nullopt;
    contents.utiType = attachment.utiType();
    return contents;
}

void QMEditorRichTextExporter::setDefaultAttachmentContentsReader(QMAttachmentContentsReader reader)
{
    QMutexLocker locker(&defaultReaderLock());
    defaultReaderStorage() = std::move(reader);
}

TextRange QMEditorRichTextExporter::effectiveExportRange() const
{
    const qsizetype length = m_richText->length();
    if (m_exportRange.isNotFound() || m_exportRange.length < 1 || m_exportRange.location < 0)
        return TextRange(0, length);
    const qsizetype start = std::min(length, m_exportRange.location);
    if (m_exportRange.length > length - start)
        return TextRange(start, length - start);
    return TextRange(start, m_exportRange.length);
}

MutableAttributedString QMEditorRichTextExporter::exportText(ExportOptions options) const
{
    const TextRange range = effectiveExportRange();
    if (range.length < 1)
        return MutableAttributedString();

    MutableAttributedString result(m_richText->attributedSubstring(range));
    result.beginEditing();
    m_stylist->style(result);

    // A range that starts or ends inside a list item gets no marker for it.
    bool firstItemIsPartial = false;
    {
        TextRange run;
        const QVariant value = m_richText->attribute(
            QMTextAttributes::lineStyle(), range.location, &run, TextRange(0, m_richText->length()));
        const auto style = platform::attributeObject<QMTextLineStyle>(value);
        if (style && style->isListItem() && !run.isNotFound()) {
            qsizetype end = run.end();
            if (run.length > 0 && m_richText->string().at(end - 1) == u'\n')
                --end;
            firstItemIsPartial = run.location < range.location || range.end() < end;
        }
    }

    const QFont baseFont = m_stylist->baseFont().value_or(systemFontOfSize12());
    forEachRunReplacing(result, QMTextAttributes::lineStyle(), [&](const QVariant& value, TextRange run) -> qsizetype {
        const auto style = platform::attributeObject<QMTextLineStyle>(value);
        if (!style)
            return 0;
        const std::optional<AttributedString> marker
            = listItemSymbolWithRightAlignNumbers(*style, false, platform::WritingDirection::Natural, baseFont);
        if (!marker)
            return 0;
        if (firstItemIsPartial) {
            firstItemIsPartial = false;
            return 0;
        }
        if (options & listMarkersAsText) {
            MutableAttributedString copy(*marker);
            copy.append(QStringLiteral(" "));
            copy.addAttribute(QMTextAttributes::lineStyle(), value, TextRange(0, copy.length()));
            result.insert(copy, run.location);
            return copy.length();
        }
        const QVariant paragraphValue = result.attribute(platform::AttributeName::paragraphStyle, run.location);
        platform::ParagraphStyle paragraph = paragraphValue.canConvert<platform::ParagraphStyle>()
            ? paragraphValue.value<platform::ParagraphStyle>()
            : platform::ParagraphStyle();
        if (const std::optional<platform::TextList> list = textListForLineStyle(*style)) {
            paragraph.textLists = { *list };
            result.addAttribute(platform::AttributeName::paragraphStyle, QVariant::fromValue(paragraph), run);
        }
        return 0;
    });

    forEachRunReplacing(result, QMTextAttributes::linkURL(), [&](const QVariant& value, TextRange run) -> qsizetype {
        if (value.typeId() != QMetaType::QUrl || !value.toUrl().isValid())
            return 0;
        const QString urlString = momentURLString(value.toUrl());
        MutableAttributedString copy(result.attributedSubstring(run));
        if (options & linksAsMarkdown) {
            copy.replaceCharacters(TextRange(0, 0), QStringLiteral("["));
            copy.append(QStringLiteral("](") + urlString + QStringLiteral(")"));
        } else {
            copy.addAttribute(platform::AttributeName::link, urlString, TextRange(0, copy.length()));
        }
        result.replaceCharacters(run, copy);
        return copy.length() - run.length;
    });

    const QMEditorContentAnalyzer analyzer(result);
    forEachRunReplacing(result, QMTextAttributes::atomicUnit(), [&](const QVariant& value, TextRange run) -> qsizetype {
        if (!value.isValid())
            return 0;
        const QMEditorContentAnalyzer::EmbeddedContentRef content = analyzer.firstEmbeddedContentInRange(run);
        if (!content)
            return 0;
        const std::optional<AttributedString> mapped = attributedString(*content);
        if (!mapped)
            return 0;
        const QMEmbeddedURLRef first = content->embeddedURL();
        AttributedString replacement = *mapped;
        if (first && first->urlType() == QMEmbeddedURLTypePreview) {
            // The link is already in the text when it was autolinked there.
            const QString urlString = momentURLString(first->url());
            bool linkInText = false;
            result.enumerateAttribute(QMTextAttributes::autoLinkURL(), TextRange(0, result.length()),
                platform::EnumerationOptions::Forward, [&](const QVariant&, TextRange linkRun, bool& stop) {
                    if (result.string().mid(linkRun.location, linkRun.length) == urlString) {
                        linkInText = true;
                        stop = true;
                    }
                });
            if (linkInText)
                replacement = sharedEmptyText();
        }
        result.replaceCharacters(run, replacement);
        return replacement.length() - run.length;
    });

    forEachRunReplacing(
        result, QMTextAttributes::embeddedContent(), [&](const QVariant& value, TextRange run) -> qsizetype {
            const auto content = platform::attributeObject<QMTextEmbeddedContent>(value);
            if (!content)
                return 0;
            const std::optional<AttributedString> mapped = attributedString(*content);
            if (!mapped)
                return 0;
            result.replaceCharacters(run, *mapped);
            return mapped->length() - run.length;
        });

    const TextRange all(0, result.length());
    QMTextAttributes::removeAllQMTextAttributesFromString(result, all, false);
    result.removeAttribute(platform::AttributeName::foregroundColor, all);
    result.removeAttribute(platform::AttributeName::kern, all);
    result.removeAttribute(QMTextStylistExpansionAttribute, all);
    if (options & linksAsMarkdown)
        result.removeAttribute(platform::AttributeName::link, all);
    result.endEditing();
    return result;
}

QString QMEditorRichTextExporter::exportPlainText() const
{
    return exportText(plainTextOptions).string();
}

std::optional<AttributedString> QMEditorRichTextExporter::attributedString(const QMTextEmbeddedContent& content) const
{
    const QList<QMEmbeddedURLRef>& urls = content.embeddedURLs();
    if (urls.isEmpty())
        return std::nullopt;
    MutableAttributedString joined;
    bool first = true;
    for (const QMEmbeddedURLRef& url : urls) {
        if (!url)
            continue;
        QMAttachment* attachment = nullptr;
        if (m_momentContext && url->urlTypeIsMoment())
            attachment = dynamic_cast<QMAttachment*>(existingObjectWithMomentURL(*m_momentContext, url->url()));
        std::optional<AttributedString> text;
        if (m_embeddedContentMapper)
            text = m_embeddedContentMapper(url, attachment);
        if (!text)
            text = defaultAttributedString(url, attachment);
        if (!first)
            joined.append(sharedLineFeedText());
        joined.append(*text);
        first = false;
    }
    return AttributedString(joined);
}

AttributedString QMEditorRichTextExporter::defaultAttributedString(
    const QMEmbeddedURLRef& url, QMAttachment* attachment) const
{
    if (!url)
        return sharedEmptyText();
    if (url->urlTypeIsMoment()) {
        if (m_defaultMapperUsesTextAttachmentForMoments) {
            if (std::optional<AttributedString> text = textAttachmentString(attachment))
                return *text;
        }
        return sharedEmptyText();
    }
    if (url->urlType() == QMEmbeddedURLTypeHorizontalRuleLine)
        return AttributedString(QStringLiteral("---"));
    if (url->urlType() == QMEmbeddedURLTypeRenderableCodeBlock)
        return AttributedString(url->embeddableMarkdownString());
    return AttributedString(momentURLString(url->url()));
}

std::optional<AttributedString> QMEditorRichTextExporter::textAttachmentString(QMAttachment* attachment) const
{
    if (!attachment || !m_attachmentContentsReader)
        return std::nullopt;
    const std::optional<QMStoredAttachmentContents> contents = m_attachmentContentsReader(*attachment);
    if (!contents)
        return std::nullopt;
    const QByteArray& data = contents->data.isEmpty() ? contents->thumbnailData : contents->data;
    if (data.isEmpty())
        return std::nullopt;
    platform::TextAttachment textAttachment;
    textAttachment.contents = data;
    textAttachment.fileType = contents->utiType.isEmpty() ? QMUTTypeData : contents->utiType;
    MutableAttributedString text(QStringLiteral("\n"));
    text.append(AttributedString(QString(platform::AttachmentCharacter),
        { { platform::AttributeName::attachment, QVariant::fromValue(textAttachment) } }));
    text.append(sharedLineFeedText());
    return AttributedString(text);
}

QByteArray QMEditorRichTextExporter::lastPhotoJPEGData(TextRange range) const
{
    QByteArray jpeg;
    if (!m_momentContext || !m_attachmentContentsReader)
        return jpeg;
    m_richText->enumerateAttribute(QMTextAttributes::embeddedContent(), range, platform::EnumerationOptions::Forward,
        [&](const QVariant& value, TextRange, bool&) {
            const auto content = platform::attributeObject<QMTextEmbeddedContent>(value);
            const QMEmbeddedURLRef url = content ? content->embeddedURL() : nullptr;
            if (!url)
                return;
            auto* photo = dynamic_cast<QMPhoto*>(
                QMAttachment::existingAttachmentWithIdentifier(url->identifier(), *m_momentContext));
            if (!photo)
                return;
            const std::optional<QMStoredAttachmentContents> contents = m_attachmentContentsReader(*photo);
            if (!contents || contents->data.isEmpty())
                return;
            const QByteArray converted = jpegDataFromImageData(contents->data);
            if (!converted.isEmpty())
                jpeg = converted;
        });
    return jpeg;
}

QVariantMap QMEditorRichTextExporter::exportPasteboardTypes() const
{
    QVariantMap types;
    const TextRange range = effectiveExportRange();
    if (const QMResult<QByteArray> archive = m_richText->archivedAttributedStringInRange(range))
        types.insert(QMArchivedAttributedStringPasteboardType, *archive);

    MutableAttributedString exported = exportText();
    if (exported.containsAttribute(platform::AttributeName::attachment)) {
        // Files travel on their own: the photo as JPEG, none inside RTF.
        const QByteArray jpeg = lastPhotoJPEGData(range);
        if (!jpeg.isEmpty())
            types.insert(QMPasteboardTypeJPEG, jpeg);
        for (qsizetype at = exported.string().lastIndexOf(platform::AttachmentCharacter); at >= 0;
             at = at > 0 ? exported.string().lastIndexOf(platform::AttachmentCharacter, at - 1) : -1)
            exported.deleteCharacters(TextRange(at, 1));
    }

    if (const QMResult<QByteArray> rtf = QMRTFWriter::rtfData(exported))
        types.insert(QMPasteboardTypeRTF, *rtf);
    else
        types.remove(QMPasteboardTypeRTF);

    types.insert(QMPasteboardTypeUTF8PlainText, exportPlainText());
    return types;
}
