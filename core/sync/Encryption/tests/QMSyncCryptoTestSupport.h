#pragma once
// Fixtures for the crypto service and key syncer tests: a key store in
// memory (generation answers on the given queue, like the real store), a
// test store with a signed-in user, and RSA pairs distinct within a test.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Encryption/KeyStore/P12Handler.h"
#include "core/sync/Encryption/KeyStore/QMSyncCryptoKeyStore.h"
#include "core/sync/Encryption/tests/QMTestKeyPairs.h"
#include "core/entities/Users/QMUser.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <functional>

namespace crypto_test {

// A pair distinct from every other this gave during the running test; a
// later test may be given it again.
inline std::shared_ptr<CryptoKeyPair> newPair()
{
    return std::make_shared<CryptoKeyPair>(encryption_test::freshKeyPair().release());
}

// A pair made for this process alone, for a key a test file keeps in a
// static for all its tests: newPair() would give a later test it again.
inline std::shared_ptr<CryptoKeyPair> processWidePair()
{
    return std::make_shared<CryptoKeyPair>(encryption_test::processKeyPair().release());
}

class MemoryKeyStore : public QMSyncCryptoKeyStore {
public:
    struct Stored {
        CryptoKeyID keyID;
        std::shared_ptr<CryptoKeyPair> pair;
    };

    // Adds `pair` under `usage`; returns its key ID.
    CryptoKeyID add(const CryptoKeyUsage& usage, std::shared_ptr<CryptoKeyPair> pair)
    {
        QMutexLocker lock(&m_mutex);
        const CryptoKeyID keyID(usage, *pair->keyFingerprint());
        m_keys.append({ keyID, std::move(pair) });
        return keyID;
    }
    CryptoKeyID addNew(const CryptoKeyUsage& usage) { return add(usage, newPair()); }
    // Lists a key of `usage` whose pair does not load (its file or the
    // store's vault key out of reach).
    CryptoKeyID addUnloadable(const CryptoKeyUsage& usage)
    {
        QMutexLocker lock(&m_mutex);
        const CryptoKeyID keyID(usage, QStringLiteral("00aa%1").arg(m_keys.size()));
        m_keys.append({ keyID, nullptr });
        return keyID;
    }

    // Drops every key of `usage`, as if it had never reached this device.
    void forget(const CryptoKeyUsage& usage)
    {
        QMutexLocker lock(&m_mutex);
        m_keys.removeIf([&](const Stored& stored) { return stored.keyID.keyUsage == usage; });
    }

    int generations() const { return m_generations; }
    int imports() const { return m_imports; }
    // Makes every later generation fail.
    void failGenerations() { m_failGenerations = true; }
    // Makes every later generation never answer.
    void holdGenerations() { m_holdGenerations = true; }

    std::shared_ptr<CryptoKeyPair> existingKeyPairWithFingerprint(const QString& fingerprint) override
    {
        QMutexLocker lock(&m_mutex);
        for (const Stored& stored : m_keys) {
            if (stored.keyID.keyFingerprint == fingerprint.toLower() && stored.pair)
                return stored.pair;
        }
        return nullptr;
    }
    QList<CryptoKeyID> existingKeyIDsForKeyUsage(const CryptoKeyUsage& usage) override
    {
        QMutexLocker lock(&m_mutex);
        QList<CryptoKeyID> keyIDs;
        for (const Stored& stored : m_keys) {
            if (stored.keyID.keyUsage == usage)
                keyIDs.append(stored.keyID);
        }
        return keyIDs;
    }
    std::shared_ptr<CryptoKeyPair> existingKeyPairForKeyID(const CryptoKeyID& keyID) override
    {
        QMutexLocker lock(&m_mutex);
        for (const Stored& stored : m_keys) {
            if (stored.keyID == keyID)
                return stored.pair;
        }
        return nullptr;
    }
    QList<CryptoKeyID> listAvailableKeys() override
    {
        QMutexLocker lock(&m_mutex);
        QList<CryptoKeyID> keyIDs;
        for (const Stored& stored : m_keys)
            keyIDs.append(stored.keyID);
        return keyIDs;
    }
    KeyPairResult importKeyPairForKeyUsage(const CryptoKeyUsage& usage, const QByteArray& pem) override
    {
        std::shared_ptr<CryptoKeyPair> pair = CryptoKeyPair::fromPrivateKeyPEM(pem);
        if (!pair)
            return QMError::fromRecord(QStringLiteral("MemoryKeyStore"), 1,
                { { QMLocalizedDescriptionKey, QStringLiteral("unreadable PEM") } });
        ++m_imports;
        add(usage, pair);
        return pair;
    }
    void generateKeyPairForKeyUsage(const CryptoKeyUsage& usage, platform::DispatchQueue completionQueue,
        std::function<void(KeyPairResult)> completion) override
    {
        ++m_generations;
        if (m_holdGenerations) {
            QMutexLocker lock(&m_mutex);
            m_held.push_back(std::move(completion));
            return;
        }
        if (m_failGenerations) {
            completionQueue.async([completion] {
                completion(QMError::fromRecord(
                    QStringLiteral("MemoryKeyStore"), 2, { { QMLocalizedDescriptionKey, QStringLiteral("no keys") } }));
            });
            return;
        }
        std::shared_ptr<CryptoKeyPair> pair = newPair();
        add(usage, pair);
        completionQueue.async([completion, pair] { completion(pair); });
    }

private:
    mutable QMutex m_mutex;
    QList<Stored> m_keys;
    std::atomic<int> m_generations { 0 };
    std::atomic<int> m_imports { 0 };
    std::atomic<bool> m_failGenerations { false };
    std::atomic<bool> m_holdGenerations { false };
    std::vector<std::function<void(KeyPairResult)>> m_held;
};

// Inserts the signed-in user with `userID` into the store's main context and
// saves.
inline QMUser* signIn(QMTestStore& store, const QString& userID)
{
    QMUser* user = QMUser::insertInManagedObjectContext(&store.mainContext());
    user->setUserID(userID);
    QMTestStore::save(store.mainContext());
    return user;
}

} // namespace crypto_test
