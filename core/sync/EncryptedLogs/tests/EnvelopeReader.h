#pragma once
// Test support: a sealed-box key pair and a strict reader of log envelopes
// that takes the file apart by its exact layout and opens it with the
// private key.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace encryptedlogs_test {

struct TestKeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
    static TestKeyPair make();
};

struct ParsedEnvelope {
    QByteArray encryptedKey; // Base64 text
    QByteArray header; // Base64 text
    QByteArray uuid;
    QList<QByteArray> messages; // Base64 text of each message, in order
};

// The envelope's parts when the text has exactly the expected layout; else
// none, with the first deviation in `problem`.
std::optional<ParsedEnvelope> parseEnvelope(const QByteArray& text, QString* problem);

// The log's bytes: the stream key opened with the key pair, every message
// pulled (data messages tagged MESSAGE, the last one FINAL and empty). None
// when anything fails to open or a tag is out of place.
std::optional<QByteArray> openEnvelope(const ParsedEnvelope& envelope, const TestKeyPair& keys, QString* problem);

} // namespace encryptedlogs_test
