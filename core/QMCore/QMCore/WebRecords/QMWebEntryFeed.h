#pragma once
// The entry feed of a journal: a stream of JSON lines, each a feed record
// carrying one revision and the feed position reached with it, optionally
// followed by the entry's content bytes. Also one element of an entry's
// revision list. Neither record is lenient.

#include "QMCore/WebRecords/QMJSONCodable.h"
#include "QMCore/WebRecords/QMWebRevision.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMWebFeedRecordV2 {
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

    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;
};

// One element of an entry's revision list: the identifier to fetch it by
// and its time as text ("date" on the wire).
struct QMWebEntryRevision {
    static constexpr const char* jsonTypeName = "QMWebEntryRevision";

    QString id;
    QString dateString;

    // `dateString` read as "yyyy-MM-dd'T'HH:mm:ss.SSSZ" (exactly three
    // fraction digits and a zone offset such as +0000 or -0530); none
    // otherwise.
    std::optional<QDateTime> date() const;
    // The date as a localised medium date and time; none without a date.
    std::optional<QString> readableDate() const;

    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;
    bool operator==(const QMWebEntryRevision& other) const = default;
};

// Reads a feed stream as it arrives. Each record is one line ending in a
// line feed; a record whose contentLength is positive is followed directly
// by exactly that many content bytes, which become its revision's entry.
// Empty lines are skipped. The first line that does not decode, a record
// that announces content without a revision, or content that yields no
// entry (unless the content-failure handler skips it) ends the reading
// with that error; every later call returns it.
class QMWebEntryFeedParser {
public:
    // Turns content bytes into an entry: the crypto service's decryption
    // when the journal is encrypted; the plain basalt decoding by default.
    using ContentDecoder = std::function<QMResult<QMWebEntry>(const QByteArray& content)>;

    // Asked when a record's content yields no entry: true drops that record
    // (its content is consumed) and reading goes on, for content the sync
    // engine skips (an undecryptable entry); false, or no handler, ends the
    // reading with the error.
    using ContentFailureHandler = std::function<bool(const QMError& error)>;

    explicit QMWebEntryFeedParser(ContentDecoder contentDecoder = {}, bool ignoreDeletions = false);

    void setContentFailureHandler(ContentFailureHandler handler) { m_contentFailureHandler = std::move(handler); }

    // Consumes more of the stream.
    QMStatus append(const QByteArray& bytes);
    // The stream ended: a last line without line feed is still read; a
    // record whose content is cut short is an error.
    QMStatus finish();

    // The records completed so far, in stream order, handed over once.
    QList<std::shared_ptr<QMWebFeedRecordV2>> takeRecords();

    // The whole stream at once.
    static QMResult<QList<std::shared_ptr<QMWebFeedRecordV2>>> parse(
        const QByteArray& stream, ContentDecoder contentDecoder = {}, bool ignoreDeletions = false);

private:
    QMStatus consume();
    QMStatus readLine(const QByteArray& line);
    QMStatus complete(std::shared_ptr<QMWebFeedRecordV2> record);
    QMStatus failWith(const QMError& error);

    ContentDecoder m_contentDecoder;
    ContentFailureHandler m_contentFailureHandler;
    bool m_ignoreDeletions = false;
    QByteArray m_buffer;
    // The record whose content is still arriving, and how much is missing.
    std::shared_ptr<QMWebFeedRecordV2> m_pending;
    qint64 m_pendingLength = 0;
    QList<std::shared_ptr<QMWebFeedRecordV2>> m_records;
    std::optional<QMError> m_error;
};
