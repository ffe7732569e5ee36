// The analytics event builders for attachment uploads, downloads and imports, and entry uploads.
#include "core/model/UsageEvents/QMPathlogEvent.h"

// Turns key/value pairs into dictionaries and builds the media transfer events as a name with text
// properties. The transfer builders share one path: transferStatus turns the success flag into
// text and transferEvent wraps the map, so "status" reads the same in every one of them. They just
// return the record and send nothing.
QVariantMap _dictof(const std::vector<QMDictionaryPair>& pairs)
{
    QVariantMap dictionary;
    for (const auto& [key, value] : pairs) {
        // Skipped before the insert, so an absent value cannot erase an earlier one: k=1 then
        // k=invalid leaves 1, while k=1 then k=2 leaves 2.
        if (value.isValid())
            dictionary.insert(key, value);
    }
    return dictionary;
}

QVariantMap _mdictof(const std::vector<QMDictionaryPair>& pairs)
{
    return _dictof(pairs);
}

// The media transfer events are built here, beside the reports that send
// them from the sync layer, which sits below the analytics service.
namespace {

QString transferStatus(bool success)
{
    return success ? QStringLiteral("success") : QStringLiteral("failed");
}

// The properties are present even if the map is empty, unlike in trackEvent, which leaves them
// absent then.
QMPathlogEvent transferEvent(const char* name, QMap<QString, QString> properties)
{
    return QMPathlogEvent { QString::fromLatin1(name), std::move(properties) };
}

} // namespace

QMPathlogEvent QMPathlogEvent::attachmentUpload(const QString& momentType, bool success)
{
    return transferEvent("mac_attachment_upload",
        QMap<QString, QString> {
            { QStringLiteral("attachment_type"), momentType }, { QStringLiteral("status"), transferStatus(success) } });
}

QMPathlogEvent QMPathlogEvent::attachmentDownload(int mediaType, bool success)
{
    // Any value other than 1, zero and negatives included, is reported as "attachment".
    return transferEvent("mac_attachment_download",
        QMap<QString, QString> { { QStringLiteral("media_type"),
                                     mediaType == 1 ? QStringLiteral("thumbnail") : QStringLiteral("attachment") },
            { QStringLiteral("status"), transferStatus(success) } });
}

QMPathlogEvent QMPathlogEvent::entryUpload(bool success)
{
    return transferEvent(
        "mac_entry_upload", QMap<QString, QString> { { QStringLiteral("status"), transferStatus(success) } });
}

QMPathlogEvent QMPathlogEvent::attachmentImport(const QString& momentType, bool success)
{
    return transferEvent("mac_attachment_import",
        QMap<QString, QString> {
            { QStringLiteral("attachment_type"), momentType }, { QStringLiteral("status"), transferStatus(success) } });
}
