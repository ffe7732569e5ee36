// Entry body updates: the editor's save and the append operations, each
// leaving richTextJSON and markdownText in step, and the checklist counts.

#include "core/entities/Entries/Entry/QMEntryBodyUpdates.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/text/AttributedString.h"

#include "core/entities/Editor/Content/QMContentAnalyzerExtensions.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Body/QMEditorTextToNodes.h"
#include "core/entities/Body/QMRichTextFromDocument.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Body/QMRichTextJSONToMarkdownConverter.h"
#include "core/entities/Body/QMUnmarkedMarkdown.h"
#include "core/entities/Editor/Markdown/QMAttributedStringMarkdownConverter.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"
#include "core/foundation/JSON/QMJSONEquality.h"
#include "core/foundation/Text/QMLineBreaks.h"

#include <array>
#include <atomic>
#include <QRegularExpression>

namespace {

std::atomic<quint64> checklistScans { 0 };

bool startsAsListItem(const QString& markdown)
{
    return markdown.startsWith(QLatin1String("- ")) || markdown.startsWith(QLatin1String("* "));
}

// Plain prose as the markdown writer writes it: each character its
// escape table lists on its own (the only entries such text can hold)
// behind a backslash.
QString markdownOfUnmarkedText(const QString& text)
{
    static const QString escaped = [] {
        QString characters;
        for (const QString& syntax : QMAttributedStringMarkdownConverter::syntaxChars()) {
            if (syntax.size() == 1)
                characters += syntax;
        }
        return characters;
    }();
    // A table for the first 128 units (an import's bodies are mostly those),
    // the list itself for the rest; runs between escapes go in one piece.
    static const std::array<bool, 128> escapedASCII = [] {
        std::array<bool, 128> table {};
        for (const QChar character : escaped) {
            if (character.unicode() < table.size())
                table[character.unicode()] = true;
        }
        return table;
    }();
    const auto isEscaped = [](QChar character) {
        const char16_t unit = character.unicode();
        return unit < escapedASCII.size() ? escapedASCII[unit] : escaped.contains(character);
    };
    QString markdown;
    markdown.reserve(text.size() + text.size() / 8);
    const QChar* const units = text.constData();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isEscaped(units[i]))
            continue;
        markdown.append(units + runStart, i - runStart);
        markdown += QLatin1Char('\\');
        runStart = i;
    }
    markdown.append(units + runStart, text.size() - runStart);
    return markdown;
}

std::optional<QString> optionalText(const QString& text)
{
    return text.isNull() ? std::nullopt : std::optional(text);
}

// The document of `text` (own attributes only, attachments included) with
// the current metadata, as JSON text.
QString serializedStorage(const platform::AttributedString& text)
{
    return QMEditorTextToNodes::document(textWithOnlyQuillmarkAttributes(text)).jsonString();
}

// A storage of `document`'s text in the product's own attributes (an empty
// one without a document), with styling off.
std::unique_ptr<QMRichTextStorage> storageWithoutStyling(const std::optional<QMRichTextJSONDocument>& document)
{
    std::unique_ptr<QMRichTextStorage> storage;
    if (document) {
        const std::shared_ptr<QMRichTextStorage> built = QMRichTextFromDocument::buildTextStorage(*document);
        storage
            = std::make_unique<QMRichTextStorage>(platform::AttributedString(textWithOnlyQuillmarkAttributes(*built)));
    } else {
        storage = std::make_unique<QMRichTextStorage>();
    }
    storage->stylist()->setSkipStyling(true);
    return storage;
}

} // namespace

// The working storage of a rich-text entry's stored body. Null when the
// stored JSON is present but does not decode: writing a result built from
// an empty start would throw the old body away.
static std::unique_ptr<QMRichTextStorage> workingStorageOfEntry(QMEntry& entry, const char* operation)
{
    const QString json = entry.richTextJSON();
    if (json.isEmpty())
        return storageWithoutStyling(std::nullopt);
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(json);
    if (!document) {
        QMLogError("Can't %@ for entry (%@): its rich text JSON does not decode; the body is left as it is.",
            QString::fromLatin1(operation), entry.uuid());
        return nullptr;
    }
    return storageWithoutStyling(document);
}

// Whether appended content needs a line break first; looks at the stored
// body only.
static bool storedBodyNeedsLineBreak(QMEntry& entry)
{
    const QString json = entry.richTextJSON();
    if (!json.isNull() && QMEditorRichTextSerialization::JSONStringEndsWithTextContent(json))
        return true;
    const QString markdown = entry.markdownText();
    return !markdown.isEmpty() && markdown.back() != QLatin1Char('\n');
}

// Appends one "\n" when the stored body asks for it: to `storage` when
// given, else through appendText().
static void appendNewlineIfNeeded(QMEntry& entry, QMRichTextStorage* storage)
{
    if (!storedBodyNeedsLineBreak(entry))
        return;
    if (storage)
        storage->appendText(QStringLiteral("\n"));
    else
        entry.appendText(QStringLiteral("\n"));
}

void QMEntryBodyUpdates::updateRichTextJSON(QMEntry& entry, QMRichTextStorage& textStorage)
{
    const QString json = serializedStorage(textStorage);
    if (isEqualToJSON(json, optionalText(entry.richTextJSON())))
        return;
    // What the editor holds of such a body is only its markdown: saving it
    // would throw away what the stored document has beyond that.
    if (entry.refusesBodyChange("save the editor's text"))
        return;
    // Bypasses setRichTextJSON(), which would derive the markdown from the
    // JSON; the markdown comes from the editor's own text instead.
    entry.setValueViaOriginalCoreDataMethod(json, QMEntryAttributes::richTextJSON());
    entry.m_readableJSON = json;
    entry.setMarkdownText(QMRichTextJSONToMarkdownConverter::markdownTextFromTextStorage(textStorage));
}

void QMEntryBodyUpdates::updateChecklistItemCountsFromMarkdownText(QMEntry& entry)
{
    // A hyphen item whose box holds a space, "x" or "X".
    static const QRegularExpression item(QStringLiteral(R"(^\s*- \[([xX ])\])"), QRegularExpression::MultilineOption);
    qint64 total = 0;
    qint64 completed = 0;
    const QString markdown = entry.markdownText();
    // Every item holds this literally; most bodies (an import's) do not.
    if (!markdown.contains(QLatin1String("- ["))) {
        entry.setChecklistTotalItemsValue(0);
        entry.setChecklistCompletedItemsValue(0);
        return;
    }
    checklistScans.fetch_add(1, std::memory_order_relaxed);
    auto matches = item.globalMatch(markdown);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        ++total;
        if (match.capturedView(1) != QLatin1String(" "))
            ++completed;
    }
    entry.setChecklistTotalItemsValue(total);
    entry.setChecklistCompletedItemsValue(completed);
}

quint64 QMEntryBodyUpdates::checklistScanCount()
{
    return checklistScans.load(std::memory_order_relaxed);
}

// Prose without marks as the whole body (most bodies of an import): a text
// storage gives it no attributes, so its document is made from the text
// itself, and its markdown is the text with its punctuation escaped, with no
// trip through a text storage either way.
std::optional<QMEntryBodyUpdates::PlainBody> QMEntryBodyUpdates::plainBody(const QString& text)
{
    if (!QMPlainTextOfUnmarkedMarkdown(text))
        return std::nullopt;
    return PlainBody { serializedStorage(platform::AttributedString(text)), markdownOfUnmarkedText(text) };
}

static bool bodyIsEmpty(QMEntry& entry)
{
    return entry.richTextJSON().isEmpty() && entry.markdownText().isEmpty();
}

void QMEntryBodyUpdates::appendText(QMEntry& entry, const QString& text, const std::optional<PlainBody>& body)
{
    if (body && entry.usingRichText() && bodyIsEmpty(entry)) {
        entry.setRichTextJSON(body->richTextJSON, body->markdownText);
        return;
    }
    appendText(entry, text);
}

void QMEntryBodyUpdates::appendText(QMEntry& entry, const QString& text)
{
    if (!entry.usingRichText()) {
        entry.setMarkdownText(entry.markdownText() + text);
        return;
    }
    if (bodyIsEmpty(entry)) {
        if (const std::optional<PlainBody> body = plainBody(text)) {
            entry.setRichTextJSON(body->richTextJSON, body->markdownText);
            return;
        }
    }
    std::unique_ptr<QMRichTextStorage> storage = workingStorageOfEntry(entry, "appendText");
    if (!storage)
        return;
    storage->appendText(text);
    entry.setRichTextJSON(serializedStorage(*storage));
}

void QMEntryBodyUpdates::appendMarkdown(QMEntry& entry, const QString& markdown, bool withTrailingNewline)
{
    if (!entry.usingRichText()) {
        static const QRegularExpression trailingLines(QStringLiteral("(?:\n[ ]*)+$"));
        QString stored = entry.markdownText();
        stored.remove(trailingLines);
        entry.setMarkdownText(stored);
        // Written on the markdown directly: a markdown that became empty
        // would otherwise turn the entry into a rich-text one midway.
        if (withTrailingNewline && storedBodyNeedsLineBreak(entry))
            entry.setMarkdownText(entry.markdownText() + QLatin1Char('\n'));
        if (startsAsListItem(markdown))
            entry.setMarkdownText(entry.markdownText() + QLatin1Char('\n'));
        entry.setMarkdownText(entry.markdownText() + markdown);
        return;
    }

    std::unique_ptr<QMRichTextStorage> storage = workingStorageOfEntry(entry, "appendMarkdown");
    if (!storage)
        return;
    storage->beginEditing();
    while (storage->length() > 0 && qm_isLineBreak(storage->string().back()))
        storage->deleteCharacters({ storage->length() - 1, 1 });
    if (withTrailingNewline)
        appendNewlineIfNeeded(entry, storage.get());
    QMMarkdownToAttributedStringRenderer renderer;
    const QMMarkdownToAttributedStringRenderer::TextRef rendered = renderer.renderMarkdown(markdown, {}, false);
    if (startsAsListItem(markdown))
        appendNewlineIfNeeded(entry, storage.get());
    storage->append(*rendered);
    QMPrefs* prefs = QMPrefs::sharedPrefs();
    if (prefs && prefs->autoExpandURLsForPreview()) {
        const platform::TextRange range
            = qm_content_analyzer::rangeOfTextWithText(storage->analyzer(), rendered->string(), 0, {}, {});
        // Only a mutator the storage has: asking for one would make one, and
        // with it the editor's repairs of the appended text.
        auto* mutator = dynamic_cast<QMEditorRichContentMutator*>(storage->attachedMutator());
        if (range.location != platform::TextRange::notFound().location && mutator)
            mutator->takeRawUrlTextAtRangeAndReplaceOrAddAnyEmbeddedContentObjects(range);
    }
    storage->endEditing();
    entry.setRichTextJSON(serializedStorage(*storage));
}

void QMEntryBodyUpdates::appendRichTextJSON(QMEntry& entry, const QString& json, bool onNewLine)
{
    // A stored body that does not decode is kept rather than replaced by
    // the appended document alone.
    const QString stored = entry.richTextJSON();
    if (entry.usingRichText() && !stored.isEmpty() && !QMRichTextJSONDocument::decode(stored)) {
        QMLogError(
            "Can't appendRichTextJSON for entry (%@): its rich text JSON does not decode; the body is left as it is.",
            entry.uuid());
        return;
    }

    const QMResult<QMRichTextJSONDocument> appended = QMRichTextJSONDocument::decode(json);
    if (!appended) {
        if (onNewLine)
            appendNewlineIfNeeded(entry, nullptr);
        QMLogError("Attempted to append invalid rich text JSON to an existing entry");
        return;
    }

    // A markdown entry becomes a rich-text one before the line break is
    // added: the trimmed rendering of its markdown would drop a break
    // appended to the markdown.
    if (!entry.usingRichText()) {
        QMMarkdownToAttributedStringRenderer renderer;
        const QMMarkdownToAttributedStringRenderer::TextRef rendered
            = renderer.renderMarkdown(entry.markdownText(), renderer.baseAttributes(), true);
        entry.setRichTextJSON(serializedStorage(*rendered));
    }

    if (onNewLine)
        appendNewlineIfNeeded(entry, nullptr);

    const QString current = entry.richTextJSON();
    std::optional<QMRichTextJSONDocument> document
        = current.isEmpty() ? std::nullopt : QMRichTextJSONDocument::document(current);
    if (!document)
        document = QMRichTextJSONDocument::emptyDocument();
    document->contents.append(appended.value().contents);
    entry.setRichTextJSON(document->jsonString());
}

void QMEntryBodyUpdates::insertTranscriptionText(
    QMEntry& entry, const QString& text, const std::shared_ptr<const QMTextEmbeddedContent>& below)
{
    if (!entry.usingRichText()) {
        QMLogWarn("Please insert transcription text into an entry that has been converted to richTextJSON");
        return;
    }
    const QString json = entry.richTextJSON();
    if (json.isEmpty())
        return;
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(json);
    if (!document)
        return;
    std::unique_ptr<QMRichTextStorage> storage = storageWithoutStyling(document);
    storage->mutator()->addTranscription(text, below);
    entry.setRichTextJSON(serializedStorage(*storage));
}

void QMEntry::updateRichTextJSON(QMRichTextStorage& textStorage)
{
    QMEntryBodyUpdates::updateRichTextJSON(*this, textStorage);
}

void QMEntry::updateChecklistItemCountsFromMarkdownText()
{
    QMEntryBodyUpdates::updateChecklistItemCountsFromMarkdownText(*this);
}

void QMEntry::appendText(const QString& text)
{
    QMEntryBodyUpdates::appendText(*this, text);
}

void QMEntry::appendMarkdown(const QString& markdown, bool withTrailingNewline)
{
    QMEntryBodyUpdates::appendMarkdown(*this, markdown, withTrailingNewline);
}

void QMEntry::appendRichTextJSON(const QString& json, bool onNewLine)
{
    QMEntryBodyUpdates::appendRichTextJSON(*this, json, onNewLine);
}

void QMEntry::insertTranscriptionText(const QString& text, const std::shared_ptr<const QMTextEmbeddedContent>& below)
{
    QMEntryBodyUpdates::insertTranscriptionText(*this, text, below);
}
