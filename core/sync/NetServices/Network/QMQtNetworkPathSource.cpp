// The platform's network path: QNetworkInformation, whose backend and
// signals live on the main thread. Each signal reads the whole path again.

#include "core/sync/NetServices/Network/QMNetworkPath.h"

#include <QNetworkInformation>
#include <QObject>

#include <mutex>
#include <optional>

namespace {

// Reads the system's network state into a QMNetworkPath and delivers it to a handler on the
// caller's queue. start() stores the handler and queue, then hops to the main thread, where
// State::connect() hooks up the signals and reports the first path; later signals take the same
// route through deliver(). The source and its queued tasks share one State, whose mutex guards the
// cancelled flag, handler and queue, while the signal context is touched on the main thread only.
QMNetworkPath currentPath()
{
    QMNetworkPath path;
    const QNetworkInformation* information = QNetworkInformation::instance();
    if (!information) {
        path.status = QMNetworkPath::Status::satisfied;
        path.availableInterfaces = { QMNetworkPath::InterfaceType::wiredEthernet };
        return path;
    }
    switch (information->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
        path.status = QMNetworkPath::Status::unsatisfied;
        break;
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
    // A backend that cannot tell does not stop sync.
    case QNetworkInformation::Reachability::Unknown:
        path.status = QMNetworkPath::Status::satisfied;
        break;
    }
    switch (information->transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi:
        path.availableInterfaces = { QMNetworkPath::InterfaceType::wifi };
        break;
    case QNetworkInformation::TransportMedium::Cellular:
        path.availableInterfaces = { QMNetworkPath::InterfaceType::cellular };
        break;
    case QNetworkInformation::TransportMedium::Bluetooth:
        path.availableInterfaces = { QMNetworkPath::InterfaceType::other };
        break;
    // A medium the backend cannot name counts as a fixed link, as without
    // a backend.
    case QNetworkInformation::TransportMedium::Ethernet:
    case QNetworkInformation::TransportMedium::Unknown:
        path.availableInterfaces = { QMNetworkPath::InterfaceType::wiredEthernet };
        break;
    }
    // Independent of the medium: a metered Wi-Fi link that is online gives a satisfied path with
    // wifi as its interface and isConstrained true.
    path.isConstrained = information->isMetered();
    return path;
}

class QtNetworkPathSource final : public QMNetworkPathSource {
public:
    ~QtNetworkPathSource() override { cancel(); }

    void start(platform::DispatchQueue queue, Handler handler) override
    {
        auto state = m_state;
        {
            std::lock_guard lock(state->mutex);
            // A source starts once: a second start() is ignored and the first handler and queue
            // stay, and a start() after cancel() does nothing.
            if (state->cancelled || state->handler)
                return;
            state->handler = std::move(handler);
            state->queue = queue;
        }
        platform::DispatchQueue::main().async([state] { State::connect(state); });
    }

    void cancel() override
    {
        {
            std::lock_guard lock(m_state->mutex);
            // The destructor calls cancel() as well, so a second call has to be harmless.
            if (m_state->cancelled)
                return;
            m_state->cancelled = true;
            m_state->handler = nullptr;
        }
        // The connections end on the thread that owns them.
        platform::DispatchQueue::main().async([state = m_state] { state->context.reset(); });
    }

private:
    // Shared rather than held inside the source, because tasks already queued on the main thread
    // or the target queue can outlive the source.
    struct State : std::enable_shared_from_this<State> {
        std::mutex mutex;
        bool cancelled = false;
        Handler handler;
        std::optional<platform::DispatchQueue> queue;
        // Main thread only.
        std::unique_ptr<QObject> context;

        // Main thread.
        static void connect(const std::shared_ptr<State>& state)
        {
            {
                // cancel() may have run between start() and this task. If it comes after this
                // check instead, its own main-thread task follows and drops the context made
                // below.
                std::lock_guard lock(state->mutex);
                if (state->cancelled)
                    return;
            }
            if (!QNetworkInformation::instance())
                QNetworkInformation::loadDefaultBackend();
            // The connections belong to context, which State owns; a strong pointer in the lambda
            // would make a cycle and keep State alive.
            std::weak_ptr<State> weak = state;
            const auto report = [weak] {
                if (std::shared_ptr<State> alive = weak.lock())
                    alive->deliver(currentPath());
            };
            if (QNetworkInformation* information = QNetworkInformation::instance()) {
                // Receiver of all the connections below, so destroying this one object ends them
                // together.
                state->context = std::make_unique<QObject>();
                QObject::connect(information, &QNetworkInformation::reachabilityChanged, state->context.get(), report);
                QObject::connect(
                    information, &QNetworkInformation::transportMediumChanged, state->context.get(), report);
                QObject::connect(information, &QNetworkInformation::isMeteredChanged, state->context.get(), report);
            }
            // Gives the handler its starting path without waiting for a change. With no backend
            // nothing is connected, so this is the one report it gets.
            report();
        }

        // Called on the main thread, it hands the path to the target queue. One system change can
        // raise several signals, for example medium and metering together, so the handler may get
        // equal paths in a row.
        void deliver(const QMNetworkPath& path)
        {
            std::optional<platform::DispatchQueue> target;
            {
                std::lock_guard lock(mutex);
                if (cancelled || !handler)
                    return;
                target = queue;
            }
            target->async([path, weak = weak_from_this()] {
                std::shared_ptr<State> state = weak.lock();
                if (!state)
                    return;
                Handler current;
                {
                    std::lock_guard lock(state->mutex);
                    // Checked a second time because cancel() may have come while the task waited
                    // in the queue.
                    if (state->cancelled)
                        return;
                    current = state->handler;
                }
                // Called on a copy with the mutex released, so the handler may itself call
                // cancel(), which locks the same non-recursive mutex.
                if (current)
                    current(path);
            });
        }
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

std::unique_ptr<QMNetworkPathSource> QMNetworkPathSource::platform()
{
    return std::make_unique<QtNetworkPathSource>();
}
