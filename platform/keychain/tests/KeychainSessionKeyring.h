#pragma once
// A private keyring for the Secret Service tests: gnome-keyring-daemon
// started on the test's session bus with its files in a scratch home,
// unlocked with an empty password. Never used when another keyring already
// owns the bus name (that would be the user's own keyring).

#include <QProcess>
#include <QString>

#include <memory>

namespace keychain_test {

class SessionKeyring {
public:
    // Why the keyring cannot run here; empty when it runs.
    QString start();
    void stop();
    // Stops the daemon and starts it again on the same files (unlocked).
    QString restart();
    ~SessionKeyring() { stop(); }

    static bool secretServiceRuns();

private:
    QString m_home;
    std::unique_ptr<QProcess> m_daemon;
};

} // namespace keychain_test
