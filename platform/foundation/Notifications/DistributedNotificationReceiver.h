#pragma once
// The QObject through which D-Bus hands signals to the distributed
// notification centre; it lives on the main thread.

#include <QDBusMessage>
#include <QObject>

namespace platform {
class DistributedNotificationCenter;
}

namespace platform::detail {

class DistributedNotificationReceiver : public QObject {
    Q_OBJECT
public:
    explicit DistributedNotificationReceiver(DistributedNotificationCenter& center)
        : m_center(center)
    {
    }

public slots:
    void handleSignal(const QDBusMessage& message);

private:
    DistributedNotificationCenter& m_center;
};

} // namespace platform::detail
