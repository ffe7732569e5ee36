// Reading an entry upload reply: the JSON line, then the stored entry, and cleaned revision IDs.
#include "core/sync/WebRecords/Entries/QMWebEntryResponseV2.h"

#include "core/sync/WebRecords/Entries/QMWebEntryCodingSupport.h"

namespace {

// The JSON line of the reply: the outcome text and the revision.
struct QMWebEntryReplyHead {
    std::optional<QString> outcome;
    QMWebRevision revision;

    void decodeJSON(QMJSONKeyedDecoder& container)
    {
        container.decode("outcome", outcome);
        container.decode("revision", revision);
    }
};

} // namespace

QMResult<QMWebEntryResponseV2> QMWebEntryResponseV2::fromReplyData(const QByteArray& data)
{
    const qsizetype lineFeed = data.indexOf('\n');
    const QByteArray head = lineFeed < 0 ? data : data.left(lineFeed);
    const QByteArray blob = lineFeed < 0 ? QByteArray() : data.mid(lineFeed + 1);
    QMResult<QMWebEntryReplyHead> decoded = QMJSONDecoder::basaltRecordDecoder().decode<QMWebEntryReplyHead>(head);
    if (!decoded)
        return decoded.error();
    return QMWebEntryResponseV2(std::move(decoded->revision), blob, decoded->outcome);
}

std::optional<qint64> QMWebEntryResponseV2::cleanRevisionID() const
{
    if (outcome != QStringLiteral("clean"))
        return std::nullopt;
    return revision.revisionID;
}
