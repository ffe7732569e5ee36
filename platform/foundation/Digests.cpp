// MD5, SHA-1 and SHA-256 digests: raw, as lower-case hexadecimal text, or built over data given in
// pieces.
#include "platform/foundation/Digests.h"

#include <QCryptographicHash>

namespace platform {

namespace {

QCryptographicHash::Algorithm qtAlgorithm(DigestAlgorithm algorithm)
{
    switch (algorithm) {
    case DigestAlgorithm::md5:
        return QCryptographicHash::Md5;
    case DigestAlgorithm::sha1:
        return QCryptographicHash::Sha1;
    case DigestAlgorithm::sha256:
        return QCryptographicHash::Sha256;
    }
    // Reached only by a value outside the three enumerators, such as a cast integer, which is
    // hashed as SHA-256.
    return QCryptographicHash::Sha256;
}

} // namespace

QByteArray digest(DigestAlgorithm algorithm, QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, qtAlgorithm(algorithm));
}

QString digestHex(DigestAlgorithm algorithm, QByteArrayView bytes)
{
    // The text is twice the digest's length: 32 characters for MD5, 40 for SHA-1, 64 for SHA-256.
    return QString::fromLatin1(digest(algorithm, bytes).toHex());
}

DigestBuilder::DigestBuilder(DigestAlgorithm algorithm)
    : m_hash(std::make_unique<QCryptographicHash>(qtAlgorithm(algorithm)))
{
}

// Defined here because the header only forward-declares QCryptographicHash, and unique_ptr needs
// the complete type to delete it.
DigestBuilder::~DigestBuilder() = default;

void DigestBuilder::add(QByteArrayView bytes)
{
    m_hash->addData(bytes);
}

// With nothing added, this is the digest of empty input.
QByteArray DigestBuilder::result() const
{
    return m_hash->result();
}

} // namespace platform
