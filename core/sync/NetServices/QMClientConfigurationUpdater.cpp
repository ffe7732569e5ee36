// The client configuration service: starting with a fetch every twelve hours, stopping, resetting
// and handling the reply.
#include "core/sync/NetServices/QMClientConfigurationUpdater.h"

#include "core/model/ClientConfiguration/QMClientConfiguration.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Scheduling/QMDispatchRepeater.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

namespace {
// The server's request for this device's logs.
const QString kDeviceLogsActionRequest = QStringLiteral("upload_device_logs");
// How often the configuration is fetched while the services run.
constexpr double kFetchInterval = 12 * 60 * 60;
} // namespace

QMClientConfigurationUpdater::QMClientConfigurationUpdater(TimerFactory makeTimer)
    : m_makeTimer(makeTimer ? std::move(makeTimer) : [](double interval, std::function<void()> tick) {
        return std::shared_ptr<void>(QMDispatchRepeater::create(interval, 0, std::move(tick)));
    })
{
}

void QMClientConfigurationUpdater::start(const QMWebSession& session, Completion completion)
{
    std::weak_ptr<QMClientConfigurationUpdater> weakSelf = weak_from_this();
    std::shared_ptr<void> timer = m_makeTimer(kFetchInterval, [weakSelf] {
        if (std::shared_ptr<QMClientConfigurationUpdater> self = weakSelf.lock())
            self->fetchClientConfiguration();
    });
    std::shared_ptr<void> replaced;
    {
        std::lock_guard lock(m_mutex);
        m_client = QMWebClient::clientForWebSession(session);
        replaced = std::exchange(m_timer, std::move(timer));
    }
    // `replaced` ends its ticks here, outside the lock.
    fetchClientConfiguration();
    if (completion)
        completion();
}

void QMClientConfigurationUpdater::stop(Completion completion)
{
    std::shared_ptr<void> timer;
    {
        std::lock_guard lock(m_mutex);
        m_client.reset();
        timer = std::exchange(m_timer, nullptr);
    }
    timer.reset();
    if (completion)
        completion();
}

void QMClientConfigurationUpdater::reset(Completion completion)
{
    // The client stays: a direct fetch still works until the next start.
    std::shared_ptr<void> timer;
    {
        std::lock_guard lock(m_mutex);
        timer = std::exchange(m_timer, nullptr);
    }
    timer.reset();
    if (completion)
        completion();
}

bool QMClientConfigurationUpdater::isRepeating() const
{
    std::lock_guard lock(m_mutex);
    return m_timer != nullptr;
}

std::shared_ptr<QMWebClient> QMClientConfigurationUpdater::webClient() const
{
    std::lock_guard lock(m_mutex);
    return m_client;
}

void QMClientConfigurationUpdater::handleConfigurationReply(const QMResult<QByteArray>& reply)
{
    if (!reply) {
        QMLogWarn("Unable to fetch client configuration: %@", reply.error().description());
        return;
    }
    if (const QMStatus saved = QMClientConfiguration::save(*reply); !saved) {
        QMLogWarn("Unable to fetch client configuration: %@", saved.error().description());
        return;
    }
    // Not remembered: every fetch while the request stands asks again, and
    // the upload decides whether one is due.
    if (const std::optional<QMClientConfiguration> configuration = QMClientConfiguration::current()) {
        const std::optional<QDateTime> requested = configuration->actionRequestDate(kDeviceLogsActionRequest);
        if (requested && *requested < QMClock::currentDateUtc())
            platform::NotificationCenter::defaultCenter().post(QMDeviceLogsWereRequestedNotification);
    }
    QMLogInfo("Success fetching client configuration.");
}

void QMClientConfigurationUpdater::fetchClientConfiguration(std::function<void()> handled)
{
    const std::shared_ptr<QMWebClient> client = webClient();
    if (!client)
        return;
    // The updater may be stopped and dropped while the request runs.
    std::weak_ptr<QMClientConfigurationUpdater> weakSelf = weak_from_this();
    client->executeDataTask(client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/config/client")),
        [weakSelf, handled = std::move(handled)](QMResult<QByteArray> reply) {
            if (std::shared_ptr<QMClientConfigurationUpdater> self = weakSelf.lock())
                self->handleConfigurationReply(reply);
            if (handled)
                handled();
        });
}
