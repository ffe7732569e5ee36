#pragma once
// One copy of the helper per session: the running copy holds the name
// kHelperBusName on the session bus and answers Toggle() there (show or
// hide the quick entry) and Quit() (the main application switched the
// helper off). A later copy finds the name taken, hands its request over
// and ends. Without a session bus every copy runs.
//
// Main thread only.

#include <QDBusConnection>
#include <QObject>

class AgentSingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.fernwright.QuillmarkAgent")
public:
    explicit AgentSingleInstance(QDBusConnection connection = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~AgentSingleInstance() override;

    enum class Claim { Owner, AnotherCopyRuns, NoBus };
    // Takes the name and offers Toggle() and Quit() when it is free.
    Claim claim();
    // Asks the copy that holds the name to toggle its quick entry; false
    // when none answers.
    static bool sendToggle(QDBusConnection connection = QDBusConnection::sessionBus());

public slots:
    Q_SCRIPTABLE void Toggle();
    // The name of this slot is QMXHelperQuitMethod, the main program's call.
    Q_SCRIPTABLE void Quit();

signals:
    void toggleRequested();
    void quitRequested();

private:
    QDBusConnection m_connection;
    bool m_owner = false;
};
