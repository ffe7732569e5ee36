#pragma once
// A login item of the user: a program the desktop session starts at login
// (an XDG autostart entry in $XDG_CONFIG_HOME/autostart, written
// atomically), which enabling also starts now and disabling also stops,
// as the desktop's own login items do.
//
// The item of the panel helper (kHelperApplicationId) is
// "quillmark-agent.desktop" and runs QuillmarkAgent from beside the
// running program; it is running while it owns its session-bus name and
// is stopped by asking it to quit over the bus.
//
// What reaches outside (the folder, the program, starting, stopping and
// the running check) can be replaced, so the item can be tested.

#include "qmxkit_export.h"
#include <QString>

#include <functional>

class QMXKIT_EXPORT LoginItem {
public:
    struct Environment {
        // The autostart folder.
        QString autostartDirectory;
        // The entry's name and comment.
        QString name = QStringLiteral("Quillmark Helper");
        QString comment = QStringLiteral("Reminders and quick entries in the panel");
        // The program the entry runs.
        QString executablePath;
        std::function<bool()> isRunning;
        // Starts the program now; false when it could not be started.
        std::function<bool()> start;
        // Asks the running program to quit; false when it could not be asked.
        std::function<bool()> quit;
        // Waits (at most a few seconds) until the program is no longer running.
        std::function<void()> waitUntilStopped;
    };

    explicit LoginItem(QString bundleID);
    LoginItem(QString bundleID, Environment environment);

    // The environment of the running program for an identifier.
    static Environment environmentForBundleID(const QString& bundleID);
    // $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
    static QString defaultAutostartDirectory();
    // The autostart entry for a program.
    static QByteArray autostartEntry(const QString& executablePath,
        const QString& name = QStringLiteral("Quillmark Helper"),
        const QString& comment = QStringLiteral("Reminders and quick entries in the panel"));

    QString bundleID() const { return m_bundleID; }
    void setBundleID(const QString& bundleID) { m_bundleID = bundleID; }
    QString autostartFilePath() const;
    // The program the entry runs.
    const QString& executablePath() const { return m_environment.executablePath; }

    // Writes or removes the entry, then starts or stops the program; the
    // answer is whether that worked (a failure is logged). An entry whose
    // program could not be started is taken away again: the session would
    // only fail to start it at every login.
    bool toggleAsLoginItem(bool enabled);
    void setLoginItemEnabled(bool enabled) { toggleAsLoginItem(enabled); }
    bool enableAsLoginItem() { return toggleAsLoginItem(true); }
    bool disableAsLoginItem() { return toggleAsLoginItem(false); }
    // Disables and, only when that worked, enables again (a new copy of
    // the program runs).
    bool restartLoginItem();
    // The entry is there, runs a program and is not switched off.
    bool existsAsLoginItem() const;
    bool isRunning() const;

private:
    bool writeEntry();
    bool removeEntry();

    QString m_bundleID;
    Environment m_environment;
};
