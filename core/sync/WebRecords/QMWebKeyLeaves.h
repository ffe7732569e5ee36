#pragma once
// The three small values every key record is made of: sealed key bytes
// (QMWebLockedKey), a key's fingerprint (QMWebFingerprint) and an RSA
// signature (QMWebSignature). Each travels as one bare JSON string: bytes as
// padded standard Base64, a fingerprint as its text. Base64 that does not
// decode strictly, or a value that is no string, fails the enclosing record.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"
#include "core/sync/WebRecords/QMRecordHashing.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

// Key material sealed by a symmetric cryptor or locked by RSA.
struct QMWebLockedKey {
    static constexpr const char* jsonTypeName = "QMWebLockedKey";

    QByteArray data;

    QMWebLockedKey() = default;
    explicit QMWebLockedKey(QByteArray bytes)
        : data(std::move(bytes))
    {
    }

    bool operator==(const QMWebLockedKey&) const = default;

    void decodeJSON(QMJSONValueDecoder& decoder) { decoder.decode(data); }
    void encodeJSON(QMJSONValueEncoder& encoder) const { encoder.encode(data); }
};

// A key named by its fingerprint: 64 lower-case hex digits of SHA-256 (over
// the DER SubjectPublicKeyInfo for RSA keys, over the raw bytes for a vault
// key). Made from a text or decoded, it holds the text lower-cased; the
// setter and the encoder keep the text exactly as held, and equality is
// exact, so an upper-case text set afterwards differs from its lower form.
class QMCORESYNC_EXPORT QMWebFingerprint {
public:
    static constexpr const char* jsonTypeName = "QMWebFingerprint";

    // Only for decoding, which fills the text.
    QMWebFingerprint() = default;
    explicit QMWebFingerprint(const QString& text)
        : m_string(text.toLower())
    {
    }

    const QString& string() const { return m_string; }
    void setString(const QString& text) { m_string = text; }

    bool operator==(const QMWebFingerprint&) const = default;

    void decodeJSON(QMJSONValueDecoder& decoder);
    void encodeJSON(QMJSONValueEncoder& encoder) const { encoder.encode(m_string); }

private:
    QString m_string;
};

// An RSA signature (PKCS #1 v1.5 over SHA-256).
class QMWebSignature {
public:
    static constexpr const char* jsonTypeName = "QMWebSignature";

    // Only for decoding, which fills the bytes.
    QMWebSignature() = default;
    explicit QMWebSignature(QByteArray bytes)
        : m_data(std::move(bytes))
    {
    }

    const QByteArray& data() const { return m_data; }
    void setData(const QByteArray& bytes) { m_data = bytes; }

    bool operator==(const QMWebSignature&) const = default;

    void decodeJSON(QMJSONValueDecoder& decoder) { decoder.decode(m_data); }
    void encodeJSON(QMJSONValueEncoder& encoder) const { encoder.encode(m_data); }

private:
    QByteArray m_data;
};

inline size_t qHash(const QMWebLockedKey& key, size_t seed = 0) noexcept
{
    return qHash(key.data, seed);
}
inline size_t qHash(const QMWebFingerprint& fingerprint, size_t seed = 0) noexcept
{
    return qHash(fingerprint.string(), seed);
}
inline size_t qHash(const QMWebSignature& signature, size_t seed = 0) noexcept
{
    return qHash(signature.data(), seed);
}
