#pragma once
// RSA key pairs for the encryption tests, made once per test process
// (generating 2048-bit keys is slow).

#include "QMCore/Encryption/P12Handler.h"
#include "QMCore/Encryption/RSACryptor.h"

#include <QtGlobal>

#include <array>

namespace encryption_test {

// One of three distinct 2048-bit key pairs (index 0 to 2).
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

} // namespace encryption_test
