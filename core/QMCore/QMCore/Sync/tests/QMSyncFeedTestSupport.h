#pragma once
// Fixtures for the entry feed tests: a decryptor that reads plain entry JSON
// and fails on demand, and feed bodies built record by record.

#include "QMCore/SyncRecords/QMSyncError.h"
#include "QMCore/Sync/QMSyncFeedEntryDecrypting.h"

#include <QByteArray>
#include <QList>

#include <atomic>

namespace feed_test {

// Reads payloads as plain entry JSON. A payload "fail:<n>" fails with the
// sync error n; "fail:other" fails with an error of another domain. A
// payload "sealed:<json>" stands for an encrypted one; where encryption is
// required, any other payload is refused as contentNotEncrypted.
class FakeDecryptor : public QMSyncFeedEntryDecrypting {
public:
    QMResult<QMWebEntry> decryptedEntry(const QByteArray& payload, bool requiresEncryption) override
    {
        ++calls;
        lastRequiresEncryption = requiresEncryption;
        if (payload == "fail:other")
            return QMError::withDescription(QStringLiteral("FeedTest"), 7, QStringLiteral("not a sync error"));
        if (payload.startsWith("fail:"))
            return QMSyncErrorMake(static_cast<QMSyncError>(payload.mid(5).toInt()));
        if (payload.startsWith("sealed:"))
            return QMWebEntry::fromJSONData(payload.mid(7));
        if (requiresEncryption)
            return QMSyncErrorMake(QMSyncError::contentNotEncrypted);
        return QMWebEntry::fromJSONData(payload);
    }

    std::atomic<int> calls { 0 };
    std::atomic<bool> lastRequiresEncryption { false };
};

inline QByteArray entryJSON(const QByteArray& entryID)
{
    return R"({"id":")" + entryID + R"(","body":"line one\nline two"})";
}

// A record line announcing `payload`, then the payload.
inline QByteArray entryRecord(qint64 cursor, const QByteArray& entryID, const QByteArray& payload)
{
    return R"({"cursor":)" + QByteArray::number(cursor) + R"(,"revision":{"type":"update","entryId":")" + entryID
        + R"("},"contentLength":)" + QByteArray::number(payload.size()) + "}\n" + payload;
}

inline QByteArray entryRecord(qint64 cursor, const QByteArray& entryID)
{
    return entryRecord(cursor, entryID, entryJSON(entryID));
}

// A record line without payload: a deletion.
inline QByteArray deletionRecord(qint64 cursor, const QByteArray& entryID)
{
    return R"({"cursor":)" + QByteArray::number(cursor) + R"(,"revision":{"type":"delete","entryId":")" + entryID
        + R"(","purgeCompleted":1700000000000}})"
          "\n";
}

} // namespace feed_test
