#pragma once
// The records of a journal's entry feed: each line of the feed is one
// record carrying one revision and the feed position reached with it,
// optionally followed by the entry's payload bytes (the stream itself is read
// by QMSyncFeedParser). Also one element of an entry's revision list.
// Neither record is lenient.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"
#include "core/sync/WebRecords/Entries/QMWebRevision.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QMCORESYNC_EXPORT QMWebFeedRecordV2 {
public:
    static constexpr const char* jsonTypeName = "QMWebFeedRecordV2";

    std::shared_ptr<QMWebRevision> revision;
    std::optional<qint64> cursor;
    // Content bytes that follow the record's line; none unless positive.
    std::optional<qint64> contentLength;
    // As the server reports it; the parser does not consult it.
    std::optional<bool> encrypted;

    // The decimal text of `cursor`; none without one.
    std::optional<QString> cursorString() const;
    bool announcesContent() const { return contentLength && *contentLength > 0; }
    // The members that map one to one onto keys; the rest is coded by hand.
    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "cursor", &QMWebFeedRecordV2::cursor },
            QMJSONField { "contentLength", &QMWebFeedRecordV2::contentLength },
            QMJSONField { "encrypted", &QMWebFeedRecordV2::encrypted });
    }

    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;
};

// One element of an entry's revision list: the identifier to fetch it by
// and its time as text ("date" on the wire).
struct QMCORESYNC_EXPORT QMWebEntryRevision {
    static constexpr const char* jsonTypeName = "QMWebEntryRevision";

    QString id;
    QString dateString;

    // `dateString` read as "yyyy-MM-dd'T'HH:mm:ss.SSSZ" (exactly three
    // fraction digits and a zone offset such as +0000 or -0530); none
    // otherwise.
    std::optional<QDateTime> date() const;
    // The date as a localised medium date and time; none without a date.
    std::optional<QString> readableDate() const;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(
            QMJSONField { "id", &QMWebEntryRevision::id }, QMJSONField { "date", &QMWebEntryRevision::dateString });
    }
    bool operator==(const QMWebEntryRevision& other) const = default;
};
