// Native-messaging frames written and read: the length prefix, the JSON object with its "name" and
// "userInfo", and the frames that break the reading.
#include "Quillmark_Safari_Extension/QMNativeMessaging.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace {

// What a browser takes from a host in one message.
constexpr qsizetype kMaxOutgoingFrame = 1024 * 1024;

} // namespace

// Gives an empty array on failure; a real frame holds at least its four length bytes, so callers
// can tell the two apart.
QByteArray QMNativeMessageFrame(const QMPageMessage& message)
{
    QVariantMap object { { QStringLiteral("name"), message.name } };
    if (message.userInfo)
        object.insert(QStringLiteral("userInfo"), *message.userInfo);
    const QMResult<nlohmann::json> json = qm_JSONFromVariant(object);
    if (!json)
        return {};
    const QByteArray body = qm_CompactJSONText(*json);
    // The limit counts the body alone: 1048576 bytes still pass, and the frame is then four bytes
    // longer.
    if (body.size() > kMaxOutgoingFrame)
        return {};
    // The length is copied in the machine's own byte order, as native messaging expects, so no
    // endian conversion belongs here.
    const quint32 length = quint32(body.size());
    QByteArray frame(sizeof(length), Qt::Uninitialized);
    std::memcpy(frame.data(), &length, sizeof(length));
    return frame + body;
}

QMPageMessageOrError QMPageMessageFromJSON(const QByteArray& json)
{
    const QMResult<QVariant> parsed = qm_VariantFromJSONText(json);
    if (!parsed)
        return { std::nullopt, QStringLiteral("not JSON") };
    if (parsed->typeId() != QMetaType::QVariantMap)
        return { std::nullopt, QStringLiteral("not a JSON object") };
    const QVariantMap object = parsed->toMap();
    const QVariant name = object.value(QStringLiteral("name"));
    // A missing name yields an invalid QVariant and fails here like a number would; an empty
    // string passes.
    if (name.typeId() != QMetaType::QString)
        return { std::nullopt, QStringLiteral("no message name") };
    QMPageMessage message { name.toString(), std::nullopt };
    const QVariant userInfo = object.value(QStringLiteral("userInfo"));
    // A "userInfo" that is not an object is dropped without an error.
    if (userInfo.typeId() == QMetaType::QVariantMap)
        message.userInfo = userInfo.toMap();
    return { message, {} };
}

// Bytes may arrive cut anywhere: an unfinished frame stays in m_buffer for the next call. After an
// error, later calls return nothing, but messages read before the bad frame are still returned.
QList<QMPageMessage> QMNativeMessageReader::feed(const QByteArray& bytes)
{
    QList<QMPageMessage> messages;
    if (m_error)
        return messages;
    m_buffer += bytes;
    while (m_buffer.size() >= qsizetype(sizeof(quint32))) {
        quint32 length = 0;
        std::memcpy(&length, m_buffer.constData(), sizeof(length));
        // Checked before the body arrives, so an oversized length is refused from its prefix
        // alone.
        if (length == 0 || length > maxIncomingFrame) {
            m_error = QStringLiteral("a frame of %1 bytes").arg(length);
            m_buffer.clear();
            return messages;
        }
        // With a length of 10, 14 bytes are needed; at 9 the prefix stays buffered and is read
        // again next time.
        if (m_buffer.size() < qsizetype(sizeof(length) + length))
            break;
        const QByteArray body = m_buffer.mid(sizeof(length), length);
        m_buffer.remove(0, qsizetype(sizeof(length) + length));
        QMPageMessageOrError read = QMPageMessageFromJSON(body);
        if (!read.message) {
            m_error = read.error;
            m_buffer.clear();
            return messages;
        }
        messages.append(*read.message);
    }
    return messages;
}
