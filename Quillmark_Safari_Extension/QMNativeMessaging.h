#pragma once
// The browsers' native-messaging frames: a 32-bit length in the machine's
// own byte order, then that many bytes of UTF-8 JSON. A message between the
// extension and its page is an object {"name": text, "userInfo": object}.
//
// What the browser sends is outside input: a frame longer than
// maxIncomingFrame, one of length 0, bytes that are no JSON object or an
// object without a text "name" end the reading (the channel is broken
// after that); a "userInfo" that is no object counts as none.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

struct QMPageMessage {
    QString name;
    std::optional<QVariantMap> userInfo;
};

// The frame of a message; empty when it would be longer than the browsers
// take from a host (1 MiB).
QByteArray QMNativeMessageFrame(const QMPageMessage& message);

// Reads frames from the bytes as they come, whatever the pieces.
class QMNativeMessageReader {
public:
    static constexpr quint32 maxIncomingFrame = 4 * 1024 * 1024;

    // Adds bytes; the messages complete so far follow in order. After a bad
    // frame nothing more is read and `error()` says why.
    QList<QMPageMessage> feed(const QByteArray& bytes);
    const std::optional<QString>& error() const { return m_error; }
    // Bytes of an unfinished frame.
    qsizetype pending() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    std::optional<QString> m_error;
};

// The message a frame's bytes hold; the reason when they hold none.
struct QMPageMessageOrError {
    std::optional<QMPageMessage> message;
    QString error;
};
QMPageMessageOrError QMPageMessageFromJSON(const QByteArray& json);
