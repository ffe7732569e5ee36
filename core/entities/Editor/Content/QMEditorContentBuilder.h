#pragma once
// Converts between entry markdown, in which every embedded object is one
// line recognised by the embedded-URL finder, and editor text, in which each
// object or group of objects is a placeholder ("\n", U+FFFC, "\n"). Markdown
// is cut into segments (text runs and embedded objects), rendered into
// editor text, and editor text is cut back into segments and written out as
// markdown. Also normalises text about to be inserted, builds the
// placeholder text of an object and adjusts the gap between adjacent images
// in plain markdown.
//
// A builder keeps no document state: one builder serves any number of
// conversions, one at a time, on one thread (the editor's).

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Content/QMEditorSegment.h"

#include "platform/text/AttributedString.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QMAttributedStringMarkdownConverter;
class QMMarkdownToAttributedStringRenderer;
class QMTextEmbeddedContent;

class QMCOREENTITIES_EXPORT QMEditorContentBuilder {
public:
    // A builder with no delegate; its markdown writer is made now, its
    // renderer on first use.
    QMEditorContentBuilder();
    ~QMEditorContentBuilder();
    QMEditorContentBuilder(const QMEditorContentBuilder&) = delete;
    QMEditorContentBuilder& operator=(const QMEditorContentBuilder&) = delete;

    // ---- Class-level helpers ----

    // The placeholder of an embedded group: "\n", U+FFFC, "\n", all three
    // with `attributes`; a new embedded-content attachment (attachment
    // attribute) and the content under embeddedContent on U+FFFC only;
    // one new QMTextProtectedContent over all three when the content needs
    // protection; one new QMTextAtomicUnit over all three.
    static platform::AttributedString attributedTextForInsertingEmbeddedContent(
        const std::shared_ptr<const QMTextEmbeddedContent>& content, const platform::TextAttributes& attributes = {});
    // A new attachment value for the U+FFFC of a placeholder (the layout
    // reserves the content view's box for it).
    static QVariant newEmbeddedContentAttachment();
    // Text fit for insertion: empty for a maximum below 1; else every
    // placeholder sequence becomes "\n", then "\r\n" and lone "\r" become
    // "\n"; a result longer than `maxLength` UTF-16 units is cut at the start
    // of the composed character sequence holding index `maxLength`.
    static QString sanitizedTextForText(const QString& text, qsizetype maxLength);
    // Between adjacent image / video references of markdown: a "\n\n" gap
    // narrowed to "\n" / a "\n" gap widened to "\n\n".
    static QString trimExtraLineSeparatorsBetweenAdjacentImages(const QString& markdown);
    static QString addExtraLineSeparatorsBetweenAdjacentImages(const QString& markdown);

    // ---- Converters ----

    // Renders markdown into editor text; made on first use when not set.
    QMMarkdownToAttributedStringRenderer& intoAttributesConverter();
    void setIntoAttributesConverter(std::shared_ptr<QMMarkdownToAttributedStringRenderer> converter);
    // Writes editor text as markdown.
    QMAttributedStringMarkdownConverter& fromAttributesConverter();
    void setFromAttributesConverter(std::shared_ptr<QMAttributedStringMarkdownConverter> converter);

    // ---- Markdown to segments ----

    // Text segments rendered through the renderer, one segment per embedded
    // object or group; always begins and ends with a text segment. Only the
    // first text segment with visible content may get an automatic title;
    // the renderer's title flag is restored before returning.
    QList<QMEditorSegment> editorSegmentsFromEntryText(const QString& markdown);
    // Visits every embedded-object segment of `markdown` in order, with its
    // markdown range: consecutive objects one "\n" apart form one group; a
    // repeated object (same identifier) is visited as a "\n\n" text segment.
    // Nothing for a null text.
    using EmbeddedSegmentVisitor = std::function<void(platform::TextRange range, const QMEditorSegment& segment)>;
    void enumerateEmbeddedContentSegmentsInEntryText(const QString& markdown, const EmbeddedSegmentVisitor& block);
    // A text segment rendered from `markdown` with its line ends trimmed.
    QMEditorSegment createTextSegmentWithTextContent(
        const QString& markdown, const platform::TextAttributes& attributes);
    // The renderer's rendering of `markdown` with `attributes`, untrimmed.
    std::shared_ptr<platform::MutableAttributedString> convertEntryTextIntoSegmentText(
        const QString& markdown, const platform::TextAttributes& attributes);

    // ---- Editor text to markdown ----

    // Segments with markdown text: one per text piece between placeholders
    // and one per placeholder's embedded content; ends with a text segment.
    QList<QMEditorSegment> editorSegmentsFromAttributedString(const platform::AttributedString& text);
    // The segments' markdown (own attributes only), empty ones dropped,
    // joined with "\n\n".
    QString markdownTextStringFromAttributedString(const platform::AttributedString& text);

    // ---- Markdown to editor text ----

    // Editor text for entry markdown, optionally cut to `maxLength`
    // user-perceived characters (a limit of 0 gives an empty text).
    std::shared_ptr<platform::MutableAttributedString> textStorageStringFromEntryMarkdownText(const QString& markdown);
    std::shared_ptr<platform::MutableAttributedString> textStorageStringFromEntryMarkdownText(
        const QString& markdown, qsizetype maxLength);
    std::shared_ptr<platform::MutableAttributedString> textStorageStringFromEntryMarkdownText(
        const QString& markdown, std::optional<qsizetype> optionalMaxLength);

private:
    std::shared_ptr<QMMarkdownToAttributedStringRenderer> m_intoAttributesConverter;
    std::shared_ptr<QMAttributedStringMarkdownConverter> m_fromAttributesConverter;
};
