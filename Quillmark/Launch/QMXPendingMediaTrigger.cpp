// Taking in media other programs hand over as soon as their entry reaches the store.
#include "Quillmark/Launch/QMXPendingMediaTrigger.h"

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/history/HistoryConstants.h"

#include <QCoreApplication>
#include <QPointer>

QMXPendingMediaTrigger::QMXPendingMediaTrigger(Pass pass, QObject* parent)
    : QObject(parent)
    , m_pass(std::move(pass))
{
    // The application's trigger is made once the store is ready, on the
    // queue that prepared it: a trigger left on that thread would queue its
    // passes to a thread without an event loop, and none would ever run.
    if (QCoreApplication* application = QCoreApplication::instance(); application && thread() != application->thread())
        moveToThread(application->thread());
    m_observer
        = platform::NotificationCenter::defaultCenter().addObserver(platform::NSPersistentStoreRemoteChangeNotification,
            nullptr, {}, [this](const platform::Notification&) { remoteChange(); });
}

QMXPendingMediaTrigger::~QMXPendingMediaTrigger()
{
    // No report may reach a trigger that is going.
    m_observer = {};
}

void QMXPendingMediaTrigger::remoteChange()
{
    if (m_queued.exchange(true))
        return;
    QPointer<QMXPendingMediaTrigger> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            self->m_queued = false;
            if (self->m_pass)
                self->m_pass();
        },
        Qt::QueuedConnection);
}

void QMXPendingMediaTrigger::startForApplication()
{
    static QMXPendingMediaTrigger* trigger = nullptr;
    if (trigger)
        return;
    QCoreApplication* application = QCoreApplication::instance();
    trigger = new QMXPendingMediaTrigger([] { QMAttachment::processPendingMedia(); });
    if (!application)
        return;
    // A parent is set on its own thread; the application then ends the trigger.
    QMetaObject::invokeMethod(
        application, [application] { trigger->setParent(application); }, Qt::QueuedConnection);
}
