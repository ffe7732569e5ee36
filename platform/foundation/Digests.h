#pragma once
// The one place that computes MD5, SHA-1 and SHA-256 digests: raw, as
// lower-case hexadecimal text, or over data given in pieces. The core's
// digest helpers (QMDataDigests.h, QMMD5.h) are written over these. Not a
// secret's keeper: HMAC and the sealing live in the core's Encryption/.
// Any thread.

#include "platform_foundation_export.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QCryptographicHash;

namespace platform {

enum class DigestAlgorithm { md5, sha1, sha256 };

PLATFORM_FOUNDATION_EXPORT QByteArray digest(DigestAlgorithm algorithm, QByteArrayView bytes);
// Two lower-case hexadecimal digits per byte of the digest.
PLATFORM_FOUNDATION_EXPORT QString digestHex(DigestAlgorithm algorithm, QByteArrayView bytes);

// A digest over bytes added in pieces, the same as of their concatenation.
class PLATFORM_FOUNDATION_EXPORT DigestBuilder {
public:
    explicit DigestBuilder(DigestAlgorithm algorithm);
    ~DigestBuilder();
    DigestBuilder(const DigestBuilder&) = delete;
    DigestBuilder& operator=(const DigestBuilder&) = delete;

    void add(QByteArrayView bytes);
    QByteArray result() const;

private:
    std::unique_ptr<QCryptographicHash> m_hash;
};

} // namespace platform
