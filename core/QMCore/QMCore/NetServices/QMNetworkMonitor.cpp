#include "QMCore/NetServices/QMNetworkMonitor.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"

#include <QNetworkInformation>
#include <QObject>

#include <atomic>
#include <mutex>

namespace {

// Reads QNetworkInformation; its signals arrive on the main thread, which
// owns the backend, and are turned into the two notifications.
class QtNetworkMonitor final : public QMNetworkMonitor {
public:
    bool isReachableViaWiFi() const override
    {
        const QNetworkInformation* information = QNetworkInformation::instance();
        if (!information)
            return true;
        if (information->reachability() == QNetworkInformation::Reachability::Disconnected)
            return false;
        return information->transportMedium() != QNetworkInformation::TransportMedium::Cellular;
    }

    bool isReachable() const override
    {
        const QNetworkInformation* information = QNetworkInformation::instance();
        return !information || information->reachability() != QNetworkInformation::Reachability::Disconnected;
    }

    bool isLowDataModeEnabled() const override
    {
        const QNetworkInformation* information = QNetworkInformation::instance();
        return information && information->isMetered();
    }

    void reset() override
    {
        m_watching = true;
        // The backend and its connections live on the main thread.
        platform::DispatchQueue::main().async([this] { connectOnce(); });
    }

    void cancelPathMonitor() override { m_watching = false; }

private:
    void connectOnce()
    {
        if (m_context)
            return;
        if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
            return;
        QNetworkInformation* information = QNetworkInformation::instance();
        m_context = std::make_unique<QObject>();
        const auto post = [this](const QString& name) {
            if (m_watching)
                platform::NotificationCenter::defaultCenter().post(name);
        };
        QObject::connect(information, &QNetworkInformation::reachabilityChanged, m_context.get(),
                         [post] { post(QMReachabilityStatusDidChangeNotification); });
        QObject::connect(information, &QNetworkInformation::transportMediumChanged, m_context.get(),
                         [post] { post(QMReachabilityStatusDidChangeNotification); });
        QObject::connect(information, &QNetworkInformation::isMeteredChanged, m_context.get(),
                         [post] { post(QMLowDataModeStatusDidChangeNotification); });
    }

    std::atomic<bool> m_watching = false;
    // Touched on the main thread only; the platform monitor is never
    // destroyed, so the connections' captures stay valid.
    std::unique_ptr<QObject> m_context;
};

std::mutex& sharedMonitorMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<QMNetworkMonitor>& installed()
{
    static std::shared_ptr<QMNetworkMonitor> monitor;
    return monitor;
}

} // namespace

std::shared_ptr<QMNetworkMonitor> QMNetworkMonitor::shared()
{
    std::lock_guard lock(sharedMonitorMutex());
    if (installed())
        return installed();
    static const std::shared_ptr<QMNetworkMonitor> platformMonitor(new QtNetworkMonitor, [](QMNetworkMonitor*) {});
    return platformMonitor;
}

void QMNetworkMonitor::setShared(std::shared_ptr<QMNetworkMonitor> monitor)
{
    std::lock_guard lock(sharedMonitorMutex());
    installed() = std::move(monitor);
}
