// Asking the main application to quit: the "quit" announcement on its single-instance socket, or
// nothing when none listens.
#include "AgentMainApplication.h"

#include "QMXKit/Foundation/QMXExportedIdentifiers.h"
#include "QMXKit/Logging/QMXLog.h"

#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Archives/QMVariantJSON.h"
#include "platform/foundation/Process/RuntimeSocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>

#include <nlohmann/json.hpp>

namespace {

// A running copy answers within moments; a missing one at once.
constexpr int kConnectMilliseconds = 1000;
constexpr int kAnswerMilliseconds = 3000;

} // namespace

namespace AgentMainApplication {

QString instanceSocketPath()
{
    const QMResult<QString> root = platform::Container::root(true);
    if (!root)
        return QString();
    // Named after the main application's instance folder, as it names it.
    const QMResult<QString> path = platform::RuntimeSocket::path(
        QStringLiteral("instance"), QDir(*root).filePath(QStringLiteral("Instances/") + kMainApplicationId));
    return path ? *path : QString();
}

bool askToQuit(const QString& socketPath)
{
    if (socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kConnectMilliseconds))
        return false; // not running
    nlohmann::json request = nlohmann::json::object();
    request["quit"] = true;
    request["path"] = QCoreApplication::applicationFilePath().toStdString();
    socket.write(qm_CompactJSONText(request) + '\n');
    socket.flush();
    while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState
        && socket.waitForReadyRead(kAnswerMilliseconds)) { }
    const bool answered = socket.readAll().startsWith("ok");
    socket.disconnectFromServer();
    if (!answered)
        QMXLogError("The main application did not answer the request to quit at (%@).", socketPath);
    return answered;
}

} // namespace AgentMainApplication
