// The host's channel to the browser: frames read from standard input as they arrive, written to
// standard output, and its end.
#include "Quillmark_Safari_Extension/QMNativeMessagingChannel.h"

#include "QMXKit/Logging/QMXLog.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

QMNativeMessagingChannel::QMNativeMessagingChannel(int readDescriptor, int writeDescriptor, QObject* parent)
    : QObject(parent)
    , m_read(readDescriptor)
    , m_write(writeDescriptor)
{
    // Reads take what is there and never wait.
    const int flags = fcntl(m_read, F_GETFL);
    if (flags >= 0)
        fcntl(m_read, F_SETFL, flags | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_read, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QMNativeMessagingChannel::readAvailable);
}

QMNativeMessagingChannel::~QMNativeMessagingChannel() = default;

void QMNativeMessagingChannel::readAvailable()
{
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(m_read, chunk, sizeof(chunk));
        if (got > 0) {
            for (const QMPageMessage& message : m_reader.feed(QByteArray(chunk, qsizetype(got))))
                emit messageReceived(message);
            if (m_reader.error()) {
                QMXLogError("The browser sent a message the extension does not take (%@); it stops listening.",
                    *m_reader.error());
                m_refusedFrame = true;
                end();
                return;
            }
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        // The browser closed its end of the channel.
        end();
        return;
    }
}

bool QMNativeMessagingChannel::send(const QMPageMessage& message)
{
    const QByteArray frame = QMNativeMessageFrame(message);
    if (frame.isEmpty() || m_ended)
        return false;
    qsizetype written = 0;
    while (written < frame.size()) {
        const ssize_t done = ::write(m_write, frame.constData() + written, size_t(frame.size() - written));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        written += done;
    }
    return true;
}

void QMNativeMessagingChannel::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_notifier->setEnabled(false);
    emit ended();
}
