#pragma once
// One copy of the helper per user's container and per session, with or
// without a session bus. The running copy holds an exclusive lock on
// "agent.lock" in "Instances/<helper id>/" below the container root (0700)
// and listens on a local socket in the session's runtime folder named after
// that folder; with a session bus it also holds the name kHelperBusName and
// answers Toggle() (show or hide the quick entry) and Quit() (the main
// application switched the helper off) there. A later copy finds the name
// or the lock taken, hands its request over (the bus when the name is
// held, else the socket: one line, "toggle") and ends.
//
// Main thread only.

#include "platform/foundation/Files/FileLock.h"

#include <QDBusConnection>
#include <QLocalServer>
#include <QObject>

#include <memory>

class AgentSingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.fernwright.QuillmarkAgent")
public:
    // `folder`: where the lock lives (empty: the container's, as above).
    explicit AgentSingleInstance(
        QDBusConnection connection = QDBusConnection::sessionBus(), QString folder = {}, QObject* parent = nullptr);
    ~AgentSingleInstance() override;

    enum class Claim { Owner, AnotherCopyRuns };
    // Takes the lock and, with a bus, the name, and offers Toggle() and
    // Quit(); AnotherCopyRuns when either is held by another copy.
    Claim claim();
    // Asks the copy that runs to toggle its quick entry (over the bus when
    // one holds the name, else over the socket); false when none answers.
    bool sendToggle();

    QString lockPath() const;
    // Empty when the session offers no private folder for it.
    QString socketPath() const;
    bool ownsBusName() const { return m_owner; }

public slots:
    Q_SCRIPTABLE void Toggle();
    // The name of this slot is QMXHelperQuitMethod, the main program's call.
    Q_SCRIPTABLE void Quit();

signals:
    void toggleRequested();
    void quitRequested();

private:
    bool claimBusName();
    void listen();

    QDBusConnection m_connection;
    QString m_folder;
    bool m_owner = false;
    platform::FileLock m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
