// Exporting the editor's text as standard attributed text, plain text and pasteboard data, with
// attachment contents and the export range.
#include "core/entities/Attachments/QMEditorRichTextExporter.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Records/QMAttachmentLookup.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextLineStyleListSymbol.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/text/AttributedStringArchiving.h"
#include "platform/text/TextValues.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMutex>
#include <QUrl>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

namespace {

// Turns a range of the editor's text into standard attributed or plain text. exportText copies the
// range, has the stylist style it, and then edits the copy in steps: list markers, links, atomic
// units, embedded contents. The editor's own attributes go last, because the earlier steps find
// their runs by them. Steps that change the length share one walker that corrects its position
// after each replacement. Embedded contents become text through an optional mapper, else through
// the default mapping, which can fetch attachment bytes from a replaceable reader.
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
    // The font database needs a QGuiApplication. Without one, as in a command line process, the
    // default QFont is used at the same size.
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

// Holds the installed reader, empty until one is set. Both functions that touch it take
// defaultReaderLock() first.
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
        // The search is limited to the text from `position` on, so a run cannot reach back into
        // text already handled. Stretches without the attribute may arrive with an invalid value,
        // which is why the visitors test the value and answer 0 for it.
        const QVariant value = text.attribute(name, position, &run, TextRange(position, text.length() - position));
        // An empty run would leave `position` where it is and the loop would not end.
        if (run.isNotFound() || run.length < 1)
            break;
        const qsizetype delta = visit(value, run);
        // run.end() refers to the text before the visit. A run at 4 of length 6 replaced by 9
        // characters answers 3, so the walk goes on at 10 + 3 = 13, just behind the replacement,
        // which is not visited itself.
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

// Puts the marker's text and a space before the list item at `run`, carrying
// the item's line style; answers the characters added.
qsizetype insertListMarkerText(
    MutableAttributedString& result, const AttributedString& marker, const QVariant& lineStyle, TextRange run)
{
    MutableAttributedString copy(marker);
    copy.append(QStringLiteral(" "));
    // The marker takes on the item's line style so that it belongs to the same list line as the
    // text it precedes.
    copy.addAttribute(QMTextAttributes::lineStyle(), lineStyle, TextRange(0, copy.length()));
    result.insert(copy, run.location);
    // A two-character marker answers 3 with its space. The walk then resumes behind the shifted
    // item instead of meeting the item a second time.
    return copy.length();
}

// Gives the list item at `run` the standard paragraph list of its style.
void setParagraphTextList(MutableAttributedString& result, const QMTextLineStyle& style, TextRange run)
{
    // The style found at the item's first character is extended with the list and then set on the
    // whole run. Its `textLists` is replaced, so the item ends up with exactly one list.
    const QVariant paragraphValue = result.attribute(platform::AttributeName::paragraphStyle, run.location);
    platform::ParagraphStyle paragraph = paragraphValue.canConvert<platform::ParagraphStyle>()
        ? paragraphValue.value<platform::ParagraphStyle>()
        : platform::ParagraphStyle();
    if (const std::optional<platform::TextList> list = textListForLineStyle(style)) {
        paragraph.textLists = { *list };
        result.addAttribute(platform::AttributeName::paragraphStyle, QVariant::fromValue(paragraph), run);
    }
}

// Editor links become standard links, or markdown links when asked.
void exportLinks(MutableAttributedString& result, QMEditorRichTextExporter::ExportOptions options)
{
    forEachRunReplacing(result, QMTextAttributes::linkURL(), [&](const QVariant& value, TextRange run) -> qsizetype {
        // Values that are not a valid QUrl, including the gaps between links, are left as they
        // are.
        if (value.typeId() != QMetaType::QUrl || !value.toUrl().isValid())
            return 0;
        const QString urlString = momentURLString(value.toUrl());
        MutableAttributedString copy(result.attributedSubstring(run));
        if (options & QMEditorRichTextExporter::linksAsMarkdown) {
            // The brackets go around a copy of the run, so the link text keeps its attributes. A
            // 4-character text with a 20-character URL becomes 28 characters, and the visitor
            // answers 24.
            copy.replaceCharacters(TextRange(0, 0), QStringLiteral("["));
            copy.append(QStringLiteral("](") + urlString + QStringLiteral(")"));
        } else {
            copy.addAttribute(platform::AttributeName::link, urlString, TextRange(0, copy.length()));
        }
        result.replaceCharacters(run, copy);
        return copy.length() - run.length;
    });
}

// Whether some autolinked run of `text` spells `url`.
bool autoLinkInText(const MutableAttributedString& text, const QUrl& url)
{
    const QString urlString = momentURLString(url);
    bool linkInText = false;
    text.enumerateAttribute(QMTextAttributes::autoLinkURL(), TextRange(0, text.length()),
        platform::EnumerationOptions::Forward, [&](const QVariant&, TextRange linkRun, bool& stop) {
            // Compares the characters of the run, not the attribute's value: a link typed in a
            // shorter form than the full URL string does not count as spelled out.
            if (text.string().mid(linkRun.location, linkRun.length) == urlString) {
                linkInText = true;
                stop = true;
            }
        });
    return linkInText;
}

// The editor's own attributes and those the stylist set only for the
// editor's eyes leave the exported text.
void removeEditorAttributes(MutableAttributedString& result, QMEditorRichTextExporter::ExportOptions options)
{
    const TextRange all(0, result.length());
    QMTextAttributes::removeAllQMTextAttributesFromString(result, all, false);
    result.removeAttribute(platform::AttributeName::foregroundColor, all);
    result.removeAttribute(platform::AttributeName::kern, all);
    result.removeAttribute(QMTextStylistExpansionAttribute, all);
    // In markdown the target is already spelled in the text, so standard link attributes are
    // dropped as well.
    if (options & QMEditorRichTextExporter::linksAsMarkdown)
        result.removeAttribute(platform::AttributeName::link, all);
}

} // namespace

// The default contents reader is copied here, so a later setDefaultAttachmentContentsReader does
// not by itself change an exporter that already exists.
QMEditorRichTextExporter::QMEditorRichTextExporter(std::shared_ptr<QMRichTextStorage> richText)
    : m_stylist(std::make_unique<QMTextStylist>())
    , m_richText(std::move(richText))
    , m_attachmentContentsReader(defaultAttachmentContentsReader())
{
    // Null is replaced by an empty storage, here and in setRichText, because the export methods
    // use m_richText without testing it.
    if (!m_richText)
        m_richText = std::make_shared<QMRichTextStorage>();
    m_stylist->setUseVariableFontSizeForHeaders(false);
    m_stylist->setRichTextMode(true);
    // addListMarkers reads this font back from the stylist, so markers are built with the same
    // base font as the text.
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
    // The reader is returned by value, so the copy is made while the lock is held and the caller
    // can run it without the lock.
    if (const QMAttachmentContentsReader& installed = defaultReaderStorage())
        return installed;
    return &QMEditorRichTextExporter::storedAttachmentContents;
}

std::optional<QMStoredAttachmentContents> QMEditorRichTextExporter::storedAttachmentContents(QMAttachment& attachment)
{
    QMStoredAttachmentContents contents;
    // Data that cannot be had counts as empty. The thumbnail bytes can then still stand in, and
    // only when both are empty is there nothing to export.
    contents.data = attachment.data().value_or(QByteArray());
    if (QMPhotoThumbnail* thumbnail = attachment.thumbnail())
        contents.thumbnailData = thumbnail->thumbnailData();
    if (contents.data.isEmpty() && contents.thumbnailData.isEmpty())
        return std::nullopt;
    contents.utiType = attachment.utiType();
    return contents;
}

// Setting an empty function brings back storedAttachmentContents as the default.
void QMEditorRichTextExporter::setDefaultAttachmentContentsReader(QMAttachmentContentsReader reader)
{
    QMutexLocker locker(&defaultReaderLock());
    defaultReaderStorage() = std::move(reader);
}

TextRange QMEditorRichTextExporter::effectiveExportRange() const
{
    const qsizetype length = m_richText->length();
    // An unset, empty or negative range means the whole text, not an empty export.
    if (m_exportRange.isNotFound() || m_exportRange.length < 1 || m_exportRange.location < 0)
        return TextRange(0, length);
    const qsizetype start = std::min(length, m_exportRange.location);
    // Comparing with the remaining length avoids adding location and length, which could overflow.
    // With 10 characters, a range at 7 of length 8 becomes 7 with length 3; one starting at 20
    // becomes 10 with length 0, which exports as empty text.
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
    // cutsListItem looks at the stored text, because `result` holds only the exported range and a
    // cut item would look complete in it. The markers need the line style attributes, which
    // removeEditorAttributes takes away at the end.
    addListMarkers(result, options, cutsListItem(range));
    exportLinks(result, options);
    replaceAtomicUnits(result);
    replaceEmbeddedContents(result);
    removeEditorAttributes(result, options);
    result.endEditing();
    return result;
}

// Tells whether the list item at the start of the range is exported only in part, at either end.
// The caller has already ruled out an empty range, so range.location is a valid index.
bool QMEditorRichTextExporter::cutsListItem(TextRange range) const
{
    TextRange run;
    // The search limit is the whole text, so `run` also shows the part of the item that lies
    // outside the range.
    const QVariant value = m_richText->attribute(
        QMTextAttributes::lineStyle(), range.location, &run, TextRange(0, m_richText->length()));
    const auto style = platform::attributeObject<QMTextLineStyle>(value);
    if (!style || !style->isListItem() || run.isNotFound())
        return false;
    qsizetype end = run.end();
    // The closing line feed does not count as part of the item. For an item at 10 of length 6
    // ending in a line feed, `end` is 15: the range 10 to 15 holds it whole, while 10 to 14 or a
    // start at 12 cuts it.
    if (run.length > 0 && m_richText->string().at(end - 1) == u'\n')
        --end;
    return run.location < range.location || range.end() < end;
}

void QMEditorRichTextExporter::addListMarkers(
    MutableAttributedString& result, ExportOptions options, bool firstItemIsPartial) const
{
    const QFont baseFont = m_stylist->baseFont().value_or(systemFontOfSize12());
    forEachRunReplacing(result, QMTextAttributes::lineStyle(), [&](const QVariant& value, TextRange run) -> qsizetype {
        const auto style = platform::attributeObject<QMTextLineStyle>(value);
        if (!style)
            return 0;
        const std::optional<AttributedString> marker
            = listItemSymbolWithRightAlignNumbers(*style, false, platform::WritingDirection::Natural, baseFont);
        if (!marker)
            return 0;
        // The flag concerns the first list item alone. It is cleared once used, so the following
        // items get their markers. A partial item is exported as plain running text, with neither
        // marker text nor a paragraph list.
        if (firstItemIsPartial) {
            firstItemIsPartial = false;
            return 0;
        }
        if (options & listMarkersAsText)
            return insertListMarkerText(result, *marker, value, run);
        // A paragraph list only changes attributes, so the length stays the same and the answer is
        // 0.
        setParagraphTextList(result, *style, run);
        return 0;
    });
}

void QMEditorRichTextExporter::replaceAtomicUnits(MutableAttributedString& result) const
{
    const QMEditorContentAnalyzer analyzer(result);
    forEachRunReplacing(result, QMTextAttributes::atomicUnit(), [&](const QVariant& value, TextRange run) -> qsizetype {
        if (!value.isValid())
            return 0;
        const QMEditorContentAnalyzer::EmbeddedContentRef content = analyzer.firstEmbeddedContentInRange(run);
        if (!content)
            return 0;
        const std::optional<AttributedString> mapped = attributedString(*content);
        // Content without any embedded URL has no mapping, and the unit then stays in the text
        // unchanged.
        if (!mapped)
            return 0;
        const QMEmbeddedURLRef first = content->embeddedURL();
        // The link is already in the text when it was autolinked there.
        const AttributedString& replacement
            = first && first->urlType() == QMEmbeddedURLTypePreview && autoLinkInText(result, first->url())
            ? sharedEmptyText()
            : *mapped;
        result.replaceCharacters(run, replacement);
        // An empty replacement answers minus the run's length: for a run at 5 of length 1 the walk
        // goes on at 6 - 1 = 5, where the following text now begins.
        return replacement.length() - run.length;
    });
}

// Replaces embedded contents that replaceAtomicUnits left in place. Here the content comes
// straight from the attribute's value, and there is no check for a link already spelled in the
// text.
void QMEditorRichTextExporter::replaceEmbeddedContents(MutableAttributedString& result) const
{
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
}

QString QMEditorRichTextExporter::exportPlainText() const
{
    // Only the characters survive, so whatever a plain text reader should see must have been
    // written into the text by the steps of exportText.
    return exportText(plainTextOptions).string();
}

// Joins the texts of all embedded URLs, one per line. Nothing is answered only when the content
// has no URLs; when it holds nothing but null ones the answer is an empty text, which makes the
// callers remove the run.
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
        // The lookup needs a moment context. Without one, or when the URL leads to an object of
        // another kind, `attachment` stays null and the mappers have to cope with that.
        if (m_momentContext && url->urlTypeIsMoment())
            attachment = dynamic_cast<QMAttachment*>(existingObjectWithMomentURL(*m_momentContext, url->url()));
        std::optional<AttributedString> text;
        // The installed mapper is asked first for each URL; when it answers nothing, the default
        // mapping decides for that URL alone.
        if (m_embeddedContentMapper)
            text = m_embeddedContentMapper(url, attachment);
        if (!text)
            text = defaultAttributedString(url, attachment);
        // Line feeds stand between entries, so three URLs give two. An entry with empty text still
        // counts: an empty first one followed by a link gives a line feed and then the link.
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
    // A moment without usable contents becomes empty text, so its internal URL does not show up in
    // the default export.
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
    // The full data wins and the thumbnail is the fallback. The reference points into `contents`,
    // which must therefore stay alive until the bytes have been copied into the attachment.
    const QByteArray& data = contents->data.isEmpty() ? contents->thumbnailData : contents->data;
    // An installed reader may answer a value whose byte arrays are both empty, so this is tested
    // here too.
    if (data.isEmpty())
        return std::nullopt;
    platform::TextAttachment textAttachment;
    textAttachment.contents = data;
    textAttachment.fileType = contents->utiType.isEmpty() ? QMUTTypeData : contents->utiType;
    // The result is three characters, a line feed, the attachment character and a line feed, which
    // puts the attachment on a line of its own.
    MutableAttributedString text(QStringLiteral("\n"));
    text.append(AttributedString(QString(platform::AttachmentCharacter),
        { { platform::AttributeName::attachment, QVariant::fromValue(textAttachment) } }));
    text.append(sharedLineFeedText());
    return AttributedString(text);
}
