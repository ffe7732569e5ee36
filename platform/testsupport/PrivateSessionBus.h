#pragma once
// A session bus of a test's own, stopped with it, with a runtime folder of
// its own (XDG_RUNTIME_DIR, mode 0700, in the test's temporary folder) for
// the services the bus starts and for the programs and probes the test runs
// on it. The accessibility bus's launcher puts its socket in the runtime
// folder: without one of their own, the launchers of tests running side by
// side shared one socket path, and the first to end deleted the socket under
// the others.

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // The bus's address; empty when the bus could not be started.
    QString address;
    // The folder that is XDG_RUNTIME_DIR on the bus.
    QString runtimeFolder() const { return m_runtime.path(); }

    // The variables a program or probe started on the bus takes.
    QMap<QString, QString> variables() const;
    // This process's environment with them: for a QProcess on the bus.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_runtime;
    QProcess m_daemon;
};

// Ends a process the test started: asked first, killed when it does not end.
void stopProcess(QProcess& process);

} // namespace testsupport
