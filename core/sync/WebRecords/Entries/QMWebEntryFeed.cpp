// Entry feed records: their cursor text and JSON coding, and revision dates in readable form.
#include "core/sync/WebRecords/Entries/QMWebEntryFeed.h"

#include "core/foundation/Support/QMISO8601.h"
#include "core/sync/WebRecords/Entries/QMWebEntryCodingSupport.h"

#include <QLocale>
#include <QRegularExpression>

// ---- Feed record --------------------------------------------------------

std::optional<QString> QMWebFeedRecordV2::cursorString() const
{
    if (!cursor)
        return std::nullopt;
    return QString::number(*cursor);
}

// The revision is decoded by hand because it is held through a shared pointer; the members listed
// in jsonFields() follow.
void QMWebFeedRecordV2::decodeJSON(QMJSONKeyedDecoder& container)
{
    std::optional<QMWebRevision> decoded;
    // Returns before anything is assigned, so a revision that fails to decode leaves this record's
    // members as they were.
    if (!container.decode("revision", decoded))
        return;
    // A missing revision resets the pointer, so a record that is decoded into again does not keep
    // its earlier revision.
    revision = decoded ? std::make_shared<QMWebRevision>(std::move(*decoded)) : nullptr;
    QMJSONDecodeFields(container, *this);
}

void QMWebFeedRecordV2::encodeJSON(QMJSONKeyedEncoder& container) const
{
    if (revision)
        container.encode("revision", *revision);
    QMJSONEncodeFields(container, *this);
}

// ---- Revision list element ----------------------------------------------

std::optional<QDateTime> QMWebEntryRevision::date() const
{
    return QMISO8601Parse(dateString, QMISO8601MillisecondsOffset);
}

std::optional<QString> QMWebEntryRevision::readableDate() const
{
    const std::optional<QDateTime> parsed = date();
    if (!parsed)
        return std::nullopt;
    const QLocale locale;
    // The pattern fixes the order of the parts; the locale supplies the day and month names. At
    // two hours ahead of UTC, 14:05 +0000 reads "4:05 PM".
    return locale.toString(parsed->toLocalTime(), QStringLiteral("ddd, MMM d yyyy h:mm AP"));
}
