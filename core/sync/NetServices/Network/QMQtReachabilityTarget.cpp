// The platform's reachability target: QNetworkInformation knows whether the
// system is online, not whether one host answers, so every host counts as
// reachable while the system is online (or cannot tell), flagged as over a
// cellular link while it is. Its signals arrive on the main thread and are
// handed to the target's queue.

#include "core/sync/NetServices/Network/QMReachability.h"

#include <QNetworkInformation>
#include <QObject>

#include <mutex>

namespace {

quint32 currentFlags()
{
    const QNetworkInformation* information = QNetworkInformation::instance();
    if (!information)
        return QMReachabilityFlagReachable;
    switch (information->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
        return 0;
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    // A move between cellular and another link changes the flags, so the
    // sync engine hears of Wi-Fi coming back.
    const bool cellular = information->transportMedium() == QNetworkInformation::TransportMedium::Cellular;
    return QMReachabilityFlagReachable | (cellular ? QMReachabilityFlagIsWWAN : 0);
}

class QtReachabilityTarget final : public QMReachabilityTarget {
public:
    ~QtReachabilityTarget() override
    {
        setCallback({});
        // The connection ends on the thread that owns it.
        platform::DispatchQueue::main().async([state = m_state] { state->context.reset(); });
    }

    std::optional<quint32> flags() override { return currentFlags(); }

    bool setCallback(Callback callback) override
    {
        const bool connect = static_cast<bool>(callback);
        {
            std::lock_guard lock(m_state->mutex);
            m_state->callback = std::move(callback);
        }
        if (connect)
            platform::DispatchQueue::main().async([state = m_state] { State::connect(state); });
        return true;
    }

    bool setDispatchQueue(std::optional<platform::DispatchQueue> queue) override
    {
        std::lock_guard lock(m_state->mutex);
        m_state->queue = std::move(queue);
        return true;
    }

    QString lastErrorText() const override { return QStringLiteral("no error"); }

private:
    struct State {
        std::mutex mutex;
        Callback callback;
        std::optional<platform::DispatchQueue> queue;
        // Main thread only.
        std::unique_ptr<QObject> context;

        static void connect(const std::shared_ptr<State>& state)
        {
            if (state->context)
                return;
            if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
                return;
            state->context = std::make_unique<QObject>();
            std::weak_ptr<State> weak = state;
            const auto report = [weak] {
                if (std::shared_ptr<State> alive = weak.lock())
                    alive->deliver(currentFlags());
            };
            QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged,
                state->context.get(), report);
            QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::transportMediumChanged,
                state->context.get(), report);
        }

        void deliver(quint32 flags)
        {
            std::lock_guard lock(mutex);
            if (!callback || !queue)
                return;
            queue->async([callback = callback, flags] { callback(flags); });
        }
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

std::unique_ptr<QMReachabilityTarget> QMReachabilityTarget::platform(const QString& hostname)
{
    if (hostname.isEmpty())
        return nullptr;
    return std::make_unique<QtReachabilityTarget>();
}
