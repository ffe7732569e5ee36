// Test reply bodies written at their own pace: endless ones and ones trickling a byte at a time.
#include "core/model/HTTP/tests/FakePacedBody.h"

#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

namespace {

// Unsent bytes the writer lets the socket hold before it waits.
constexpr qint64 kPacedBodyBacklog = 256 * 1024;
// Where an endless body gives up on a client that never stops reading.
constexpr qint64 kPacedBodyGuard = 256 * 1024 * 1024;

qint64 pacedUnsentBytes(QTcpSocket* socket)
{
    qint64 unsent = socket->bytesToWrite();
    if (auto* tls = qobject_cast<QSslSocket*>(socket))
        unsent += tls->encryptedBytesToWrite();
    return unsent;
}

struct PacedWrite {
    FakePacedBody body;
    std::function<void()> done;
    qint64 written = 0; // pieces
};

void writeNextPiece(QPointer<QTcpSocket> socket, std::shared_ptr<PacedWrite> write)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        write->body.progress->hungUp = true;
        return;
    }
    FakePacedBody& body = write->body;
    if (body.pieces >= 0 && write->written >= body.pieces) {
        body.progress->ended = true;
        if (write->done)
            write->done();
        return;
    }
    if (body.pieces < 0 && body.progress->bytesWritten >= kPacedBodyGuard) {
        socket->abort();
        return;
    }
    if (pacedUnsentBytes(socket) > kPacedBodyBacklog) {
        QTimer::singleShot(2, socket, [socket, write] { writeNextPiece(socket, write); });
        return;
    }
    // An endless body has no length to announce: it comes in chunks.
    if (body.pieces < 0)
        socket->write(QByteArray::number(body.piece.size(), 16) + "\r\n" + body.piece + "\r\n");
    else
        socket->write(body.piece);
    socket->flush();
    ++write->written;
    body.progress->bytesWritten += body.piece.size();
    const auto pause = body.interval.count() > 0 ? body.interval : std::chrono::milliseconds(0);
    QTimer::singleShot(pause, socket, [socket, write] { writeNextPiece(socket, write); });
}

} // namespace

FakePacedBody FakePacedBody::endless(char fill)
{
    FakePacedBody body;
    body.piece = QByteArray(64 * 1024, fill);
    return body;
}

FakePacedBody FakePacedBody::trickle(std::chrono::milliseconds every, qint64 bytes, char fill)
{
    FakePacedBody body;
    body.piece = QByteArray(1, fill);
    body.pieces = bytes;
    body.interval = every;
    return body;
}

QByteArray FakePacedBody::framingHeader() const
{
    return pieces < 0 ? QByteArray("Transfer-Encoding: chunked\r\n")
                      : "Content-Length: " + QByteArray::number(totalBytes()) + "\r\n";
}

void writePacedBody(QTcpSocket* socket, const FakePacedBody& body, std::function<void()> done)
{
    auto write = std::make_shared<PacedWrite>();
    write->body = body;
    write->done = std::move(done);
    // A client that goes away ends the stream at once.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [progress = body.progress] {
        if (!progress->ended)
            progress->hungUp = true;
    });
    writeNextPiece(QPointer<QTcpSocket>(socket), write);
}

} // namespace testsupport
