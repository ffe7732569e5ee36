#pragma once
// The system events of Linux that invalidate a wall-clock alarm:
// - the clock was set: a timer descriptor armed far ahead with
//   TFD_TIMER_CANCEL_ON_SET, which the kernel cancels on any change of the
//   real-time clock;
// - the zone changed: /etc/localtime (or /etc/timezone) changed, or the
//   time-date service reported a new zone on the system bus;
// - the machine woke: the login manager's PrepareForSleep(false) on the
//   system bus.
// A part that cannot be watched here (no system bus, a container without
// /etc/localtime) is left out, logged once.

#include "AgentSystemEvents.h"

#include <QObject>

class QFileSystemWatcher;
class QSocketNotifier;

class AgentLinuxSystemEvents : public QObject, public AgentSystemEvents {
    Q_OBJECT
public:
    AgentLinuxSystemEvents();
    ~AgentLinuxSystemEvents() override;

private slots:
    void prepareForSleep(bool sleeping);
    void timeDatePropertiesChanged(
        const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated);

private:
    void armClockWatch();
    void clockDescriptorReady();
    void zoneFilesChanged();

    int m_clockDescriptor = -1;
    QSocketNotifier* m_clockNotifier = nullptr;
    QFileSystemWatcher* m_zoneWatcher = nullptr;
    QByteArray m_zone;
};
