#pragma once
// Keeps an older build from working on data a newer generation wrote, and
// keeps the version history the launch consults.
//
// The data check compares the build number in "Quillmark-DataBuildNumber"
// (the group's data folder; decimal, UTF-8, no line end) with the running
// build by thousands: a file of a later thousand refuses the launch with an
// alert, anything else passes and the file is rewritten with the running
// build when it differs. The rollback warning compares the highest build
// that passed it (latestBuildNumber) with the running one, full numbers.
//
// Main thread only.

#include "QMXKit/Alerts/QMXModalAlertRunner.h"

#include <QString>

#include <functional>

class QMXPrefs;

inline const QString QMXDataBuildNumberFileName = QStringLiteral("Quillmark-DataBuildNumber");

class QMXDataVersionGuard {
public:
    // What the running program is.
    struct RunningBuild {
        QString buildNumber; // the product build number ("0" when the bundle has none)
        QString bundleVersion; // CFBundleVersion
        QString shortVersion; // CFBundleShortVersionString
    };
    // Ends the process with the status; tests record it instead.
    using Exit = std::function<void(int status)>;

    QMXDataVersionGuard(QMXPrefs& prefs, QString dataDirectory, RunningBuild running,
        QMXModalAlertRunner alertRunner = QMXDefaultModalAlertRunner(), Exit exit = {});
    // The running application's: shared preferences, the group's data folder,
    // the main bundle's versions and modal alerts; `exit` ends the process
    // (std::exit when none is given).
    static QMXDataVersionGuard forRunningApplication(Exit exit = {});

    // Refuses data of a newer generation (alert, then exit 0; the file is
    // left alone) and answers false then; otherwise records the running
    // build in the file. Does nothing in a testing process.
    bool checkAppDataVersion();
    // Warns before running an older build than the recorded one; "Quit"
    // ends the process (status 0) without calling `completion`. Otherwise
    // records the running build and calls `completion` with true.
    void presentVersionRollbackWarningIfNecessaryWithCompletion(const std::function<void(bool)>& completion);

    bool isNewInstall() const;
    bool isNewVersion() const;
    bool isNewMajorVersion() const;
    void updatePreviousVersion();

    QString dataBuildNumberFilePath() const;

private:
    QMXPrefs& m_prefs;
    QString m_dataDirectory;
    RunningBuild m_running;
    QMXModalAlertRunner m_alertRunner;
    Exit m_exit;
};
