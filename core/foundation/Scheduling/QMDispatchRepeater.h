#pragma once
// Calls a handler at once and then every interval seconds on the process-wide
// repeater queue, until stopped or released. Handlers of all repeaters run one
// at a time on that queue.
//
// Create with create(); the timer holds the repeater weakly, so releasing the
// last reference stops the ticks (a tick that finds the repeater gone does
// nothing).

#include "qmcorefoundation_export.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTimer.h"

#include <cstdint>
#include <functional>
#include <memory>

inline const QString QMRepeatingTimerQueueLabel = QStringLiteral("com.quillmark.repeating_timer");

// The shared serial queue every repeater ticks on, created on first use.
QMCOREFOUNDATION_EXPORT platform::DispatchQueue QMRepeatingTimerQueue();

class QMCOREFOUNDATION_EXPORT QMDispatchRepeater : public std::enable_shared_from_this<QMDispatchRepeater> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using Handler = std::function<void()>;

    QMDispatchRepeater(Passkey, double interval, double tolerance, Handler handler);
    ~QMDispatchRepeater();
    QMDispatchRepeater(const QMDispatchRepeater&) = delete;
    QMDispatchRepeater& operator=(const QMDispatchRepeater&) = delete;

    // A running repeater; the first tick is due at once. `interval` and
    // `tolerance` are finite seconds.
    static std::shared_ptr<QMDispatchRepeater> create(double interval, double tolerance, Handler handler);

    // Ends the ticks for good; any thread.
    void stop();

    double interval() const { return m_interval; }
    // The leeway the ticks are allowed: `tolerance` when it is not zero, else
    // a tenth of the interval, in whole milliseconds (truncated).
    int64_t leewayMilliseconds() const { return m_leewayMilliseconds; }
    static int64_t leewayMilliseconds(double interval, double tolerance);

private:
    void start();

    std::optional<platform::DispatchTimer> m_timer;
    const Handler m_handler;
    const double m_interval;
    const int64_t m_leewayMilliseconds;
};
