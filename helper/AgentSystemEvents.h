#pragma once
// The system events after which a wall-clock alarm must be computed again:
// the clock was set, the time zone changed, the machine woke from sleep.
// The program's source watches Linux for them (AgentLinuxSystemEvents.h);
// tests raise them by hand.

#include <QString>

#include <functional>

inline const QString AgentClockDidChangeEvent = QStringLiteral("AgentClockDidChange");
inline const QString AgentTimeZoneDidChangeEvent = QStringLiteral("AgentTimeZoneDidChange");
inline const QString AgentDidWakeEvent = QStringLiteral("AgentDidWake");

class AgentSystemEvents {
public:
    using Handler = std::function<void(const QString& eventName)>;
    virtual ~AgentSystemEvents() = default;
    // Called on the main thread with one of the names above. Watching
    // starts when the source is made and ends when it goes.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

protected:
    void raise(const QString& eventName)
    {
        if (m_handler)
            m_handler(eventName);
    }

private:
    Handler m_handler;
};
