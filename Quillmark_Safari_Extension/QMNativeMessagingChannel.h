#pragma once
// The browser's end of the host: messages read from one file descriptor
// (standard input) as they arrive, messages written to another (standard
// output, which nothing else may write to). The channel ends when the
// browser closes its end, or on a frame it must not take (logged as an
// error; refusedFrame() then tells so).
//
// Main thread only.

#include "Quillmark_Safari_Extension/QMNativeMessaging.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>

class QMNativeMessagingChannel : public QObject {
    Q_OBJECT
public:
    QMNativeMessagingChannel(int readDescriptor, int writeDescriptor, QObject* parent = nullptr);
    ~QMNativeMessagingChannel() override;

    // False when the frame could not be written whole.
    bool send(const QMPageMessage& message);
    bool hasEnded() const { return m_ended; }
    // The channel ended on a frame it refused.
    bool refusedFrame() const { return m_refusedFrame; }

signals:
    void messageReceived(const QMPageMessage& message);
    void ended();

private:
    void readAvailable();
    void end();

    int m_read;
    int m_write;
    QMNativeMessageReader m_reader;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_ended = false;
    bool m_refusedFrame = false;
};
