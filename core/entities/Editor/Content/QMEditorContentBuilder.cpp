// Converting between entry markdown and editor text: segments, placeholders for embedded content,
// sanitized text and separators between adjacent images.
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Editor/Markdown/QMAttributedStringMarkdownConverter.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/model/Model/QMUniversallyUniqueAttribute.h"
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/Embedded/QMEmbeddedContentTextAttachment.h"
#include "core/foundation/Text/QMLineBreaks.h"

#include "platform/text/TextValues.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <mutex>

namespace {

using platform::TextRange;

// Serves both to build placeholders and to find them again. It is three UTF-16 units long with
// U+FFFC at index 1, which the fixed ranges {1, 1} below rely on.
const QString& placeholderString()
{
    static const QString placeholder = QStringLiteral("\n\uFFFC\n");
    return placeholder;
}

bool isWhitespaceOrNewline(QChar c)
{
    return c.isSpace() || qm_isLineBreak(c);
}

QString trimmingNewlines(const QString& string)
{
    qsizetype start = 0;
    qsizetype end = string.size();
    while (start < end && qm_isLineBreak(string.at(start)))
        ++start;
    while (end > start && qm_isLineBreak(string.at(end - 1)))
        --end;
    return string.mid(start, end - start);
}

bool hasVisibleContent(const QString& string)
{
    for (const QChar c : string) {
        if (!isWhitespaceOrNewline(c))
            return true;
    }
    return false;
}

// The finder of image and video references both gap adjustments share; a
// search may change a finder, so searches take turns.
QMEmbeddedURLFinder& imageFinder(std::unique_lock<std::mutex>& lock)
{
    static std::mutex mutex;
    static QMEmbeddedURLFinder finder = [] {
        QMEmbeddedURLFinder made;
        made.addFindTypes({ QMEmbeddedURLTypeImage, QMEmbeddedURLTypeVideo });
        return made;
    }();
    // The lock is handed to the caller, who must keep it for as long as the returned finder is in
    // use. The mutex is not recursive, so a callback must not run either gap adjustment again on
    // the same thread.
    lock = std::unique_lock(mutex);
    return finder;
}

// Walks the image references backwards, calling `adjust` with the end of
// each reference and the start of the one after it, on a copy that the
// callback may edit at or after that end.
QString adjustGapsBetweenImages(
    const QString& markdown, const std::function<void(QString&, qsizetype, qsizetype)>& adjust)
{
    QString copy = markdown;
    std::unique_lock<std::mutex> lock;
    QMEmbeddedURLFinder& finder = imageFinder(lock);
    // Empty while the last reference, which is visited first, is handled, as no gap follows it.
    std::optional<qsizetype> nextStart;
    finder.enumerateEmbeddedURLs(
        markdown,
        [&](const QMEmbeddedURLRef&, TextRange range) {
            // `range` counts in the unedited markdown. It still fits `copy`, because earlier calls
            // changed only text at or after the end of a later reference.
            if (nextStart)
                adjust(copy, range.end(), *nextStart);
            nextStart = range.location;
        },
        true);
    return copy;
}

// Index of the first UTF-16 unit after the first `count` grapheme clusters.
qsizetype indexAfterGraphemes(const QString& string, qsizetype count, qsizetype* total)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    qsizetype seen = 0;
    qsizetype position = 0;
    qsizetype cut = string.size();
    while ((position = finder.toNextBoundary()) != -1) {
        ++seen;
        if (seen == count)
            cut = position;
    }
    if (total)
        *total = seen;
    return cut;
}

} // namespace

QMEditorContentBuilder::QMEditorContentBuilder()
    : m_fromAttributesConverter(std::make_shared<QMAttributedStringMarkdownConverter>())
{
}

QMEditorContentBuilder::~QMEditorContentBuilder() = default;

// ---- Class-level helpers ----

platform::AttributedString QMEditorContentBuilder::attributedTextForInsertingEmbeddedContent(
    const std::shared_ptr<const QMTextEmbeddedContent>& content, const platform::TextAttributes& attributes)
{
    platform::TextAttributes all = attributes;
    if (content && content->needProtection())
        all.insert(QMTextAttributes::protectedContent(), platform::attributeValue(QMTextProtectedContent::create()));
    all.insert(QMTextAttributes::atomicUnit(), platform::attributeValue(QMTextAtomicUnit::create()));
    platform::MutableAttributedString text(placeholderString(), all);
    text.addAttribute(platform::AttributeName::attachment, newEmbeddedContentAttachment(), TextRange(1, 1));
    // Null content still gives a whole placeholder with its attachment, but nothing under
    // embeddedContent and no protection.
    if (content)
        text.addAttribute(QMTextAttributes::embeddedContent(), platform::attributeValue(content), TextRange(1, 1));
    return text;
}

QVariant QMEditorContentBuilder::newEmbeddedContentAttachment()
{
    return platform::attributeValue(QMEmbeddedContentTextAttachment::create());
}

QString QMEditorContentBuilder::sanitizedTextForText(const QString& text, qsizetype maxLength)
{
    if (maxLength < 1)
        return QString();
    QString result = text;
    result.replace(placeholderString(), QStringLiteral("\n"));
    // Pairs go before single "\r": the other way round, each "\r\n" would end up as two line
    // breaks.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    if (result.size() <= maxLength)
        return result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, result);
    // A cut inside a cluster moves back to its start, so the result can be shorter than the limit.
    // With "abe" plus a combining accent (4 units) and a limit of 3, index 3 is no boundary, the
    // previous one is 2 and "ab" remains. A first cluster longer than the limit leaves nothing.
    finder.setPosition(maxLength);
    qsizetype cut = maxLength;
    if (!finder.isAtBoundary()) {
        const qsizetype previous = finder.toPreviousBoundary();
        cut = previous < 0 ? 0 : previous;
    }
    return result.left(cut);
}

QString QMEditorContentBuilder::trimExtraLineSeparatorsBetweenAdjacentImages(const QString& markdown)
{
    return adjustGapsBetweenImages(markdown, [](QString& copy, qsizetype end, qsizetype nextStart) {
        // The first test keeps wider gaps out: with an end of 10, a next start of 12 passes and 13
        // fails.
        if (end + 2 >= nextStart && copy.mid(end, 2) == QStringLiteral("\n\n"))
            copy.replace(end, 2, QStringLiteral("\n"));
    });
}

QString QMEditorContentBuilder::addExtraLineSeparatorsBetweenAdjacentImages(const QString& markdown)
{
    return adjustGapsBetweenImages(markdown, [](QString& copy, qsizetype end, qsizetype nextStart) {
        // A gap of two units puts the next start at end + 2 and fails the first test, so a second
        // run leaves a widened gap alone.
        if (end + 1 >= nextStart && copy.mid(end, 1) == QStringLiteral("\n"))
            copy.replace(end, 1, QStringLiteral("\n\n"));
    });
}

// ---- Converters ----

QMMarkdownToAttributedStringRenderer& QMEditorContentBuilder::intoAttributesConverter()
{
    if (!m_intoAttributesConverter)
        m_intoAttributesConverter = std::make_shared<QMMarkdownToAttributedStringRenderer>();
    return *m_intoAttributesConverter;
}

void QMEditorContentBuilder::setIntoAttributesConverter(std::shared_ptr<QMMarkdownToAttributedStringRenderer> converter)
{
    // Null is allowed: the next intoAttributesConverter() call then makes a new renderer, without
    // any flags set on the old one. References obtained earlier stay valid only while someone
    // still owns the old renderer.
    m_intoAttributesConverter = std::move(converter);
}

QMAttributedStringMarkdownConverter& QMEditorContentBuilder::fromAttributesConverter()
{
    if (!m_fromAttributesConverter)
        m_fromAttributesConverter = std::make_shared<QMAttributedStringMarkdownConverter>();
    return *m_fromAttributesConverter;
}

void QMEditorContentBuilder::setFromAttributesConverter(std::shared_ptr<QMAttributedStringMarkdownConverter> converter)
{
    m_fromAttributesConverter = std::move(converter);
}

// ---- Markdown to segments ----

void QMEditorContentBuilder::enumerateEmbeddedContentSegmentsInEntryText(
    const QString& markdown, const EmbeddedSegmentVisitor& block)
{
    if (markdown.isNull() || !block)
        return;
    QMEmbeddedURLFinder finder = QMEmbeddedURLFinder::finderForMarkdownText();
    const QList<QMEmbeddedURLFinderResult> found = finder.findEmbeddedURLs(markdown);

    QList<bool> duplicate;
    QSet<QString> seen;
    for (const QMEmbeddedURLFinderResult& result : found) {
        const QString identifier = result.embeddedURL ? result.embeddedURL->identifier() : QString();
        duplicate.append(seen.contains(identifier));
        seen.insert(identifier);
    }

    // Indexes into `found` of the group being built. They are consecutive, so one range from the
    // first start to the last end covers the line breaks between the objects too.
    QList<qsizetype> group;
    const auto closeGroup = [&] {
        if (group.isEmpty())
            return;
        QList<QMEmbeddedURLRef> urls;
        for (const qsizetype index : group)
            urls.append(found.at(index).embeddedURL);
        const qsizetype start = found.at(group.first()).range.location;
        const qsizetype end = found.at(group.last()).range.end();
        group.clear();
        block(TextRange(start, end - start),
            QMEditorSegment::segmentWithEmbeddedContent(QMTextEmbeddedContent::create(urls)));
    };

    for (qsizetype i = 0; i < found.size(); ++i) {
        const TextRange range = found.at(i).range;
        // With objects A, B and A on three lines, A and B form one group and the third line is
        // visited apart. Closing the open group first keeps the visits in text order.
        if (duplicate.at(i)) {
            // A repeated object is shown once; its later place becomes a
            // paragraph break.
            closeGroup();
            block(
                range, QMEditorSegment::segmentWithAttributedText(platform::AttributedString(QStringLiteral("\n\n"))));
            continue;
        }
        group.append(i);
        // The next object joins only if exactly one unit, a "\n", lies between: for ranges {0, 5}
        // and {6, 5} the unit at index 5 decides, and the group covers {0, 11}.
        const bool continues = i + 1 < found.size() && found.at(i + 1).range.location == range.end() + 1
            && range.end() < markdown.size() && markdown.at(range.end()) == u'\n';
        if (!continues)
            closeGroup();
    }
    closeGroup();
}

QList<QMEditorSegment> QMEditorContentBuilder::editorSegmentsFromEntryText(const QString& markdown)
{
    // The segment calls below fetch this same renderer again, so its title flag steers them; the
    // converter must not be replaced during the run.
    QMMarkdownToAttributedStringRenderer& renderer = intoAttributesConverter();
    const bool autoTitle = renderer.shouldAutoTitleFirstLine();
    QList<QMEditorSegment> segments;
    // `pending` is markdown not yet turned into a segment; `cursor` is the end of the last visited
    // range in `markdown`.
    QString pending;
    qsizetype cursor = 0;

    enumerateEmbeddedContentSegmentsInEntryText(markdown, [&](TextRange range, const QMEditorSegment& segment) {
        pending += markdown.mid(cursor, range.location - cursor);
        const auto& content = segment.embeddedContent();
        // Only the first object of a group is looked at. createTextSegmentWithTextContent() trims
        // the outer line ends again, so the leading "\n" matters only when text stands before the
        // link.
        if (content && !content->embeddedURLs().isEmpty() && content->embeddedURLs().first()
            && content->embeddedURLs().first()->urlType() == QMEmbeddedURLTypePreview) {
            // A link preview keeps its link as text above it.
            pending += QStringLiteral("\n") + content->embeddedURLs().first()->url().toString(QUrl::FullyEncoded)
                + QStringLiteral("\n\n");
        }
        if (!pending.isEmpty()) {
            segments.append(createTextSegmentWithTextContent(pending, {}));
            // Blank text leaves the flag on, so the title can still go to a later segment. Once
            // visible text has been rendered, the flag goes off and the text after it stays
            // untitled.
            if (renderer.shouldAutoTitleFirstLine() && hasVisibleContent(pending))
                renderer.setShouldAutoTitleFirstLine(false);
            pending.clear();
        }
        cursor = range.end();
        segments.append(segment);
    });

    pending += markdown.mid(cursor);
    // Added even when nothing is left, so the list is never empty and first() below is valid.
    segments.append(createTextSegmentWithTextContent(pending, {}));
    if (segments.first().embeddedContent())
        segments.prepend(createTextSegmentWithTextContent(QString(), {}));
    renderer.setShouldAutoTitleFirstLine(autoTitle);
    return segments;
}

QMEditorSegment QMEditorContentBuilder::createTextSegmentWithTextContent(
    const QString& markdown, const platform::TextAttributes& attributes)
{
    const auto rendered = convertEntryTextIntoSegmentText(trimmingNewlines(markdown), attributes);
    return QMEditorSegment::segmentWithAttributedText(
        rendered ? platform::AttributedString(*rendered) : platform::AttributedString());
}

std::shared_ptr<platform::MutableAttributedString> QMEditorContentBuilder::convertEntryTextIntoSegmentText(
    const QString& markdown, const platform::TextAttributes& attributes)
{
    return intoAttributesConverter().renderMarkdown(markdown, attributes, false);
}

// ---- Editor text to markdown ----

QList<QMEditorSegment> QMEditorContentBuilder::editorSegmentsFromAttributedString(
    const platform::AttributedString& text)
{
    QList<QMEditorSegment> segments;
    const QMEditorContentAnalyzer analyzer(text);
    // One placeholder more means one piece more, and pieces may be empty, so text and objects
    // alternate and a text comes first and last.
    const QStringList pieces = text.string().split(placeholderString());
    // Start of the current piece in `text`. For "ab", a placeholder and "cd" it is 0, then 2 at
    // the placeholder, whose range is {2, 3}, then 5 for "cd".
    qsizetype offset = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces.at(i);
        qsizetype start = 0;
        qsizetype end = piece.size();
        // At most one blank or line break goes from each end, so a piece that starts with two
        // spaces keeps one. Testing `end > start` again below keeps a one-unit piece from being
        // trimmed twice.
        if (end > start && isWhitespaceOrNewline(piece.at(start)))
            ++start;
        if (end > start && isWhitespaceOrNewline(piece.at(end - 1)))
            --end;
        // `pieces` holds bare strings, so the part is cut from `text` itself to carry its
        // attributes into the markdown.
        const platform::AttributedString part = text.attributedSubstring(TextRange(offset + start, end - start));
        segments.append(
            QMEditorSegment::segmentWithText(fromAttributesConverter().convertAttributedStringToMarkdown(part)));
        if (i + 1 < pieces.size()) {
            offset += piece.size();
            segments.append(QMEditorSegment::segmentWithEmbeddedContent(
                analyzer.firstEmbeddedContentInRange(TextRange(offset, placeholderString().size()))));
            offset += placeholderString().size();
        }
    }
    if (segments.isEmpty() || !segments.last().text())
        segments.append(QMEditorSegment::segmentWithText(QString()));
    return segments;
}

QString QMEditorContentBuilder::markdownTextStringFromAttributedString(const platform::AttributedString& text)
{
    const platform::MutableAttributedString own = textWithOnlyQuillmarkAttributes(text);
    QStringList parts;
    for (const QMEditorSegment& segment : editorSegmentsFromAttributedString(own)) {
        // Skipping empty segments keeps the separator from doubling: "A", "" and an object give
        // one gap, not two.
        const QString markdown = segment.entryTextString();
        if (!markdown.isEmpty())
            parts.append(markdown);
    }
    return parts.join(QStringLiteral("\n\n"));
}

// ---- Markdown to editor text ----

std::shared_ptr<platform::MutableAttributedString> QMEditorContentBuilder::textStorageStringFromEntryMarkdownText(
    const QString& markdown)
{
    return textStorageStringFromEntryMarkdownText(markdown, std::optional<qsizetype>());
}

std::shared_ptr<platform::MutableAttributedString> QMEditorContentBuilder::textStorageStringFromEntryMarkdownText(
    const QString& markdown, qsizetype maxLength)
{
    // The explicit optional picks the overload that does the work; a plain number would call this
    // same overload again without end.
    return textStorageStringFromEntryMarkdownText(markdown, std::optional<qsizetype>(maxLength));
}

std::shared_ptr<platform::MutableAttributedString> QMEditorContentBuilder::textStorageStringFromEntryMarkdownText(
    const QString& markdown, std::optional<qsizetype> optionalMaxLength)
{
    auto result = std::make_shared<platform::MutableAttributedString>();
    if (optionalMaxLength && *optionalMaxLength <= 0)
        return result;
    // The limit equals the size and no replacement lengthens the text, so this only normalises and
    // cuts nothing.
    const QString sanitized = sanitizedTextForText(markdown, markdown.size());
    for (const QMEditorSegment& segment : editorSegmentsFromEntryText(sanitized)) {
        if (segment.embeddedContent())
            result->append(attributedTextForInsertingEmbeddedContent(segment.embeddedContent()));
        else if (const std::optional<platform::AttributedString> text = segment.attrText())
            result->append(*text);
        if (optionalMaxLength) {
            // Counted over the whole result after each segment, so the work stops once the limit
            // is reached. A placeholder counts as three characters. When the count just equals the
            // limit, `cut` is the length and nothing is deleted.
            qsizetype count = 0;
            const qsizetype cut = indexAfterGraphemes(result->string(), *optionalMaxLength, &count);
            if (count >= *optionalMaxLength) {
                result->deleteCharacters(TextRange(cut, result->length() - cut));
                return result;
            }
        }
    }
    return result;
}
