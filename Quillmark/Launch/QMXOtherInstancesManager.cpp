#include "Quillmark/Launch/QMXOtherInstancesManager.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"

#include "QMCore/BuildAndDevice/QMProductInfo.h"
#include "QMCore/Text/QMNumericStringCompare.h"
#include "QMCore/Support/QMTestingProcess.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/QMVariantJSON.h"
#include "platform/ui/Alert.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QThread>

#include <cstdlib>

#include <nlohmann/json.hpp>

namespace {

const QString kLockFileName = QStringLiteral("instance.lock");
const QString kSocketFileName = QStringLiteral("instance.socket");
constexpr const char* kVersionKey = "version";
constexpr const char* kArgumentsKey = "arguments";
constexpr const char* kPathKey = "path";
// Sent by the menu-bar helper's "Quit Quillmark": quit the normal way.
constexpr const char* kQuitKey = "quit";
// An announcement is one short line; anything longer is not one of ours.
constexpr qint64 kMaximumAnnouncement = 1 << 20;
// The running copy may still be starting to listen when a later copy comes.
constexpr int kConnectAttemptMilliseconds = 5000;

} // namespace

QMXOtherInstancesManager::QMXOtherInstancesManager(QString directory, QString version, QObject* parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_version(std::move(version))
    , m_quit([] { QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection); })
    , m_exit([](int status) { std::exit(status); })
{
}

QMXOtherInstancesManager::~QMXOtherInstancesManager()
{
    if (m_server)
        m_server->close();
}

QMXOtherInstancesManager& QMXOtherInstancesManager::sharedManager()
{
    static QMXOtherInstancesManager* shared = [] {
        const QMResult<QString> root = platform::Container::root(true);
        const QString identifier = QMProductBundleIdentifier();
        const QString directory = root ? QDir(*root).filePath(QStringLiteral("Instances/") + identifier) : QString();
        return new QMXOtherInstancesManager(directory,
            platform::Bundle::main().objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString());
    }();
    return *shared;
}

QString QMXOtherInstancesManager::socketPath() const
{
    return QDir(m_directory).filePath(kSocketFileName);
}

QString QMXOtherInstancesManager::lockPath() const
{
    return QDir(m_directory).filePath(kLockFileName);
}

bool QMXOtherInstancesManager::isListening() const
{
    return m_server && m_server->isListening();
}

int QMXOtherInstancesManager::compareVersionsNumerically(const QString& a, const QString& b)
{
    const int order = QMCompareNumericStrings(a, b);
    return (order > 0) - (order < 0);
}

bool QMXOtherInstancesManager::quitIfQuillmarkIsAlreadyRunning(const QStringList& handedOver)
{
    if (isTestingProcess())
        return true;
    if (m_directory.isEmpty() || !QDir().mkpath(m_directory)) {
        QMXLogError("Cannot make the instance folder (%@); running without the single-instance guard.", m_directory);
        return true;
    }
    // Only the user may reach the lock and the socket.
    QFile::setPermissions(m_directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QMResult<platform::FileLock> lock
        = platform::FileLock::acquire(lockPath(), platform::LockMode::Exclusive, platform::LockWait::Try, {}, 0600);
    if (lock) {
        m_lock = std::move(*lock);
        acceptConnections();
        return true;
    }

    QMXLogWarn("Multiple Quillmark instances detected. Quitting now.");
    announceToRunningCopy(handedOver);
    if (handedOver.isEmpty() && m_alreadyRunningAlert)
        m_alreadyRunningAlert();
    m_exit(0);
    return false;
}

void QMXOtherInstancesManager::showAlreadyRunningAlert()
{
    platform::Alert alert;
    alert.setMessageText(QMXKitLocalizedString(
        QStringLiteral("Quillmark is already running"), QStringLiteral("Alert of a second copy of the application")));
    alert.setInformativeText(QMXKitLocalizedString(
        QStringLiteral("To protect your data, Quillmark does not support running multiple instances at the same time."),
        QStringLiteral("Alert of a second copy of the application")));
    alert.addButton(QMXKitLocalizedString(QStringLiteral("Quit"), QStringLiteral("Quit button")));
    alert.runModal();
}

bool QMXOtherInstancesManager::announceToRunningCopy(const QStringList& handedOver)
{
    nlohmann::json announcement = nlohmann::json::object();
    if (!m_version.isEmpty())
        announcement[kVersionKey] = m_version.toStdString();
    nlohmann::json arguments = nlohmann::json::array();
    for (const QString& argument : handedOver)
        arguments.push_back(argument.toStdString());
    announcement[kArgumentsKey] = std::move(arguments);
    announcement[kPathKey] = QCoreApplication::applicationFilePath().toStdString();
    const QByteArray line = qm_CompactJSONText(announcement) + '\n';

    QDeadlineTimer deadline(kConnectAttemptMilliseconds);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(1000)) {
            socket.write(line);
            socket.flush();
            // The answer tells that the running copy has read it all.
            while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState
                   && socket.waitForReadyRead(static_cast<int>(qMax<qint64>(deadline.remainingTime(), 100)))) { }
            const bool answered = socket.readAll().startsWith("ok");
            socket.disconnectFromServer();
            return answered;
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    QMXLogError("The running copy of Quillmark did not answer at (%@).", socketPath());
    return false;
}

void QMXOtherInstancesManager::acceptConnections()
{
    // A socket file left by a copy that crashed; the lock says no one uses it.
    QLocalServer::removeServer(socketPath());
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        QMXLogError("Cannot listen for other copies at (%@): %@", socketPath(), m_server->errorString());
        return;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readAnnouncement(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (socket->bytesAvailable() > 0)
                readAnnouncement(socket);
        }
    });
}

void QMXOtherInstancesManager::readAnnouncement(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaximumAnnouncement)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kMaximumAnnouncement);
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    handleAnnouncement(line);
    emit announcementReceived();
}

void QMXOtherInstancesManager::handleAnnouncement(const QByteArray& line)
{
    // A line that does not read is an announcement without a version.
    const QMResult<nlohmann::json> parsed = qm_ParseJSON(line.trimmed());
    const nlohmann::json announcement = parsed && parsed->is_object() ? *parsed : nlohmann::json::object();
    const auto text = [&announcement](const char* key) {
        const auto found = announcement.find(key);
        return found != announcement.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                                  : QString();
    };
    if (const auto quit = announcement.find(kQuitKey); quit != announcement.end() && quit->is_boolean() && quit->get<bool>()) {
        QMXLogInfo("Asked to quit by %@.", text(kPathKey));
        if (m_quit)
            m_quit();
        return;
    }
    const QString version = text(kVersionKey);
    // A copy of this copy's version or later is of this generation even
    // where the product's numbering starts below 2.8.
    const bool current = !version.isEmpty()
        && (compareVersionsNumerically(version, minimumVersion()) >= 0
            || (!m_version.isEmpty() && compareVersionsNumerically(version, m_version) >= 0));
    if (!current) {
        QMXLogError("Detected launch of Quillmark at %@; quitting to avoid corruption issues.", text(kPathKey));
        if (m_quit)
            m_quit();
        return;
    }
    QStringList handedOver;
    if (const auto arguments = announcement.find(kArgumentsKey);
        arguments != announcement.end() && arguments->is_array()) {
        for (const nlohmann::json& argument : *arguments) {
            if (argument.is_string())
                handedOver.append(QString::fromStdString(argument.get<std::string>()));
        }
    }
    if (!handedOver.isEmpty() && m_handOver)
        m_handOver(handedOver);
}
