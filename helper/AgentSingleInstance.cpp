// One helper per container and session: the "agent.lock" lock, the local socket and bus name, and a
// later copy's handed-over request.
#include "AgentSingleInstance.h"

#include "QMXKit/Foundation/QMXExportedIdentifiers.h"
#include "QMXKit/Logging/QMXLog.h"

#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Process/RuntimeSocket.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

namespace {

// Both sides build the socket's path from this word and the instance folder, through socketPath().
// A copy that used another word would listen or connect somewhere else.
const QString kAgentSocketPurpose = QStringLiteral("agent");
// The newline is part of the request: the reader waits for a whole line and compares it with the
// newline included.
constexpr const char* kAgentToggleLine = "toggle\n";
// A request is one short word; more is not one of ours.
constexpr qint64 kMaximumAgentRequest = 64;
// Applies to each blocking wait on its own. A hand-over that times out on the bus call, the
// connection and the answer in turn can take about 15 seconds.
constexpr int kHandOverMilliseconds = 5000;

// Empty when the container has no root; claim() then goes by the bus name instead of the lock.
QString containerFolder()
{
    const QMResult<QString> root = platform::Container::root(true);
    return root ? QDir(*root).filePath(QStringLiteral("Instances/") + kHelperApplicationId) : QString();
}

} // namespace

AgentSingleInstance::AgentSingleInstance(QDBusConnection connection, QString folder, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_folder(folder.isEmpty() ? containerFolder() : std::move(folder))
{
}

// The name and object are withdrawn only by the copy that got them, so a copy whose claim failed
// leaves the bus alone. The lock is a member and goes after this body, so the socket and name are
// already given up when the next copy can take it.
AgentSingleInstance::~AgentSingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_owner) {
        m_connection.unregisterObject(kHelperBusPath);
        m_connection.unregisterService(kHelperBusName);
    }
}

QString AgentSingleInstance::lockPath() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(QStringLiteral("agent.lock"));
}

QString AgentSingleInstance::socketPath() const
{
    if (m_folder.isEmpty())
        return {};
    const QMResult<QString> path = platform::RuntimeSocket::path(kAgentSocketPurpose, QDir(m_folder).absolutePath());
    return path ? *path : QString();
}

// True also when there is no bus. With a bus, a name that is taken and a call that fails both give
// false, and the object registered for the attempt is removed again.
bool AgentSingleInstance::claimBusName()
{
    if (!m_connection.isConnected() || !m_connection.interface())
        return true; // no bus: the lock alone decides
    // The object first, so a copy that sees the name can already reach it.
    m_connection.registerObject(kHelperBusPath, this, QDBusConnection::ExportScriptableSlots);
    // Without queueing, a taken name is answered at once as not registered, instead of this copy
    // inheriting it later. Without replacement, a later copy cannot take it from this one.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_connection.interface()->registerService(
        kHelperBusName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_owner = true;
        return true;
    }
    m_connection.unregisterObject(kHelperBusPath);
    return false;
}

AgentSingleInstance::Claim AgentSingleInstance::claim()
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder)) {
        QMXLogError("Cannot make the helper's instance folder (%@).", m_folder);
        return claimBusName() ? Claim::Owner : Claim::AnotherCopyRuns;
    }
    // mkpath() leaves a folder that already exists as it was, so the permissions are set on each
    // claim.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QMResult<platform::FileLock> lock
        = platform::FileLock::acquire(lockPath(), platform::LockMode::Exclusive, platform::LockWait::Try, {}, 0600);
    if (!lock)
        return Claim::AnotherCopyRuns;
    if (!claimBusName())
        return Claim::AnotherCopyRuns; // the lock goes with this object
    // Kept only once the name is ours too; an earlier return lets the local lock go. Listening
    // comes last because it deletes the socket file at the path, which only the lock's holder may
    // do.
    m_lock = std::move(*lock);
    listen();
    return Claim::Owner;
}

// A failure here does not undo the claim: the copy stays the owner, with m_server null.
void AgentSingleInstance::listen()
{
    const QString path = socketPath();
    if (path.isEmpty()) {
        QMXLogError("No private runtime folder for the helper's socket; a later copy hands over through the bus only.");
        return;
    }
    // A socket file left by a copy that crashed; the lock says no one uses it.
    QLocalServer::removeServer(path);
    m_server = std::make_unique<QLocalServer>();
    // Must be set before listen(), which creates the socket file with this access.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        QMXLogError("Cannot listen for later copies of the helper at (%@): %@", path, m_server->errorString());
        m_server.reset();
        return;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const auto read = [this, socket] {
                // A request may arrive in pieces. After "tog" there is no full line yet and the
                // next readyRead tries again; "gle\n" completes it. More than 64 bytes without a
                // newline end the connection.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kMaximumAgentRequest)
                        socket->abort();
                    return;
                }
                // Takes at most 65 bytes, so an overlong line comes back cut, does not match, and
                // is refused.
                const QByteArray line = socket->readLine(kMaximumAgentRequest + 1);
                const bool toggle = line == kAgentToggleLine;
                // Answered and disconnected before Toggle() runs, so the waiting copy is not held
                // up by whatever the signal sets off.
                socket->write(toggle ? "ok\n" : "refused\n");
                socket->flush();
                socket->disconnectFromServer();
                if (toggle)
                    Toggle();
                else
                    QMXLogError(
                        "Dropped a request on the helper's socket that is not one (%d bytes).", int(line.size()));
            };
            connect(socket, &QLocalSocket::readyRead, this, read);
            // Bytes that came before readyRead was connected would raise no signal for this
            // reader, so they are read now.
            if (socket->bytesAvailable() > 0)
                read();
        }
    });
}

// Any bus outcome other than a proper reply, such as no owner or a timeout, falls through to the
// socket.
bool AgentSingleInstance::sendToggle()
{
    if (m_connection.isConnected()) {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            kHelperBusName, kHelperBusPath, kHelperBusInterface, QStringLiteral("Toggle"));
        const QDBusMessage reply = m_connection.call(call, QDBus::Block, kHandOverMilliseconds);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    const QString path = socketPath();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kHandOverMilliseconds))
        return false;
    socket.write(kAgentToggleLine);
    socket.flush();
    // Ends on the first bytes, on a disconnect or on a timeout. Only an answer that begins with
    // "ok" counts, so "refused" and silence both give false.
    while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState
        && socket.waitForReadyRead(kHandOverMilliseconds)) { }
    return socket.readAll().startsWith("ok");
}

// Bus calls and socket requests both end here, so listeners of toggleRequested() need not know
// which way one came.
void AgentSingleInstance::Toggle()
{
    emit toggleRequested();
}

void AgentSingleInstance::Quit()
{
    emit quitRequested();
}
