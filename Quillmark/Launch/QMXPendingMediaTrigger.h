#pragma once
// Media that another program hands over while the application runs (the
// command line's attachments, the share target's pictures) are taken in as
// soon as that program's entry is in the store, not at the next launch or
// activation: every commit of another process to the store starts a
// pending-media pass, one at a time however many commits arrive together.
//
// The pass runs on the main thread's event loop; the notification may come
// on any thread, and the trigger may be made on any thread.

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QObject>

#include <atomic>
#include <functional>

class QMXPendingMediaTrigger : public QObject {
    Q_OBJECT
public:
    using Pass = std::function<void()>;

    // Observes other processes' commits to any store from now on.
    explicit QMXPendingMediaTrigger(Pass pass, QObject* parent = nullptr);
    ~QMXPendingMediaTrigger() override;

    // The running application's trigger (QMAttachment::processPendingMedia),
    // made on the first call, from any thread.
    static void startForApplication();

private:
    void remoteChange();

    Pass m_pass;
    platform::ObserverToken m_observer;
    std::atomic<bool> m_queued = false;
};
