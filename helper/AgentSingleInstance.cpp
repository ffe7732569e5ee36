#include "AgentSingleInstance.h"

#include "QMXKit/Foundation/QMXExportedIdentifiers.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

AgentSingleInstance::AgentSingleInstance(QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
{
}

AgentSingleInstance::~AgentSingleInstance()
{
    if (m_owner) {
        m_connection.unregisterObject(kHelperBusPath);
        m_connection.unregisterService(kHelperBusName);
    }
}

AgentSingleInstance::Claim AgentSingleInstance::claim()
{
    if (!m_connection.isConnected() || !m_connection.interface())
        return Claim::NoBus;
    // The object first, so a copy that sees the name can already reach it.
    m_connection.registerObject(kHelperBusPath, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_connection.interface()->registerService(
        kHelperBusName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_owner = true;
        return Claim::Owner;
    }
    m_connection.unregisterObject(kHelperBusPath);
    return Claim::AnotherCopyRuns;
}

bool AgentSingleInstance::sendToggle(QDBusConnection connection)
{
    if (!connection.isConnected())
        return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(kHelperBusName, kHelperBusPath, kHelperBusInterface,
                                                             QStringLiteral("Toggle"));
    const QDBusMessage reply = connection.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void AgentSingleInstance::Toggle()
{
    emit toggleRequested();
}

void AgentSingleInstance::Quit()
{
    emit quitRequested();
}
