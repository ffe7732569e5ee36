// Links from an entry to other entries: enumeration and rewriting, the
// reference records that mirror them, and the entry's own link formats.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/Body/QMMarkdownParser.h"
#include "core/entities/Body/QMMarkdownPlainText.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"
#include "core/entities/Entries/Entry/QMEntryReference.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QRegularExpression>
#include <QSet>

#include <unicode/datefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

const QRegularExpression& markdownLinkPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(quillmark2?://view\?entryId=([A-Z0-9]{32}))"));
    return pattern;
}

// Inside JSON the slashes may be escaped.
const QRegularExpression& jsonLinkPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(quillmark2?:\\?/\\?/view\?entryId=([A-Z0-9]{32}))"));
    return pattern;
}

QString mediumDateShortTime(const QDateTime& date, const QTimeZone& zone)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
    if (!format)
        return date.toString(Qt::TextDate);
    const QByteArray zoneID = zone.isValid() ? zone.id() : QTimeZone::systemTimeZoneId();
    // The format takes ownership of the zone object, so it must not be deleted here.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID.constData())));
    icu::UnicodeString text;
    format->format(UDate(date.toMSecsSinceEpoch()), text);
    // ICU's buffer need not end in a null character, so the length is passed along. Both sides use
    // UTF-16, and QString copies the characters before the local text goes away.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

// Calls the handler once for each link in text order, repeats included, with the 32-character ID.
// A returned value replaces that ID; no value leaves the link as it is, so a handler that only
// returns no value makes this a pure read.
void QMEntry::enumerateEmbeddedEntryLinksWithHandler(
    const std::function<std::optional<QString>(const QString&)>& handler)
{
    const bool richText = usingRichText();
    const QString text
        = richText ? (richTextJSON().isNull() ? QString(QLatin1String("")) : richTextJSON()) : markdownText();
    // Both patterns hold this literally: a text without it links nothing,
    // and most texts are read here on every save without any link.
    if (!text.contains(QLatin1String("view?entryId=")))
        return;
    const QRegularExpression& pattern = richText ? jsonLinkPattern() : markdownLinkPattern();
    QString copy = text;
    bool changed = false;
    // Matches run over the unedited text while the edits go into the copy. The offsets fit both
    // only because each replacement is exactly as long as the ID it replaces: in a markdown link
    // at position 0 the ID fills 25 to 56 before and after. The size check below keeps this true.
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const std::optional<QString> replacement = handler(match.captured(1));
        if (!replacement)
            continue;
        if (replacement->size() != 32) {
            QMLogError("Attempted to update an embedded entry ID with something that is not the size of an entry ID.");
            continue;
        }
        copy.replace(match.capturedStart(1), match.capturedLength(1), *replacement);
        changed = true;
    }
    // Without a replacement neither setter is called, so merely listing the links does not write
    // to the entry.
    if (!changed)
        return;
    if (richText)
        setRichTextJSON(copy);
    else
        setMarkdownText(copy);
}

// Brings the reference records in line with the links by set difference. With records for A and B
// and links C, B, C in the text, A's record is deleted, B's is kept and one is inserted for C.
void QMEntry::updateRelatedEntries()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (isDeleted() || !context || !hasChangedValueForKey(QMEntryAttributes::markdownText()))
        return;
    const QList<QMEntryReference*> references = relatedEntryReferences();
    QSet<QString> existing;
    for (QMEntryReference* reference : references)
        existing.insert(reference->entryID());
    QSet<QString> linked;
    // A QSet has no defined order, so this list keeps the IDs in the order of their first
    // appearance, and new records are inserted in that order.
    QStringList linkedInOrder;
    enumerateEmbeddedEntryLinksWithHandler([&](const QString& entryID) -> std::optional<QString> {
        if (!linked.contains(entryID))
            linkedInOrder.append(entryID);
        linked.insert(entryID);
        return std::nullopt;
    });
    if (existing == linked)
        return;
    for (QMEntryReference* reference : references) {
        if (!linked.contains(reference->entryID()))
            context->deleteObject(reference);
    }
    QList<QMEntryReference*> added;
    for (const QString& entryID : linkedInOrder) {
        if (existing.contains(entryID))
            continue;
        if (QMEntryReference* reference = QMEntryReference::insertReferenceToEntryID(entryID, *context))
            added.append(reference);
    }
    if (!added.isEmpty())
        addRelatedEntryReferences(added);
}

std::optional<QString> QMEntry::viewLink()
{
    const QString identifier = uuid();
    if (identifier.isEmpty())
        return std::nullopt;
    // This is the form markdownLinkPattern looks for, so a pasted link is found again when the
    // identifier is 32 upper-case letters or digits.
    return QStringLiteral("quillmark://view?entryId=%1").arg(identifier);
}

std::optional<QString> QMEntry::markdownLink()
{
    const std::optional<QString> link = viewLink();
    if (!link)
        return std::nullopt;
    // An undated entry is labelled with the current time; its own creationDate is not changed.
    const QDateTime date = creationDate().isValid() ? creationDate() : QMClock::currentDateLocal();
    const QString dateText = mediumDateShortTime(date, timeZone());
    const std::optional<QString> bareText = entryTextByRemovingEmbeddedMoments();
    const QString title = extractTitleFromText(bareText.value_or(QString())).value_or(QString());
    // A label never shows markdown: without a parser to render it (no script
    // engine) the title's marks are taken off directly.
    const std::shared_ptr<Remarkable> parser = Remarkable::sharedWithCheckboxParsing();
    QString renderedTitle;
    if (parser->isAvailable()) {
        QMMarkdownToAttributedStringRenderer renderer(parser);
        renderer.setIncludesImages(false);
        renderer.setUsesSingleReturnParagraphBreaks(true);
        renderedTitle = renderer.renderMarkdown(title)->string();
    } else {
        renderedTitle = QMPlainTextOfMarkdownLine(title);
    }
    // Trimming matters when the title is empty: the label would otherwise start with the space
    // before the date. Passing both texts in one arg call also keeps a "%2" inside the title from
    // being taken for a placeholder.
    const QString label = QStringLiteral("%1 %2").arg(renderedTitle, dateText).trimmed();
    return QStringLiteral("[%1](%2)").arg(label, *link);
}
