// One widget host per session: claiming the bus name, or asking the running copy to add a widget.
#include "widgets-extension/QMWidgetsBusService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

QMWidgetsBusService::QMWidgetsBusService(std::function<void()> addWidget, QObject* parent)
    : QObject(parent)
    , m_addWidget(std::move(addWidget))
{
}

bool QMWidgetsBusService::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!bus.registerService(busName))
        return false;
    return bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
}

bool QMWidgetsBusService::runningCopyExists()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(busName).value();
}

bool QMWidgetsBusService::askRunningCopyToAddWidget()
{
    if (!runningCopyExists())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusMessage reply
        = bus.call(QDBusMessage::createMethodCall(busName, objectPath, busName, QStringLiteral("AddWidget")),
            QDBus::Block, 10'000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void QMWidgetsBusService::AddWidget()
{
    if (m_addWidget)
        m_addWidget();
}
