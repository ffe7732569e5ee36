/*
 * Turns a journal's feed stream into records, and reads the dates of revision list elements. Bytes
 * given to append gather in a buffer, from which consume takes lines and content blocks in turn:
 * readLine decodes a line, and complete queues the record at once or after its content has
 * arrived. The pending record decides which of the two the next bytes are. finish must follow the
 * last append, and takeRecords may be called in between. A failure is kept and ends the reading
 * for good.
 */
#include "QMCore/WebRecords/QMWebEntryFeed.h"

#include "QMCore/WebRecords/QMJSONPrimitives.h"
#include "QMCore/WebRecords/QMWebEntryCodingSupport.h"

#include <QLocale>
#include <QRegularExpression>

#include <utility>

// ---- Feed record --------------------------------------------------------

std::optional<QString> QMWebFeedRecordV2::cursorString() const
{
    if (!cursor)
        return std::nullopt;
    return QString::number(*cursor);
}

void QMWebFeedRecordV2::decodeJSON(QMJSONKeyedDecoder& container)
{
    std::optional<QMWebRevision> decoded;
    if (!container.decode("revision", decoded))
        return;
    // An absent revision becomes a null pointer, which readLine and complete test for before they
    // use it.
    revision = decoded ? std::make_shared<QMWebRevision>(std::move(*decoded)) : nullptr;
    container.decode("cursor", cursor);
    container.decode("contentLength", contentLength);
    container.decode("encrypted", encrypted);
}

void QMWebFeedRecordV2::encodeJSON(QMJSONKeyedEncoder& container) const
{
    // A null revision is left out of the object altogether.
    if (revision)
        container.encode("revision", *revision);
    container.encode("cursor", cursor);
    container.encode("contentLength", contentLength);
    container.encode("encrypted", encrypted);
}

// ---- Revision list element ----------------------------------------------

std::optional<QDateTime> QMWebEntryRevision::date() const
{
    // Built once and shared by later calls. "2024-03-05T14:07:09.250-0530" matches; the same text
    // with "Z" or "-05:30" at its end does not. The pattern checks digits only, so a month of 13
    // passes it and is left to QMJSONDateFromMatch.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})\\.(\\d{3})([+-])(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(dateString);
    if (!match.hasMatch())
        return std::nullopt;
    return QMJSONDateFromMatch(match);
}

std::optional<QString> QMWebEntryRevision::readableDate() const
{
    const std::optional<QDateTime> parsed = date();
    if (!parsed)
        return std::nullopt;
    // The time is shown in the machine's own zone, not in the offset the server sent. The order of
    // the parts is fixed; the default locale supplies the day, month and AM/PM names.
    const QLocale locale;
    return locale.toString(parsed->toLocalTime(), QStringLiteral("ddd, MMM d yyyy h:mm AP"));
}

void QMWebEntryRevision::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("id", id);
    container.decode("date", dateString);
}

void QMWebEntryRevision::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("id", id);
    container.encode("date", dateString);
}

// ---- Stream parser ------------------------------------------------------

QMWebEntryFeedParser::QMWebEntryFeedParser(ContentDecoder contentDecoder, bool ignoreDeletions)
    : m_contentDecoder(std::move(contentDecoder))
    , m_ignoreDeletions(ignoreDeletions)
{
    // An empty function would throw when called, so the plain decoding takes its place here and
    // consume can call the decoder without a test.
    if (!m_contentDecoder)
        m_contentDecoder = [](const QByteArray& content) { return QMWebEntry::fromJSONData(content); };
}

QMStatus QMWebEntryFeedParser::failWith(const QMError& error)
{
    // Unread input is dropped because the stream can't be picked up again after an error. Records
    // already completed stay in m_records and can still be taken.
    m_error = error;
    m_buffer.clear();
    m_pending.reset();
    return error;
}

QMStatus QMWebEntryFeedParser::append(const QByteArray& bytes)
{
    if (m_error)
        return *m_error;
    m_buffer.append(bytes);
    return consume();
}

QMStatus QMWebEntryFeedParser::consume()
{
    // Marks how much of the buffer has been used. Say a 40-byte line, line feed included,
    // announces 100 content bytes and 90 bytes are buffered: the line is read, only 50 bytes
    // remain, and the loop stops. Those 50 are kept; 60 more make 110, so the content is complete
    // and 10 bytes begin the next line.
    qsizetype position = 0;
    QMStatus status;
    while (status && position < m_buffer.size()) {
        if (m_pending) {
            const qint64 available = m_buffer.size() - position;
            if (available < m_pendingLength)
                break;
            // The length came from the server as 64 bits. It is narrowed only now that it is known
            // to be no larger than what the buffer holds.
            const QByteArray content = m_buffer.mid(position, static_cast<qsizetype>(m_pendingLength));
            position += static_cast<qsizetype>(m_pendingLength);
            // The pending state is cleared before decoding, so that if the handler skips this
            // content the loop goes on with the next line.
            std::shared_ptr<QMWebFeedRecordV2> record = std::move(m_pending);
            m_pending.reset();
            m_pendingLength = 0;
            QMResult<QMWebEntry> entry = m_contentDecoder(content);
            if (!entry) {
                if (m_contentFailureHandler && m_contentFailureHandler(entry.error()))
                    continue;
                return failWith(entry.error());
            }
            // The revision can't be null here, since readLine refuses to make a record pending
            // without one.
            record->revision->entry = std::make_shared<QMWebEntry>(std::move(*entry));
            status = complete(std::move(record));
            continue;
        }
        const qsizetype lineFeed = m_buffer.indexOf('\n', position);
        if (lineFeed < 0)
            break;
        const QByteArray line = m_buffer.mid(position, lineFeed - position);
        position = lineFeed + 1;
        status = readLine(line);
    }
    // After a failure failWith has already emptied the buffer, so position no longer refers to
    // anything in it.
    if (!status)
        return status;
    // Used bytes are removed once per call rather than per record, which saves moving the rest of
    // the buffer each time.
    m_buffer.remove(0, position);
    return {};
}

QMStatus QMWebEntryFeedParser::readLine(const QByteArray& line)
{
    if (line.isEmpty())
        return {};
    QMResult<QMWebFeedRecordV2> decoded = QMJSONDecoder::basaltRecordDecoder().decode<QMWebFeedRecordV2>(line);
    if (!decoded)
        return failWith(decoded.error());
    auto record = std::make_shared<QMWebFeedRecordV2>(std::move(*decoded));
    if (!record->announcesContent())
        return complete(std::move(record));
    // Checked before the record becomes pending, because consume stores the entry in the revision
    // without testing it again.
    if (!record->revision)
        return failWith(QMJSONCodingError::dataCorrupted({ QMJSONCodingKey::key(QStringLiteral("revision")) },
            QStringLiteral("A feed record announces content but carries no revision."))
                            .toError());
    m_pendingLength = *record->contentLength;
    m_pending = std::move(record);
    return {};
}

QMStatus QMWebEntryFeedParser::complete(std::shared_ptr<QMWebFeedRecordV2> record)
{
    // Only a revision that is both deleted and purged is dropped; a plain deletion is still
    // delivered. The dropped record's cursor goes with it, so the caller doesn't see that feed
    // position.
    if (m_ignoreDeletions && record->revision && record->revision->isDelete() && record->revision->isPurged())
        return {};
    m_records.append(std::move(record));
    return {};
}

QMStatus QMWebEntryFeedParser::finish()
{
    if (m_error)
        return *m_error;
    // append takes content as soon as it is complete, so a record still pending here was cut
    // short.
    if (m_pending)
        return failWith(
            QMJSONCodingError::dataCorrupted({}, QStringLiteral("The feed ended inside the content of a record."))
                .toError());
    // What remains can only be a last line without a line feed, as consume has read all the
    // others.
    if (!m_buffer.isEmpty()) {
        const QByteArray last = m_buffer;
        m_buffer.clear();
        QMStatus status = readLine(last);
        if (!status)
            return status;
        // That last line used up the stream, so any content it announces can't follow.
        if (m_pending)
            return failWith(
                QMJSONCodingError::dataCorrupted({}, QStringLiteral("The feed ended inside the content of a record."))
                    .toError());
    }
    return {};
}

QList<std::shared_ptr<QMWebFeedRecordV2>> QMWebEntryFeedParser::takeRecords() { return std::exchange(m_records, {}); }

QMResult<QList<std::shared_ptr<QMWebFeedRecordV2>>> QMWebEntryFeedParser::parse(
    const QByteArray& stream, ContentDecoder contentDecoder, bool ignoreDeletions)
{
    QMWebEntryFeedParser parser(std::move(contentDecoder), ignoreDeletions);
    QMStatus status = parser.append(stream);
    if (status)
        status = parser.finish();
    // An error gives up the whole result, including records that were completed before it.
    if (!status)
        return status.error();
    return parser.takeRecords();
}
