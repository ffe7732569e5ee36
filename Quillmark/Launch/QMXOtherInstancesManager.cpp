// One working copy at a time: the exclusive "instance.lock" and handing later copies' requests to
// the first.
#include "Quillmark/Launch/QMXOtherInstancesManager.h"

#include "QMXKit/DataModel/QMXProcessComposition.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/foundation/BuildAndDevice/QMProductInfo.h"
#include "core/foundation/Text/QMNumericStringCompare.h"
#include "core/foundation/Support/QMTestingProcess.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Archives/QMVariantJSON.h"
#include "platform/foundation/Process/RuntimeSocket.h"
#include "platform/ui/Alert.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QThread>

#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

namespace {

// Keeps one copy working per instance folder by means of a file lock, and uses a local socket to
// pass later copies' arguments to the copy holding it. The launch check tries the lock: the winner
// keeps it and listens, a loser sends one JSON line, waits for the answer and exits. On the
// listening side a line is read whole, checked, answered and only then acted on, through handlers
// that quit, reopen or open files. The lock decides who runs; the socket only carries messages, so
// the guard holds even when listening fails.
const QString kLockFileName = QStringLiteral("instance.lock");
const QString kSocketPurpose = QStringLiteral("instance");
constexpr const char* kVersionKey = "version";
constexpr const char* kArgumentsKey = "arguments";
constexpr const char* kPathKey = "path";
// Sent by the panel helper's "Quit Quillmark": quit the normal way.
constexpr const char* kQuitKey = "quit";
constexpr qint64 kMaximumAnnouncement = QMXOtherInstancesManager::maximumAnnouncementBytes;
// The running copy may still be starting to listen when a later copy comes.
constexpr int kConnectAttemptMilliseconds = 5000;

} // namespace

QMXOtherInstancesManager::QMXOtherInstancesManager(QString directory, QString version, QObject* parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_version(std::move(version))
    , m_quit([] {
        // Queued, so the quit happens from the event loop after the current handler has returned,
        // and readAnnouncement can still finish and emit its signal.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    })
    , m_exit([](int status) {
        // Not through main's return: the store work ends here.
        QMXEndStoreWork();
        // std::exit does not unwind the stack, so destructors of main's local objects do not run;
        // that is why the store work is ended explicitly first.
        std::exit(status);
    })
{
}

QMXOtherInstancesManager::~QMXOtherInstancesManager()
{
    stopListening();
}

// May be called twice, on aboutToQuit and again from the destructor; the second call finds no
// server and does nothing. The lock is not released here, so a later copy still finds it taken
// even though no one answers.
void QMXOtherInstancesManager::stopListening()
{
    // Closing a listening server removes its socket file.
    if (m_server)
        m_server->close();
    m_server.reset();
}

QMXOtherInstancesManager& QMXOtherInstancesManager::sharedManager()
{
    // Made on first use and not deleted here, so the lock stays held until the process ends.
    // Closing the socket therefore relies on the aboutToQuit connection made in acceptConnections,
    // not on the destructor.
    static QMXOtherInstancesManager* shared = [] {
        const QMResult<QString> root = platform::Container::root(true);
        const QString identifier = QMProductBundleIdentifier();
        // Without a container root the directory is empty, which the launch check takes as a
        // reason to run without the guard.
        const QString directory = root ? QDir(*root).filePath(QStringLiteral("Instances/") + identifier) : QString();
        return new QMXOtherInstancesManager(directory,
            platform::Bundle::main()
                .objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"))
                .toString());
    }();
    return *shared;
}

QString QMXOtherInstancesManager::socketPath() const
{
    // Tested first because QDir treats an empty path as the current directory, which would yield a
    // socket path unrelated to any instance folder. The path depends only on the folder, so every
    // copy using the same folder arrives at the same socket.
    if (m_directory.isEmpty())
        return {};
    const QMResult<QString> path = platform::RuntimeSocket::path(kSocketPurpose, QDir(m_directory).absolutePath());
    return path ? *path : QString();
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
    // Reduces any result to its sign: 7 gives 1 - 0 = 1, -3 gives 0 - 1 = -1, and 0 stays 0.
    return (order > 0) - (order < 0);
}

bool QMXOtherInstancesManager::quitIfQuillmarkIsAlreadyRunning(const QStringList& handedOver)
{
    // Returns before the lock and the socket are touched, so a testing process counts as the
    // running copy without listening.
    if (isTestingProcess())
        return true;
    // mkpath also succeeds when the folder already exists. If it cannot be made, starting without
    // the guard is preferred to not starting at all.
    if (m_directory.isEmpty() || !QDir().mkpath(m_directory)) {
        QMXLogError("Cannot make the instance folder (%@); running without the single-instance guard.", m_directory);
        return true;
    }
    // Only the user may reach the lock and the socket.
    QFile::setPermissions(m_directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QMResult<platform::FileLock> lock
        = platform::FileLock::acquire(lockPath(), platform::LockMode::Exclusive, platform::LockWait::Try, {}, 0600);
    if (lock) {
        // Moved into the member so that the lock outlives this call. It must be held before
        // acceptConnections, which removes whatever socket file it finds.
        m_lock = std::move(*lock);
        acceptConnections();
        return true;
    }

    QMXLogWarn("Multiple Quillmark instances detected. Quitting now.");
    const QByteArray line = announcementLine(handedOver);
    // The size includes the line break, so a line of exactly 1048576 bytes is still sent and one
    // byte more is refused. The receiver applies the same limit.
    if (line.size() > kMaximumAnnouncement) {
        // Cut, the line would not read; handed over in part, the user would
        // not know what was left out.
        QMXLogError("Refused to hand %d arguments (%lld bytes) over to the running copy: more than %lld bytes.",
            int(handedOver.size()), qint64(line.size()), kMaximumAnnouncement);
        if (m_tooMuchAlert)
            m_tooMuchAlert();
        m_exit(0);
        return false;
    }
    // Taken, the running copy came forward or opened what was handed over.
    if (!announceToRunningCopy(line) && m_alreadyRunningAlert)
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

void QMXOtherInstancesManager::showTooMuchHandedOverAlert()
{
    platform::Alert alert;
    alert.setMessageText(QMXKitLocalizedString(QStringLiteral("Too many files or links to open at once"),
        QStringLiteral("Alert of a second copy of the application")));
    alert.setInformativeText(QMXKitLocalizedString(
        QStringLiteral("Quillmark is already running and was not given any of them. Open fewer at a time."),
        QStringLiteral("Alert of a second copy of the application")));
    alert.addButton(QMXKitLocalizedString(QStringLiteral("OK"), QStringLiteral("OK button")));
    alert.runModal();
}

// Compact JSON escapes line breaks inside strings, so the one added at the end is the only one and
// marks where the message stops. A bare start still writes an empty "arguments" list, because the
// reader insists on an array: {"arguments":[],"path":"/opt/q","version":"2.9"}.
QByteArray QMXOtherInstancesManager::announcementLine(const QStringList& handedOver) const
{
    nlohmann::json announcement = nlohmann::json::object();
    announcement[kVersionKey] = m_version.toStdString();
    nlohmann::json arguments = nlohmann::json::array();
    for (const QString& argument : handedOver)
        arguments.push_back(argument.toStdString());
    announcement[kArgumentsKey] = std::move(arguments);
    announcement[kPathKey] = QCoreApplication::applicationFilePath().toStdString();
    return qm_CompactJSONText(announcement) + '\n';
}

bool QMXOtherInstancesManager::announceToRunningCopy(const QByteArray& line)
{
    const QString path = socketPath();
    QDeadlineTimer deadline(kConnectAttemptMilliseconds);
    // An empty path skips the loop and goes straight to the logged failure. Each round uses a
    // fresh socket, and the deadline is looked at only after a failed attempt, so there is at
    // least one try, and one begun at 4.9 seconds may last until about 5.9.
    while (!path.isEmpty()) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(1000)) {
            socket.write(line);
            socket.flush();
            // The answer tells that the running copy has read it all.
            while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState
                && socket.waitForReadyRead(static_cast<int>(qMax<qint64>(deadline.remainingTime(), 100)))) { }
            // Anything but "ok" counts as not taken: "refused", or nothing at all because the wait
            // ran out or the connection dropped. The wait lasts for what is left of the five
            // seconds, but at least 100 milliseconds, so a late connection still gets a chance to
            // be answered.
            const bool answered = socket.readAll().startsWith("ok");
            socket.disconnectFromServer();
            return answered;
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    QMXLogError("The running copy of Quillmark did not answer at (%@).", path);
    return false;
}

void QMXOtherInstancesManager::acceptConnections()
{
    // A socket file left by a copy that crashed; the lock says no one uses it.
    const QString path = socketPath();
    if (path.isEmpty()) {
        QMXLogError("No private runtime folder for the socket of other copies; they cannot hand anything over.");
        return;
    }
    // Only right while the lock is held; without it, this could take away the socket of a copy
    // that is still listening. A leftover file would otherwise make listen fail on Unix.
    QLocalServer::removeServer(path);
    m_server = std::make_unique<QLocalServer>();
    // Has to be set before listen, since the option takes effect when the socket is created.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // After a failure the server object remains but isListening answers false. This copy goes on
    // running with the lock, and later copies get no answer.
    if (!m_server->listen(path)) {
        QMXLogError("Cannot listen for other copies at (%@): %@", path, m_server->errorString());
        return;
    }
    // The socket file goes with a clean quit; the guard itself lives on.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &QMXOtherInstancesManager::stopListening,
            Qt::UniqueConnection);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting connections, so all of them are
        // taken.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readAnnouncement(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Bytes that came before readyRead was connected would give no signal of their own, so
            // they are read at once.
            if (socket->bytesAvailable() > 0)
                readAnnouncement(socket);
        }
    });
}

void QMXOtherInstancesManager::readAnnouncement(QLocalSocket* socket)
{
    // A line may arrive in pieces. Until its line break is there, the pieces stay in the socket's
    // buffer and the next readyRead tries again; the size test stops a sender that never ends its
    // line from filling memory.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaximumAnnouncement) {
            QMXLogError("Dropped a line of more than %lld bytes on the socket of other copies.", kMaximumAnnouncement);
            socket->write("refused\n");
            socket->flush();
            socket->abort();
            emit announcementReceived();
        }
        return;
    }
    // The extra byte tells the cases apart: a line of 1048577 bytes with its break is read whole
    // but fails the size test, and a longer one is cut and lacks the break.
    const QByteArray line = socket->readLine(kMaximumAnnouncement + 1);
    const bool whole = line.endsWith('\n') && line.size() <= kMaximumAnnouncement;
    if (!whole)
        QMXLogError("Dropped a line of more than %lld bytes on the socket of other copies.", kMaximumAnnouncement);
    // The answer goes out first: acting on it may quit this copy.
    const bool taken = whole && isAnnouncement(line);
    socket->write(taken ? "ok\n" : "refused\n");
    socket->flush();
    // Bytes still waiting to be written are sent before the connection closes, so the answer is
    // not lost; abort, used above, would discard them.
    socket->disconnectFromServer();
    if (taken)
        handleAnnouncement(line);
    emit announcementReceived();
}

namespace {

// What an announcement holds; none when the line is not one: a JSON object
// with a "version" and a "path" text and "arguments", a list of texts; or
// the helper's quit request, "quit" true and a "path".
struct Announcement {
    QString version;
    QString path;
    QStringList arguments;
    // When set, only path is filled in; version and arguments stay empty.
    bool quit = false;
};

std::optional<Announcement> readAnnouncementLine(const QByteArray& line)
{
    const QMResult<nlohmann::json> parsed = qm_ParseJSON(line.trimmed());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const nlohmann::json& object = *parsed;
    const auto version = object.find(kVersionKey);
    const auto path = object.find(kPathKey);
    const auto arguments = object.find(kArgumentsKey);
    // A quit request is looked for first because it lacks the fields an ordinary announcement
    // needs. "quit" set to false, or to something other than a boolean, falls through to the
    // ordinary checks.
    const auto quit = object.find(kQuitKey);
    // The helper's quit request names only its sender.
    if (quit != object.end() && quit->is_boolean() && quit->get<bool>() && path != object.end() && path->is_string()) {
        Announcement request;
        request.path = QString::fromStdString(path->get<std::string>());
        request.quit = true;
        return request;
    }
    if (version == object.end() || !version->is_string() || path == object.end() || !path->is_string()
        || arguments == object.end() || !arguments->is_array())
        return std::nullopt;
    Announcement announcement;
    announcement.version = QString::fromStdString(version->get<std::string>());
    announcement.path = QString::fromStdString(path->get<std::string>());
    for (const nlohmann::json& argument : *arguments) {
        // One entry of another kind refuses the whole line, so a list is never handed over in
        // part.
        if (!argument.is_string())
            return std::nullopt;
        announcement.arguments.append(QString::fromStdString(argument.get<std::string>()));
    }
    return announcement;
}

} // namespace

bool QMXOtherInstancesManager::isAnnouncement(const QByteArray& line)
{
    if (readAnnouncementLine(line))
        return true;
    QMXLogError("Dropped a line on the socket of other copies that is no announcement (%d bytes).", int(line.size()));
    return false;
}

// Reads the line a second time, as isAnnouncement gives back only yes or no for the answer. A quit
// request comes first, then the version check, then the arguments, so an outdated copy's arguments
// are not opened.
void QMXOtherInstancesManager::handleAnnouncement(const QByteArray& line)
{
    const std::optional<Announcement> announcement = readAnnouncementLine(line);
    if (!announcement)
        return;
    if (announcement->quit) {
        QMXLogInfo("Asked to quit by %@.", announcement->path);
        if (m_quit)
            m_quit();
        return;
    }
    const QString& version = announcement->version;
    // A copy of this copy's version or later is of this generation even
    // where the product's numbering starts below 2.8.
    const bool current = !version.isEmpty()
        && (compareVersionsNumerically(version, minimumVersion()) >= 0
            || (!m_version.isEmpty() && compareVersionsNumerically(version, m_version) >= 0));
    // With an own version of 1.4, an announced 1.4 or 2.0 is current and 1.3 is not; 2.10 passes
    // on the minimum alone. An empty version never passes, and when this copy has none itself only
    // the minimum counts.
    if (!current) {
        QMXLogError("Detected launch of Quillmark at %@; quitting to avoid corruption issues.", announcement->path);
        if (m_quit)
            m_quit();
        return;
    }
    if (announcement->arguments.isEmpty()) {
        // The reopen and hand-over handlers start out unset, and calling an empty std::function
        // throws, hence the tests.
        if (m_reopen)
            m_reopen();
        return;
    }
    if (m_handOver)
        m_handOver(announcement->arguments);
}
