#pragma once
// RSA key pairs for the encryption tests. Generating a 2048-bit key takes
// about a quarter of a second, so the tests take fixed keys
// (QMTestKeyMaterial.h) and generate only when those run out, except where
// the generated key is what a test checks.

#include "core/sync/Encryption/KeyStore/P12Handler.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/tests/QMTestKeyMaterial.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

namespace encryption_test {

namespace detail {

// The fixed keys are split in two: the first ones are handed out again to
// each test (freshKeyPair), the rest once per process (processKeyPair), so
// a key of one kind is never a key of the other.
inline constexpr std::size_t kFreshFixedKeys = 8;

inline QMPKey fixedKey(std::size_t index)
{
    const char* pem = kTestPrivateKeyPEMs[index];
    BIO* bio = BIO_new_mem_buf(pem, int(std::strlen(pem)));
    QMPKey key(bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr);
    BIO_free(bio);
    Q_ASSERT(key);
    return key;
}

} // namespace detail

// A 2048-bit key pair no other call of this returned in this process, for a
// key a test file keeps (in a static) for all its tests.
inline QMPKey processKeyPair()
{
    static std::mutex mutex;
    static std::size_t next = detail::kFreshFixedKeys;
    const std::lock_guard lock(mutex);
    if (next < std::size(kTestPrivateKeyPEMs))
        return detail::fixedKey(next++);
    return P12Handler::createNewKeyPair();
}

// One of three distinct 2048-bit key pairs (index 0 to 2), generated: the
// RSA and container tests check what the generator makes.
inline const RSACryptor& testKeyPair(int index)
{
    static const std::array<RSACryptor, 3> pairs = [] {
        auto make = [] {
            const QMPKey key = P12Handler::createNewKeyPair();
            Q_ASSERT(key);
            return *RSACryptor::initWithKey(key.get());
        };
        return std::array<RSACryptor, 3> { make(), make(), make() };
    }();
    return pairs.at(size_t(index));
}

// A new 2048-bit key pair, distinct from every other this returned during
// the running test and from every processKeyPair() (a copy of its own: the
// caller may keep or free it). Each test takes the same pairs again from
// the first, so a test's outcome does not depend on which tests ran before
// it; a pair is generated only when a test asks for more than any before.
inline QMPKey freshKeyPair()
{
    static std::mutex mutex;
    static std::vector<QMPKey> made;
    static const ::testing::TestInfo* takingTest = nullptr;
    static std::size_t next = 0;
    const std::lock_guard lock(mutex);
    const ::testing::TestInfo* running = ::testing::UnitTest::GetInstance()->current_test_info();
    if (running != takingTest) {
        takingTest = running;
        next = 0;
    }
    if (next == made.size()) {
        QMPKey key = next < detail::kFreshFixedKeys ? detail::fixedKey(next) : P12Handler::createNewKeyPair();
        if (!key)
            return nullptr;
        made.push_back(std::move(key));
    }
    return QMPKey(EVP_PKEY_dup(made[next++].get()));
}

} // namespace encryption_test
