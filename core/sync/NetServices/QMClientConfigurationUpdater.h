#pragma once
// Fetches the client configuration the server hands every installation.
// A registered net service: starting it gives it a web client of the
// session and fetches at once and then every twelve hours; stopping it
// takes the client and the timer away, resetting only the timer. Each
// fetched document is stored as the process's client configuration, and a
// device-log request dated in the past posts
// QMDeviceLogsWereRequestedNotification.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMNetServicesRegister.h"
#include "core/sync/WebClient/QMWebClient.h"

#include <functional>
#include <memory>
#include <mutex>

// Posted (no object, no user information) when the server's configuration
// asks for this device's logs; the main application then uploads them.
inline const QString QMDeviceLogsWereRequestedNotification = QStringLiteral("deviceLogsWereRequested");

class QMCORESYNC_EXPORT QMClientConfigurationUpdater final
    : public QMNetService,
      public std::enable_shared_from_this<QMClientConfigurationUpdater> {
public:
    // Makes the timer that calls `tick` every `interval` seconds, the first
    // time at once; releasing what it returns ends the ticks. Tests hand in
    // their own; the default is a QMDispatchRepeater.
    using TimerFactory = std::function<std::shared_ptr<void>(double interval, std::function<void()> tick)>;
    explicit QMClientConfigurationUpdater(TimerFactory makeTimer = {});

    void start(const QMWebSession& session, Completion completion) override;
    void stop(Completion completion) override;
    void reset(Completion completion) override;
    QString description() const override { return QStringLiteral("QMClientConfigurationUpdater"); }

    // The client of the last start; null before and after it. Thread-safe.
    std::shared_ptr<QMWebClient> webClient() const;
    // Whether the twelve-hour fetch timer runs (from start to stop or reset).
    bool isRepeating() const;
    // The reply of GET "/api/config/client": a failure, or a body that
    // cannot be stored, is logged and keeps the stored configuration; a
    // stored one posts QMDeviceLogsWereRequestedNotification (on this thread)
    // when its "upload_device_logs" request is dated before now.
    void handleConfigurationReply(const QMResult<QByteArray>& reply);
    // GET "/api/config/client" on the current client, its outcome (failures
    // included) to handleConfigurationReply, then `handled` (on the
    // client's delegate queue). While stopped nothing is sent and `handled`
    // never runs.
    void fetchClientConfiguration(std::function<void()> handled = {});

protected:
    std::shared_ptr<QMNetService> shared() override { return shared_from_this(); }

private:
    const TimerFactory m_makeTimer;
    mutable std::mutex m_mutex;
    std::shared_ptr<QMWebClient> m_client;
    std::shared_ptr<void> m_timer;
};
