#pragma once
// Shared pieces of the record-sync tests: sync logging switched on and
// captured for one test, and a stand-in crypto service whose sealed form is
// a recognisable blob (the magic, a key byte, padding to the smallest blob
// size, then the content bytes), so tests can see which bytes travel.

#include "QMCore/Logging/QMLog.h"
#include "QMCore/Preferences/QMPrefs.h"
#include "QMCore/Store/tests/LogCapture.h"
#include "QMCore/Sync/QMSyncError.h"
#include "QMCore/SyncRecords/QMWebRecordCrypting.h"
#include "QMCore/WebRecords/QMWebNamedRegion.h"

#include <gtest/gtest.h>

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
class SyncLogging {
public:
    SyncLogging()
    {
        m_savedLevel = QMLogFormatter::defaultFormatter()->logLevel();
        if (!QMPrefs::sharedPrefs()) {
            auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(
                QStringLiteral("com.quillmark.tests.recordsync"), QStringLiteral("QM"));
            if (prefs.ok())
                QMPrefs::setSharedPrefs(*prefs);
        }
        m_savedSwitch = QMPrefs::sharedPrefs()->dev_shouldShowSyncLogging();
        QMPrefs::sharedPrefs()->setDev_shouldShowSyncLogging(true);
        QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    }
    ~SyncLogging()
    {
        QMPrefs::sharedPrefs()->setDev_shouldShowSyncLogging(m_savedSwitch);
        QMLogFormatter::defaultFormatter()->setLogLevel(m_savedLevel);
    }
    SyncLogging(const SyncLogging&) = delete;
    SyncLogging& operator=(const SyncLogging&) = delete;

    QStringList messages() const { return m_capture.messages(); }
    bool logged(const QString& text) const { return messages().contains(text); }

private:
    unsigned long m_savedLevel = 0;
    bool m_savedSwitch = false;
    storeside::LogCapture m_capture;
};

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
            return QMError::withDescription(QStringLiteral("FakeCrypto"), 20, QStringLiteral("no content key"));
        if (sealInTheClear)
            return contentJSON;
        return seal(contentJSON);
    }
    QMResult<QByteArray> decryptedWebContent(const QByteArray& data) override
    {
        ++opened;
        if (!data.startsWith("Q7"))
            return data;
        if (data.size() < 48 || data.at(2) != knownKey)
            return QMSyncErrorMake(QMSyncError::journalKeyNotDownloaded);
        return data.mid(48);
    }

    int sealed = 0;
    int opened = 0;
    bool failSealing = false;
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
