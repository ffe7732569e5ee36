#pragma once
// Fixtures for the entry feed tests: a decryptor that reads plain entry JSON
// and fails on demand, and feed bodies built record by record.

#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/Feed/QMSyncFeedEntryDecrypting.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace feed_test {

// Reads payloads as plain entry JSON. A payload "fail:<n>" fails with the
// sync error n; "fail:other" fails with an error of another domain. A
// payload "sealed:<json>" stands for an encrypted one; where encryption is
// required, any other payload is refused as contentNotEncrypted. With
// `concurrent` set it takes calls from several threads at once, and a
// payload "meet:<json>" is opened only once another thread is inside a
// "meet:" payload too (a "meet:" payload alone waits ten seconds, then fails
// with another domain's error).
class FakeDecryptor : public QMSyncFeedEntryDecrypting {
public:
    explicit FakeDecryptor(bool concurrent = false)
        : m_concurrent(concurrent)
    {
    }

    bool opensConcurrently() const override { return m_concurrent; }

    QMResult<QMWebEntry> decryptedEntry(const QByteArray& payload, bool requiresEncryption) override
    {
        ++calls;
        lastRequiresEncryption = requiresEncryption;
        if (payload.startsWith("meet:")) {
            std::unique_lock lock(m_meetingLock);
            ++m_inMeeting;
            m_meeting.notify_all();
            if (!m_meeting.wait_for(lock, std::chrono::seconds(10), [this] { return m_inMeeting >= 2; }))
                return QMError::fromRecord(
                    QStringLiteral("FeedTest"), 8, { { QMLocalizedDescriptionKey, QStringLiteral("opened alone") } });
            return QMWebEntry::fromJSONData(payload.mid(5));
        }
        if (payload == "fail:other")
            return QMError::fromRecord(
                QStringLiteral("FeedTest"), 7, { { QMLocalizedDescriptionKey, QStringLiteral("not a sync error") } });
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

private:
    const bool m_concurrent;
    std::mutex m_meetingLock;
    std::condition_variable m_meeting;
    int m_inMeeting = 0;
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
