// Test support: a sealed-box key pair and a strict envelope reader that opens logs with the private
// key.
#include "core/sync/EncryptedLogs/tests/EnvelopeReader.h"

#include <sodium.h>

namespace encryptedlogs_test {

TestKeyPair TestKeyPair::make()
{
    // sodium_init() returns 1 when the library is already initialised, so only a negative value is
    // a failure; the pair then comes back with two empty arrays.
    if (sodium_init() < 0)
        return {};
    TestKeyPair pair { QByteArray(crypto_box_PUBLICKEYBYTES, '\0'), QByteArray(crypto_box_SECRETKEYBYTES, '\0') };
    crypto_box_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
        reinterpret_cast<unsigned char*>(pair.secretKey.data()));
    return pair;
}

namespace {

// Moves `at` past the literal only on a match. A text that ends early gives a shorter mid(), which
// cannot equal the literal, so no separate length check is needed.
bool takeLiteral(const QByteArray& text, qsizetype& at, const QByteArray& literal)
{
    if (text.mid(at, literal.size()) != literal)
        return false;
    at += literal.size();
    return true;
}

// Accepts a null `problem`. Its empty result has the type openEnvelope() returns; parseEnvelope()
// returns another type and therefore wraps it in `refuse`.
std::optional<QByteArray> fail(QString* problem, const QString& text)
{
    if (problem)
        *problem = text;
    return std::nullopt;
}

} // namespace

std::optional<ParsedEnvelope> parseEnvelope(const QByteArray& text, QString* problem)
{
    const QByteArray pieces[] = { "{\n    \"keyedWith\": \"v1\",\n    \"encryptedKey\": \"", "\",\n    \"header\": \"",
        "\",\n    \"uuid\": \"", "\",\n    \"messages\": [\n" };
    const auto refuse = [problem](const QString& why) -> std::optional<ParsedEnvelope> {
        fail(problem, why);
        return std::nullopt;
    };
    if (pieces[0].size() != 46 || pieces[1].size() != 18 || pieces[2].size() != 16 || pieces[3].size() != 21)
        return refuse(QStringLiteral("head pieces of the wrong length"));
    if (text.contains('\r') || text.contains('\t'))
        return refuse(QStringLiteral("carriage return or tab"));
    ParsedEnvelope envelope;
    qsizetype at = 0;
    if (!takeLiteral(text, at, pieces[0]))
        return refuse(QStringLiteral("first head piece"));
    // Sealing adds 48 bytes to the 32-byte key, and the 80 bytes take 27 Base64 groups of 4, which
    // is 108 characters. A field of another length shows up as a mismatch of the next head piece.
    envelope.encryptedKey = text.mid(at, 108);
    at += 108;
    if (!takeLiteral(text, at, pieces[1]))
        return refuse(QStringLiteral("second head piece (sealed key not 108 characters?)"));
    envelope.header = text.mid(at, 32);
    at += 32;
    if (!takeLiteral(text, at, pieces[2]))
        return refuse(QStringLiteral("third head piece (header not 32 characters?)"));
    // The uuid is the one head field without a fixed length. Its closing quotation mark is left
    // unread because the next head piece begins with it.
    const qsizetype uuidEnd = text.indexOf('"', at);
    if (uuidEnd < 0)
        return refuse(QStringLiteral("unterminated uuid"));
    envelope.uuid = text.mid(at, uuidEnd - at);
    at = uuidEnd;
    if (!takeLiteral(text, at, pieces[3]))
        return refuse(QStringLiteral("fourth head piece"));
    const QByteArray tail = "    ]\n}";
    if (!text.endsWith(tail))
        return refuse(QStringLiteral("tail"));
    const QByteArray body = text.mid(at, text.size() - tail.size() - at);
    if (!body.endsWith('\n'))
        return refuse(QStringLiteral("message lines must end with a line feed"));
    // The final line feed is dropped before splitting; otherwise split() would add an empty last
    // line, and the real last message would be expected to end with a comma.
    QList<QByteArray> lines = body.left(body.size() - 1).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        const QByteArray& line = lines.at(i);
        const QByteArray ending = last ? QByteArray("\"") : QByteArray("\",");
        // The prefix is eight spaces and a quotation mark, 9 characters. The size test catches a
        // last line holding just that prefix: its single quotation mark would satisfy both
        // startsWith() and endsWith().
        if (!line.startsWith("        \"") || !line.endsWith(ending) || line.size() < 9 + ending.size())
            return refuse(QStringLiteral("message line %1: %2").arg(i).arg(QString::fromUtf8(line)));
        // For a line that reads "QUJD" with its indentation, quotation marks and comma, 15
        // characters in all, this keeps 15 - 9 - 2 = 4.
        envelope.messages.append(line.mid(9, line.size() - 9 - ending.size()));
    }
    return envelope;
}

std::optional<QByteArray> openEnvelope(const ParsedEnvelope& envelope, const TestKeyPair& keys, QString* problem)
{
    const auto decode = [](const QByteArray& text) -> std::optional<QByteArray> {
        auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return std::nullopt;
        return result.decoded;
    };
    const auto sealed = decode(envelope.encryptedKey);
    const auto header = decode(envelope.header);
    // The size has to be checked before the key is opened: crypto_box_seal_open() writes the
    // sealed size less 48 bytes, and 80 - 48 = 32 is just what `key` holds.
    if (!sealed || !header || sealed->size() != 80
        || header->size() != crypto_secretstream_xchacha20poly1305_HEADERBYTES)
        return fail(problem, QStringLiteral("sealed key or header of the wrong size"));
    unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    if (crypto_box_seal_open(key, reinterpret_cast<const unsigned char*>(sealed->constData()), size_t(sealed->size()),
            reinterpret_cast<const unsigned char*>(keys.publicKey.constData()),
            reinterpret_cast<const unsigned char*>(keys.secretKey.constData()))
        != 0)
        return fail(problem, QStringLiteral("the sealed key does not open"));
    crypto_secretstream_xchacha20poly1305_state state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(
            &state, reinterpret_cast<const unsigned char*>(header->constData()), key)
        != 0)
        return fail(problem, QStringLiteral("bad stream header"));
    QByteArray log;
    // Each pull advances the stream state, so the messages open only in the order they were
    // pushed; a missing, repeated or swapped one makes a pull fail.
    for (qsizetype i = 0; i < envelope.messages.size(); ++i) {
        const auto message = decode(envelope.messages.at(i));
        if (!message || message->size() < crypto_secretstream_xchacha20poly1305_ABYTES)
            return fail(problem, QStringLiteral("message %1 is not Base64 of a message").arg(i));
        // Every message carries 17 bytes of overhead. The size check above keeps this difference
        // from going negative, and an empty message of exactly 17 bytes gives an empty buffer.
        QByteArray plain(message->size() - crypto_secretstream_xchacha20poly1305_ABYTES, '\0');
        unsigned long long plainSize = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&state, reinterpret_cast<unsigned char*>(plain.data()),
                &plainSize, &tag, reinterpret_cast<const unsigned char*>(message->constData()), size_t(message->size()),
                nullptr, 0)
            != 0)
            return fail(problem, QStringLiteral("message %1 does not pull").arg(i));
        const bool last = i == envelope.messages.size() - 1;
        if (last) {
            // FINAL on the last message shows that the log was not cut short. A FINAL any earlier
            // is refused by the other branch.
            if (tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL || plainSize != 0)
                return fail(problem, QStringLiteral("the last message is not an empty FINAL"));
        } else {
            if (tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE)
                return fail(problem, QStringLiteral("message %1 is not tagged MESSAGE").arg(i));
            log += plain.left(qsizetype(plainSize));
        }
    }
    return log;
}

} // namespace encryptedlogs_test
