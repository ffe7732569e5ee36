#pragma once
// Only one copy of the main application works on the container at a time.
// The first copy holds an exclusive lock on "instance.lock" in a folder of
// the container that only the user may enter (0700), and listens on a local
// socket in the session's runtime folder named after that folder
// (platform/foundation/Process/RuntimeSocket.h: short whatever the home's length).
// A later copy finds the lock taken, connects and announces itself: one
// JSON line with its "version" (empty when it has none), "path" and
// "arguments" (URLs, files). Then it ends with status 0: silently when the
// running copy took the line, after the alert "Quillmark is already
// running" when that copy did not answer or refused it. Arguments that make
// a line longer than an announcement may be are refused with an alert,
// never cut.
//
// The running copy reads each announcement: a copy of a version below 2.8
// (compared numerically: 2.10 is above 2.8) and below its own, or one whose
// version is empty, makes it quit the normal way, without an alert, so
// pending saves still run; otherwise what was handed over goes to the
// hand-over handler, and a bare copy's announcement (no arguments) to the
// reopen handler, which brings the running copy's window forward. An announcement with "quit" set (the panel helper's
// "Quit Quillmark") also makes it quit the normal way. A line that is not
// an announcement (not JSON, no "version", "path" or "arguments" of their
// kinds, longer than an announcement may be) is logged and dropped, and
// the sender is told "refused". The socket file goes when the running copy
// stops listening: when it quits the normal way, or when the guard goes.
//
// Main thread only.

#include "platform/foundation/Files/FileLock.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QMXOtherInstancesManager : public QObject {
    Q_OBJECT
public:
    using Exit = std::function<void(int status)>;

    // `directory`: where the lock and the socket live (made 0700);
    // `version`: this copy's version as it announces it (empty: none).
    QMXOtherInstancesManager(QString directory, QString version, QObject* parent = nullptr);
    ~QMXOtherInstancesManager() override;

    // The running application's: a folder below the container root named
    // after the main bundle's identifier, and its short version string.
    static QMXOtherInstancesManager& sharedManager();

    // The launch check. True when this copy is the one that runs (it then
    // holds the lock and listens); otherwise it announced itself to the
    // running copy and ended through the exit function (answering false
    // when that returns, as in tests). Does nothing in a testing process.
    bool quitIfQuillmarkIsAlreadyRunning(const QStringList& handedOver);

    // What another copy handed over (URLs of the scheme, files), in order.
    void setHandOverHandler(std::function<void(const QStringList&)> handler) { m_handOver = std::move(handler); }
    // What a current copy started bare asks for: the running copy's window
    // in front.
    void setReopenHandler(std::function<void()> handler) { m_reopen = std::move(handler); }
    // How this copy quits when an old copy starts; the default asks the
    // application to quit the normal way.
    void setQuitHandler(std::function<void()> handler) { m_quit = std::move(handler); }
    // Tells a bare second copy that one runs already; the default shows the
    // modal alert "Quillmark is already running".
    void setAlreadyRunningAlert(std::function<void()> alert) { m_alreadyRunningAlert = std::move(alert); }
    static void showAlreadyRunningAlert();
    // Tells a second copy that what it was started with is too much to hand
    // over; the default shows a modal alert.
    void setTooMuchHandedOverAlert(std::function<void()> alert) { m_tooMuchAlert = std::move(alert); }
    static void showTooMuchHandedOverAlert();
    void setExit(Exit exit) { m_exit = std::move(exit); }

    bool isListening() const;
    // Closes the socket and takes its file away; later copies then find no
    // one to answer. Called as the application quits.
    void stopListening();
    // Empty when the session offers no private folder for it.
    QString socketPath() const;
    QString lockPath() const;

    // -1, 0 or 1 as `a` sorts before, with or after `b`, digit runs compared
    // as numbers ("2.10" after "2.8").
    static int compareVersionsNumerically(const QString& a, const QString& b);
    static QString minimumVersion() { return QStringLiteral("2.8"); }
    // The longest announcement line, its line break included.
    static constexpr qint64 maximumAnnouncementBytes = 1 << 20;

signals:
    // An announcement was read (after it was acted on).
    void announcementReceived();

private:
    QByteArray announcementLine(const QStringList& handedOver) const;
    // True when the running copy took the line.
    bool announceToRunningCopy(const QByteArray& line);
    void acceptConnections();
    void readAnnouncement(QLocalSocket* socket);
    // Logs a line that is no announcement.
    static bool isAnnouncement(const QByteArray& line);
    void handleAnnouncement(const QByteArray& line);

    QString m_directory;
    QString m_version;
    platform::FileLock m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void(const QStringList&)> m_handOver;
    std::function<void()> m_reopen;
    std::function<void()> m_quit;
    std::function<void()> m_alreadyRunningAlert = &QMXOtherInstancesManager::showAlreadyRunningAlert;
    std::function<void()> m_tooMuchAlert = &QMXOtherInstancesManager::showTooMuchHandedOverAlert;
    Exit m_exit;
};
