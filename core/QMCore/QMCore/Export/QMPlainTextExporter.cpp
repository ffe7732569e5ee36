#include "QMCore/Export/QMPlainTextExporter.h"

#include "QMCore/Editor/QMAttributedStringMarkdownConverter.h"
#include "QMCore/Editor/QMEmbeddedURLFinder.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Import/QMLocalizedDateFormatter.h"
#include "QMCore/Import/QMLocationFormatter.h"
#include "QMCore/Import/QMWeatherFormatter.h"
#include "QMCore/Places/QMLocation.h"
#include "QMCore/Places/QMWeather.h"
#include "QMCore/Localization/QMLocalizedString.h"
#include "QMCore/Sharing/QMParticipant.h"

namespace {

const QString kEntrySeparator = QStringLiteral("\n\n");

QString longDateAndTime(const QDateTime& date, const std::optional<QTimeZone>& zone)
{
    QMLocalizedDateFormatter formatter;
    formatter.setDateStyle(QMLocalizedDateFormatter::Style::longStyle);
    formatter.setTimeStyle(QMLocalizedDateFormatter::Style::longStyle);
    formatter.setTimeZone(zone);
    return formatter.stringFromDate(date.isValid() ? date : QDateTime::currentDateTimeUtc());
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
    lines.append(headerLine(QMCoreLocalizedString(QStringLiteral("Date"),
                                                  QStringLiteral("Label that is shown next to the entry's date.")),
                            longDateAndTime(entry->creationDate(), zone.isValid() ? std::optional(zone) : std::nullopt)));
    if (QMWeather* weather = entry->weather()) {
        lines.append(headerLine(QMCoreLocalizedString(QStringLiteral("Weather"),
                                                      QStringLiteral("Label that is shown next to the entry's weather.")),
                                QMWeatherFormatter().stringFromWeather(weather)));
    }
    if (QMLocation* location = entry->location()) {
        lines.append(headerLine(
            QMCoreLocalizedString(QStringLiteral("Location"),
                                  QStringLiteral("Label that is shown next to the location that a user added to the entry.")),
            QMLocationFormatter().stringForObjectValue(location)));
    }
    if (QMParticipant* author = entry->creatorParticipant(); author && !author->name().isEmpty()) {
        lines.append(headerLine(QMCoreLocalizedString(QStringLiteral("Author"),
                                                      QStringLiteral("Label that is shown next to the name of the entry's author.")),
                                author->name()));
    }
    return lines.join(u'\n') + kEntrySeparator;
}

QString QMPlainTextExporter::bodyText(QMEntry* entry)
{
    const QString markdown = QMAttributedStringMarkdownConverter::unescapeCommonSyntaxChars(entry->markdownText());
    return QMEmbeddedURLFinder::finderForQuillmarkMomentTypes().removeEmbeddedURLs(markdown);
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
    // Only in the export's context, which is never saved.
    entry->embedAllNonEmbeddedAttachmentsInText();
    for (QMAttachment* attachment : entry->attachmentsArray())
        addAttachment(attachment);
    text += bodyText(entry);
    return writeString(text, stream);
}
