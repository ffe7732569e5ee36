#pragma once
// A reply body that a fake server writes piece by piece at its own pace:
// one that never ends, or one that trickles a byte at a time. Clients under
// test must give up on both, promptly and without holding the body.
//
// The writer keeps little unsent (it waits while the socket still holds a
// quarter of a megabyte), so an endless body costs the server nothing and a
// client that stops reading stops the stream. What was written is counted
// where the test can read it from any thread.

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QTcpSocket;

namespace testsupport {

struct FakePacedBody {
    // What the server wrote of the body so far.
    struct Progress {
        std::atomic<qint64> bytesWritten { 0 };
        // Every piece went out.
        std::atomic<bool> ended { false };
        // The client closed the connection before the end.
        std::atomic<bool> hungUp { false };
    };

    // Written again and again.
    QByteArray piece;
    // How many pieces; -1: the body never ends.
    qint64 pieces = -1;
    // The pause before each piece after the first.
    std::chrono::milliseconds interval { 0 };
    std::shared_ptr<Progress> progress = std::make_shared<Progress>();

    // 64 KiB pieces (of `fill`) as fast as the client takes them, without
    // an end. (The writer drops the connection after 256 MiB all the same, a
    // guard against a client that reads without limit.)
    static FakePacedBody endless(char fill = ' ');
    // `bytes` bytes of `fill`, one every `every`.
    static FakePacedBody trickle(std::chrono::milliseconds every, qint64 bytes, char fill = ' ');

    qint64 totalBytes() const { return pieces < 0 ? -1 : pieces * piece.size(); }
    // The header line that frames the body: its length when it ends, else
    // chunked encoding.
    QByteArray framingHeader() const;
};

// Writes `body` to `socket` on the socket's thread, after the reply's
// header (which carries `framingHeader()`). `done` runs once every piece is
// out; never when the client hung up first.
void writePacedBody(QTcpSocket* socket, const FakePacedBody& body, std::function<void()> done);

} // namespace testsupport
