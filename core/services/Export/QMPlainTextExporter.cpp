// The plain text exporter: labelled metadata headers, then each entry's markdown without media
// references or escapes.
#include "core/services/Export/QMPlainTextExporter.h"

#include "core/entities/Editor/Markdown/QMAttributedStringMarkdownConverter.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/services/Import/QMWeatherFormatter.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Sharing/QMParticipant.h"

#include <algorithm>

namespace {

// Turns entries into readable text, each as a header block followed by its body. exportEntry
// writes one entry to a stream and registers its attachments, while textOfEntries joins several in
// memory; both build on metadataHeader and bodyText, so a change to either shows in both. This
// separator serves twice: it closes each header and stands between entries.
const QString kEntrySeparator = QStringLiteral("\n\n");

QString longDateAndTime(const QDateTime& date, const std::optional<QTimeZone>& zone)
{
    // One per thread: it keeps its ICU formatter from one entry to the next.
    thread_local QMLocalizedDateFormatter formatter = [] {
        QMLocalizedDateFormatter made;
        made.setDateStyle(QMLocalizedDateFormatter::Style::longStyle);
        made.setTimeStyle(QMLocalizedDateFormatter::Style::longStyle);
        return made;
    }();
    // The formatter outlives the call, so the zone is set every time, even to nullopt; otherwise
    // the zone of the previous entry would carry over.
    formatter.setTimeZone(zone);
    // An entry without a valid creation date is shown with the current time instead of an empty
    // value.
    return formatter.stringFromDate(date.isValid() ? date : QMClock::currentDateUtc());
}

QString headerLine(const QString& label, const QString& value)
{
    return u'\t' + label + u':' + u'\t' + value;
}

} // namespace

QString QMPlainTextExporter::simpleMetadataHeader(QMEntry* entry)
{
    if (!entry)
        return {};
    return longDateAndTime(entry->creationDate(), std::nullopt) + kEntrySeparator;
}

QString QMPlainTextExporter::metadataHeader(QMEntry* entry, bool simple)
{
    if (!entry)
        return {};
    if (simple)
        return simpleMetadataHeader(entry);
    QStringList lines;
    const QTimeZone zone = entry->timeZone();
    // This line is always added, so the header is never empty for an existing entry. An invalid
    // zone is passed as nullopt, which gives the same date text as the simple header.
    lines.append(headerLine(
        QMCoreLocalizedString(QStringLiteral("Date"), QStringLiteral("Label that is shown next to the entry's date.")),
        longDateAndTime(entry->creationDate(), zone.isValid() ? std::optional(zone) : std::nullopt)));
    if (QMWeather* weather = entry->weather()) {
        lines.append(headerLine(QMCoreLocalizedString(QStringLiteral("Weather"),
                                    QStringLiteral("Label that is shown next to the entry's weather.")),
            QMWeatherFormatter().stringFromWeather(weather)));
    }
    if (QMLocation* location = entry->location()) {
        lines.append(
            headerLine(QMCoreLocalizedString(QStringLiteral("Location"),
                           QStringLiteral("Label that is shown next to the location that a user added to the entry.")),
                QMLocationFormatter().stringForObjectValue(location)));
    }
    // An author without a name is skipped, as the line would hold a label and no value.
    if (QMParticipant* author = entry->creatorParticipant(); author && !author->name().isEmpty()) {
        lines.append(headerLine(QMCoreLocalizedString(QStringLiteral("Author"),
                                    QStringLiteral("Label that is shown next to the name of the entry's author.")),
            author->name()));
    }
    // join puts a line break only between lines, so the header ends in exactly the two breaks of
    // the separator, however many lines it has.
    return lines.join(u'\n') + kEntrySeparator;
}

QString QMPlainTextExporter::bodyText(QMEntry* entry)
{
    // Unescaping comes first, so the media finder searches the same text that the ranges are then
    // cut from. In the other order it would meet references with their escapes still in place.
    return removingEmbeddedMedia(QMAttributedStringMarkdownConverter::unescapeCommonSyntaxChars(entry->markdownText()));
}

QString QMPlainTextExporter::removingEmbeddedMedia(const QString& text)
{
    QMEmbeddedURLFinder finder(QMEmbeddedURLFinder::momentTypes());
    const QList<QMEmbeddedURLFinderResult> found = finder.findEmbeddedURLs(text);
    if (found.isEmpty())
        return text;
    // The finds come in ascending order and never overlap, so the text
    // between them is copied once.
    QString kept;
    kept.reserve(text.size());
    // End of the last range removed, and so the start of the text still to be copied. With 20
    // characters and finds at 5 (length 4) and 12 (length 3), the loop copies 0 to 4 and 9 to 11
    // and leaves this at 15; the tail 15 to 19 follows after the loop.
    qsizetype from = 0;
    for (const QMEmbeddedURLFinderResult& result : found) {
        // Taking the larger value keeps the length passed to mid from going below zero, even if a
        // range began before the end of the previous one.
        const qsizetype start = std::max<qsizetype>(from, qsizetype(result.range.location));
        kept.append(QStringView(text).mid(from, start - from));
        from = std::max(from, qsizetype(result.range.location + result.range.length));
    }
    // Empty when the text ends with a media reference.
    kept.append(QStringView(text).mid(from));
    return kept;
}

QString QMPlainTextExporter::textOfEntries(const QList<QMEntry*>& entries, bool simpleHeaders)
{
    QString text;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text += kEntrySeparator;
        text += metadataHeader(entries[i], simpleHeaders) + bodyText(entries[i]);
    }
    return text;
}

QMStatus QMPlainTextExporter::exportEntry(QMEntry* entry, bool isFirst, QMExportOutputStream& stream)
{
    QString text = isFirst ? QString() : kEntrySeparator;
    text += metadataHeader(entry);
    // Only in the export's context, which is never saved. Without
    // attachments there is nothing to embed, and looking costs a text scan.
    const QList<QMAttachment*> attachments = entry->attachmentsArray();
    if (!attachments.isEmpty())
        entry->embedAllNonEmbeddedAttachmentsInText();
    for (QMAttachment* attachment : attachments)
        addAttachment(attachment);
    text += bodyText(entry);
    // Separator, header and body go out as one string, so a single status covers the whole entry.
    return writeString(text, stream);
}
