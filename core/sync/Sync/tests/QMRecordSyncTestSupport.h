#pragma once
// Shared pieces of the record-sync tests: sync logging switched on and
// captured for one test, and a stand-in crypto service whose sealed form is
// a recognisable blob (the magic, a key byte, padding to the smallest blob
// size, then the content bytes), so tests can see which bytes travel.

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/model/SyncRecords/RecordSync/QMWebRecordCrypting.h"
#include "core/sync/WebRecords/Records/QMWebNamedRegion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace recordsynctest {

// A full named-region content: "Home" at 51.5, -0.25.
inline QMWebNamedRegion homeRegion()
{
    QMWebNamedRegion region;
    region.name = QStringLiteral("Home");
    region.latitude = 51.5;
    region.longitude = -0.25;
    return region;
}

// Sync logging on at every level for the fixture's lifetime.
using SyncLogging = QMSyncLogCapture;

class FakeCrypto : public QMWebRecordCrypting {
public:
    static constexpr char knownKey = 'K';

    // The blob of `plain` sealed under the key byte `key`.
    static QByteArray seal(const QByteArray& plain, char key = knownKey)
    {
        QByteArray blob("Q7");
        blob.append(key);
        blob.append(QByteArray(45, '.'));
        return blob + plain;
    }

    QMResult<QByteArray> encryptedWebContent(const QByteArray& contentJSON) override
    {
        ++sealed;
        if (failSealing)
            return QMSyncErrorMake(QMSyncError::noActiveContentKey);
        if (sealInTheClear)
            return contentJSON;
        return seal(contentJSON);
    }
    QMResult<QByteArray> decryptedWebContent(const QByteArray& data) override
    {
        ++opened;
        if (!data.startsWith("Q7"))
            return data;
        if (failOpening || data.size() < 48 || data.at(2) != knownKey)
            return QMSyncErrorMake(QMSyncError::journalKeyNotDownloaded);
        return data.mid(48);
    }

    int sealed = 0;
    int opened = 0;
    // Sealing is refused as on an account without a content key yet.
    std::atomic<bool> failSealing { false };
    // Every sealed blob reads as sealed under a key not held here.
    std::atomic<bool> failOpening { false };
    bool sealInTheClear = false;
};

// Installs a crypto service as the shared one for one test.
class SharedCrypto {
public:
    explicit SharedCrypto(std::shared_ptr<QMWebRecordCrypting> service)
        : m_saved(QMWebRecordCrypting::shared())
    {
        QMWebRecordCrypting::setShared(std::move(service));
    }
    ~SharedCrypto() { QMWebRecordCrypting::setShared(std::move(m_saved)); }
    SharedCrypto(const SharedCrypto&) = delete;
    SharedCrypto& operator=(const SharedCrypto&) = delete;

private:
    std::shared_ptr<QMWebRecordCrypting> m_saved;
};

} // namespace recordsynctest
