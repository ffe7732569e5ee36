#pragma once
// A clean shared keychain and a log recorder for the key-management tests.

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/keychain/Keychain.h"
#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <memory>

namespace keychain_test {

// A keychain that cannot be reached (a locked keyring, a damaged store):
// every operation fails with KeychainErrorUnavailable, and every attempt to
// change it is counted.
class UnavailableKeychainBackend : public platform::KeychainBackend {
public:
    QString name() const override { return QStringLiteral("unavailable"); }
    QMStatus add(const platform::KeychainItem&) override { return change(); }
    QMResult<std::vector<platform::KeychainItem>> findAll(const platform::KeychainQuery&) const override
    {
        return failure();
    }
    QMStatus update(const platform::KeychainQuery&, const platform::KeychainItemChanges&) override { return change(); }
    QMStatus remove(const platform::KeychainQuery&) override { return change(); }
    QMStatus replace(const platform::KeychainQuery&, const platform::KeychainItem&) override { return change(); }

    int changeAttempts() const { return m_changes; }

private:
    static QMError failure() { return platform::keychainError(platform::KeychainErrorUnavailable); }
    QMStatus change()
    {
        ++m_changes;
        return failure();
    }
    std::atomic<int> m_changes { 0 };
};

// Empties the shared keychain (and repairs it when a test damaged it) before
// and after each test, and records the log.
class SharedKeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset();
        m_logger = std::make_shared<testsupport::RecordingLogger>();
        platform::Log::addLogger(m_logger);
    }
    void TearDown() override
    {
        platform::Keychain::setSharedBackend(nullptr);
        platform::Log::removeLogger(m_logger);
        platform::AtomicFile::setHooks({});
        reset();
    }

    static platform::Keychain& keychain() { return platform::Keychain::shared(); }

    static void reset()
    {
        if (!keychain().findAll({}).ok()) {
            QFile::remove(keychain().storePath());
            QFile::remove(keychain().keyPath());
        }
        (void)keychain().remove({});
    }

    // Makes the shared keychain unreachable until the test ends.
    std::shared_ptr<UnavailableKeychainBackend> makeKeychainUnavailable()
    {
        auto backend = std::make_shared<UnavailableKeychainBackend>();
        platform::Keychain::setSharedBackend(backend);
        return backend;
    }

    // Makes every later change of the shared keychain fail.
    static void failWrites()
    {
        platform::AtomicFile::setHooks({ [](const QString&) { return EIO; } });
    }

    // Damages the shared store so that it cannot be read.
    static void damageStore()
    {
        platform::KeychainItem placeholder;
        placeholder.service = QStringLiteral("placeholder");
        ASSERT_TRUE(keychain().add(placeholder).ok());
        ASSERT_TRUE(platform::AtomicFile::write(keychain().storePath(), "damaged", 0600).ok());
    }

    QStringList logLines() const
    {
        platform::Log::flush();
        return m_logger->lines();
    }
    // The log lines that contain `text`.
    QStringList linesWith(const QString& text) const { return logLines().filter(text); }

    std::shared_ptr<testsupport::RecordingLogger> m_logger;
};

} // namespace keychain_test
