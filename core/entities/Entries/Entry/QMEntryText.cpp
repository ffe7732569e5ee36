// Entry body: the rich-text and markdown forms kept in step, derived text
// and counts.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Entry/QMEntryBodyText.h"

#include "platform/text/AttributedString.h"

#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Body/QMRichTextJSONToMarkdownConverter.h"
#include "core/entities/Body/QMMarkdownToEditorText.h"
#include "core/entities/Body/QMUnmarkedMarkdown.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/JSON/QMJSONEquality.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

// The text of an editor body as a reader sees it: media and other embedded
// objects show no words, a table or an HTML block those of its source.
QString readerTextOf(const platform::AttributedString& body)
{
    // Copies the stretches between embedded runs; `from` marks the end of the last run handled.
    // With "ab", an object at position 2 of length 1, then "cd", the callback copies mid(0, 2),
    // "ab", and moves `from` to 3, and the line after the walk adds "cd".
    const QString& string = body.string();
    QString text;
    qsizetype from = 0;
    body.enumerateAttribute(QMTextAttributes::embeddedContent(), platform::TextRange(0, body.length()),
        platform::EnumerationOptions::Forward, [&](const QVariant& value, platform::TextRange run, bool&) {
            const auto content = platform::attributeObject<QMTextEmbeddedContent>(value);
            // Returning before `from` moves matters: the text of a run without embedded content is
            // then copied by the next embedded run or by the tail.
            if (!content)
                return;
            text += QStringView(string).mid(from, run.location - from);
            for (const QMEmbeddedURLRef& url : content->embeddedURLs()) {
                if (!url || url->urlType() != QMEmbeddedURLTypeRenderableCodeBlock)
                    continue;
                const QString source = url->embeddableMarkdownString();
                // Source that opens as a markdown image holds no words to read. The line breaks
                // around other source keep its first and last words from running into the
                // neighbouring text.
                if (!source.startsWith(QStringLiteral("![")))
                    text += u'\n' + source + u'\n';
            }
            from = run.end();
        });
    text += QStringView(string).mid(from);
    return text;
}

bool isBlank(const QString& text)
{
    // Empty text has no character to fail the test, so it counts as blank.
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

} // namespace

// Stores the JSON and derives the markdown from it. The steps are ordered so that nothing is
// written until the value has proved to be different, the present body readable and the new text
// decodable.
void QMEntry::setRichTextJSON(const QString& value)
{
    const QString current = richTextJSON();
    // Null matches only null, so clearing a body and storing an empty string stay distinct. Being
    // first, this check also lets a caller set the unchanged body again without a logged refusal.
    if (value.isNull() ? current.isNull()
                       : isEqualToJSON(value, current.isNull() ? std::nullopt : std::optional(current)))
        return;
    if (refusesBodyChange("set rich text JSON"))
        return;
    // Text that is no document would turn into an empty markdown body and
    // erase the entry's text; it is refused instead.
    std::optional<QMRichTextJSONDocument> document;
    if (!value.isEmpty()) {
        QMResult<QMRichTextJSONDocument> decoded = QMRichTextJSONDocument::decode(value);
        if (!decoded) {
            QMLogError("Can't set rich text JSON for entry (%@), it does not decode: %@", uuid(),
                decoded.error().description());
            return;
        }
        document = std::move(*decoded);
    }
    _QMEntry::setRichTextJSON(value);
    // Clearing the JSON leaves the markdown alone. If there is any, usingRichText() turns false
    // and the entry lives on as a markdown entry.
    if (value.isNull())
        return;
    // The markdown follows the stored text: the document decoded above
    // serves when the store kept the text as given.
    const QString stored = richTextJSON();
    // This text has just been decoded, so hasUnreadableRichText need not decode it again on the
    // next change.
    if (document && stored == value)
        m_readableJSON = stored;
    const QString markdown = document && stored == value
        ? QMRichTextJSONToMarkdownConverter::markdownTextFromDocument(*document)
        : QMRichTextJSONToMarkdownConverter::markdownTextFromRichTextJSON(stored);
    // Skipping an equal value spares the collapsed text cache and the recount of checklist items.
    if (markdown != markdownText())
        setMarkdownText(markdown);
}

// Stores both forms as given. Unlike the setter with one argument, it neither decodes the JSON nor
// derives the markdown, so the caller answers for the two matching. The base class setter is
// called directly because the override would write a markdown of its own.
void QMEntry::setRichTextJSON(const QString& json, const QString& markdown)
{
    const QString currentJSON = richTextJSON();
    const bool sameJSON = json.isNull()
        ? currentJSON.isNull()
        : isEqualToJSON(json, currentJSON.isNull() ? std::nullopt : std::optional(currentJSON));
    if (!sameJSON)
        _QMEntry::setRichTextJSON(json);
    const QString currentMarkdown = markdownText();
    // QString's comparison holds null and empty to be equal, so nullness is compared separately;
    // otherwise a change from "" to null would not be stored.
    if (markdown.isNull() != currentMarkdown.isNull() || markdown != currentMarkdown)
        setMarkdownText(markdown);
}

void QMEntry::setMarkdownText(const QString& value)
{
    // Every change of markdown made through this setter drops the cached text, which
    // collapsedEntryText builds anew when next asked.
    cachedCollapsedText.reset();
    _QMEntry::setMarkdownText(value);
    // Must follow the base setter, since the counts are taken from the entry's markdown text.
    updateChecklistItemCountsFromMarkdownText();
}

bool QMEntry::usingRichText()
{
    // An entry with neither form counts as rich text, so text prepended to a new entry is written
    // as JSON. Only an entry with markdown and no JSON is handled as markdown.
    return !richTextJSON().isEmpty() || markdownText().isEmpty();
}

// m_readableJSON remembers the last text that decoded, so an unchanged body is decoded once. A
// text that fails is not remembered and is tried again on each call. An empty body counts as
// readable.
bool QMEntry::hasUnreadableRichText()
{
    const QString json = richTextJSON();
    if (json.isEmpty() || json == m_readableJSON)
        return false;
    if (!QMRichTextJSONDocument::document(json))
        return true;
    m_readableJSON = json;
    return false;
}

// The same test as refusesBodyChange, but giving an error with text for the user instead of a log
// line.
std::optional<QMError> QMEntry::bodyChangeRefusal()
{
    if (!hasUnreadableRichText())
        return std::nullopt;
    return QMError::withDescription(QMEntryBodyErrorDomain, QMEntryBodyUnreadableError,
        QMCoreLocalizedString(QStringLiteral("This entry\u2019s text was saved in a form this version of Quillmark "
                                             "can\u2019t read, perhaps by a newer version. Nothing is added to it "
                                             "here, so that what is stored is kept as it is."),
            QStringLiteral("Why an entry whose stored text cannot be read takes no additions")));
}

// `operation` completes the logged sentence "Can't ... for entry", so it should be a verb phrase
// such as "set rich text JSON".
bool QMEntry::refusesBodyChange(const char* operation)
{
    if (!hasUnreadableRichText())
        return false;
    QMLogError("Can't %@ for entry (%@): its stored rich text JSON does not decode; the body is left as it is.",
        QString::fromLatin1(operation), uuid());
    return true;
}

bool QMEntry::hasChecklist()
{
    return checklistTotalItemsValue() > 0;
}

bool QMEntry::hasUserInputText()
{
    // Moments are taken out first, so an entry holding nothing but a photo has no user text; null
    // markdown gives false as well.
    const std::optional<QString> text = entryTextByRemovingEmbeddedMoments();
    return text && !isBlank(*text);
}

std::optional<QString> QMEntry::entryTextByRemovingEmbeddedMoments()
{
    const QString markdown = markdownText();
    if (markdown.isNull())
        return std::nullopt;
    return QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().removeEmbeddedURLs(markdown);
}

QString QMEntry::collapsedEntryText()
{
    if (cachedCollapsedText)
        return *cachedCollapsedText;
    // Each photo becomes a line break, so the text before and after it falls into separate
    // paragraphs.
    const QString text = entryTextByMappingEmbeddedPhotos([](QMAttachment*) { return QStringLiteral("\n"); });
    static const QRegularExpression paragraphEnd(QStringLiteral("\r\n|[\n\r\u2029\u2028\u0085]"));
    QString collapsed;
    // Empty paragraphs vanish and the others end in a space and a line break. "One\r\n\r\nTwo"
    // splits into "One", "" and "Two", grows to "One \nTwo \n" and is trimmed to "One \nTwo".
    for (const QString& paragraph : text.split(paragraphEnd)) {
        if (!paragraph.isEmpty())
            collapsed += paragraph + QStringLiteral(" \n");
    }
    collapsed = collapsed.trimmed();
    cachedCollapsedText = collapsed;
    return collapsed;
}

qsizetype QMEntry::characterCount()
{
    return characterCountOfBody(markdownText(), richTextJSON(), usingRichText());
}

qsizetype QMEntry::characterCountOfBody(const QString& markdown, const QString& richTextJSON, bool richText)
{
    if (!richText)
        return qsizetype(characterCountAfterRemovingEmbeddedMomentsForString(markdown));
    const std::optional<platform::AttributedString> decoded
        = QMEditorRichTextSerialization::attributedStringFromJsonString(richTextJSON);
    // JSON that does not decode is counted by its plain text, which carries no attributes, so
    // nothing is subtracted below.
    const platform::AttributedString text
        = decoded ? *decoded : platform::AttributedString(QMEntryBodyText::plainTextOfBody(markdown, richTextJSON));
    // Adds up the lengths of runs marked as atomic units, which are not typed characters: a text
    // of length 12 with one such run of length 1 counts 11.
    qsizetype atomic = 0;
    text.enumerateAttribute(QMTextAttributes::atomicUnit(), platform::TextRange(0, text.length()),
        platform::EnumerationOptions::Forward, [&atomic](const QVariant& value, platform::TextRange range, bool&) {
            if (value.isValid())
                atomic += range.length;
        });
    return text.length() - atomic;
}

qsizetype QMEntry::wordCount()
{
    return wordCountOfBody(markdownText(), richTextJSON(), usingRichText());
}

qsizetype QMEntry::wordCountOfBody(const QString& markdown, const QString& richTextJSON, bool richText)
{
    // The words a reader sees: link addresses, list numbers, image
    // references and the other marks of the markdown are no words of the
    // entry. Most bodies are prose without marks, which reads as itself.
    if (!richText) {
        // Gives nothing for markdown with marks, which then goes through the full conversion
        // below.
        if (std::optional<QString> plain = QMPlainTextOfUnmarkedMarkdown(markdown))
            return qsizetype(wordCountAfterRemovingEmbeddedMomentsForString(*plain));
    }
    std::optional<platform::AttributedString> body;
    if (!richTextJSON.isEmpty())
        body = QMEditorRichTextSerialization::attributedString(richTextJSON);
    // Markdown is the source when there is no JSON or when it does not decode, so an unreadable
    // body is still counted.
    if (!body)
        body = *QMMarkdownToEditorText::textStorageString(markdown);
    return qsizetype(wordCountAfterRemovingEmbeddedMomentsForString(readerTextOf(*body)));
}

// Takes the first line that is not blank, if it is shorter than 100. "\n\nTrip\nDay one" loses its
// leading breaks, finds the next break at 4 and gives "Trip". A line of 99 is a title, one of 100
// gives nothing, and blank text gives an empty title, not nullopt.
std::optional<QString> QMEntry::extractTitleFromText(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    const QString rest = text.mid(start);
    static const QRegularExpression lineBreak(QStringLiteral("[\n\r\u2028\u2029\u0085]"));
    const qsizetype index = rest.indexOf(lineBreak);
    if (index < 0)
        return rest.size() < 100 ? std::optional(rest) : std::nullopt;
    return index < 100 ? std::optional(rest.left(index)) : std::nullopt;
}

void QMEntry::prependText(const QString& text)
{
    if (usingRichText()) {
        // A stored document that does not decode would be replaced by the
        // prepended text alone.
        const QString stored = richTextJSON();
        // A null body is passed on as an empty, non-null string, so a new entry takes the same
        // path as one with stored text.
        const std::optional<QString> json = !stored.isEmpty() && !QMRichTextJSONDocument::decode(stored)
            ? std::nullopt
            : QMEditorRichTextSerialization::prependStringWithString(
                text, stored.isNull() ? QString(QLatin1String("")) : stored);
        if (!json) {
            QMLogError(
                "Can't prependText for entry (%@), due to QMEditorRichTextSerialization returning nil for entry.",
                uuid());
            return;
        }
        // Goes through the setter with one argument, so the markdown is derived from the new JSON.
        setRichTextJSON(*json);
        return;
    }
    // Joined without a separator: a caller who wants the text on its own line must end it with a
    // line break.
    setMarkdownText(text + markdownText());
}
