#pragma once
// Calls its handler when the local calendar day changes: a timer armed for
// the next local midnight in the device's zone. Because a timer does not run
// while the machine sleeps and a zone change moves midnight, the timer never
// waits longer than `maximumWait` and re-checks the day and the zone each
// time it fires; rearm() does the same at once (for wake and zone-change
// hooks). The handler runs once per change of the day string, on the
// scheduler's queue.
//
// Clock, zone and scheduler are injected; the defaults are the wall clock,
// the system zone and the main queue.

#include "qmcoreentities_export.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <memory>

class QMCOREENTITIES_EXPORT QMDayChangeNotifier {
public:
    using Clock = std::function<QDateTime()>;
    using ZoneProvider = std::function<QTimeZone()>;
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> block)>;

    static constexpr std::chrono::milliseconds maximumWait { 15 * 60 * 1000 };

    struct Environment {
        Clock now;
        ZoneProvider zone;
        Scheduler schedule;
    };
    static Environment defaultEnvironment();

    // Arms the first timer at once.
    QMDayChangeNotifier(std::function<void()> handler, Environment environment = defaultEnvironment());
    ~QMDayChangeNotifier();
    QMDayChangeNotifier(const QMDayChangeNotifier&) = delete;
    QMDayChangeNotifier& operator=(const QMDayChangeNotifier&) = delete;

    // Checks the day now (calling the handler when it changed) and arms a
    // new timer; timers armed before are void.
    void rearm();

    // The time from `now` to the next local midnight of `zone`, at most
    // maximumWait and at least one millisecond.
    static std::chrono::milliseconds delayUntilNextCheck(const QDateTime& now, const QTimeZone& zone);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
