// Keeping older builds off newer data, and the version history the launch consults.
#include "Quillmark/Launch/QMXDataVersionGuard.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"
#include "QMXKit/DataModel/QMXProcessComposition.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/BuildAndDevice/QMProductInfo.h"
#include "core/foundation/Support/QMTestingProcess.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Process/Bundle.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

// The leading decimal integer of a text, as the build numbers are read;
// 0 when it starts with none.
qint64 integerValue(const QString& text)
{
    // Surrounding white space is dropped and reading stops at the first character that is not a
    // digit: " 17001b2 " gives 17001. A lone sign, or a number too large for qint64, fails the
    // conversion and gives 0.
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    bool ok = false;
    const qint64 value = trimmed.left(end).toLongLong(&ok);
    return ok ? value : 0;
}

QString bundleString(const QString& key)
{
    return platform::Bundle::main().objectForInfoDictionaryKey(key).toString();
}

} // namespace

// An empty runner or exit function is replaced by a default, so the checks call both without
// testing them. The default exit ends the store work first because std::exit does not return to
// the caller, and so nothing after the call would do it.
QMXDataVersionGuard::QMXDataVersionGuard(
    QMXPrefs& prefs, QString dataDirectory, RunningBuild running, QMXModalAlertRunner alertRunner, Exit exit)
    : m_prefs(prefs)
    , m_dataDirectory(std::move(dataDirectory))
    , m_running(std::move(running))
    , m_alertRunner(alertRunner ? std::move(alertRunner) : QMXDefaultModalAlertRunner())
    , m_exit(exit ? std::move(exit) : Exit([](int status) {
        // Not through main's return: the store work ends here.
        QMXEndStoreWork();
        std::exit(status);
    }))
{
}

QMXDataVersionGuard QMXDataVersionGuard::forRunningApplication(Exit exit)
{
    RunningBuild running { QMProductBuildNumber(), bundleString(QStringLiteral("CFBundleVersion")),
        bundleString(QStringLiteral("CFBundleShortVersionString")) };
    return QMXDataVersionGuard(QMXPrefs::sharedPrefs(),
        QuillmarkConfig::sharedConfig().groupDataDirectoryURL().toLocalFile(), std::move(running),
        QMXDefaultModalAlertRunner(), std::move(exit));
}

QString QMXDataVersionGuard::dataBuildNumberFilePath() const
{
    return QDir(m_dataDirectory).filePath(QMXDataBuildNumberFileName);
}

// The comparison goes by generation, the build number divided by 1000. Data from 17999 opens in
// build 17001, since both give 17, while data from 17000 is refused by build 16999, since 17 > 16,
// although the builds are one apart.
bool QMXDataVersionGuard::checkAppDataVersion()
{
    if (isTestingProcess())
        return true;
    QString dataText;
    // A file that is missing or cannot be opened leaves the text empty, just like an empty file:
    // there is nothing to compare, and the running build is recorded below.
    if (QFile file(dataBuildNumberFilePath()); file.open(QIODevice::ReadOnly))
        dataText = QString::fromUtf8(file.readAll());
    QMXLogInfo("Checking data (%@) vs app (%@) version.", dataText, m_running.buildNumber);

    if (!dataText.isEmpty()) {
        // Integer division truncating towards zero: builds that differ only
        // in their last three digits are one generation.
        const qint64 dataGeneration = integerValue(dataText) / 1000;
        const qint64 appGeneration = integerValue(m_running.buildNumber) / 1000;
        if (dataGeneration > appGeneration) {
            QMXLogWarn("Preventing launch of main Quillmark app due to data version (%@) vs my version (%@) "
                       "incompatibility.",
                dataText, m_running.buildNumber);
            platform::Alert alert;
            alert.setMessageText(
                QMXKitLocalizedString(QStringLiteral("Please update Quillmark"), QStringLiteral("Newer data alert")));
            alert.setInformativeText(QMXKitLocalizedString(
                QStringLiteral("You have previously used a future version of Quillmark, and the app data is unusable "
                               "by this older version of Quillmark.  Please upgrade to the newest version of "
                               "Quillmark.\n\nIf you wish to downgrade, please contact Quillmark support for help."),
                QStringLiteral("Newer data alert")));
            alert.addButton(QMXKitLocalizedString(QStringLiteral("Quit"), QStringLiteral("Quit button")));
            // The response is not looked at, as Quit is the only button.
            m_alertRunner(alert);
            QMXLogError("Exiting Quillmark due to Data Incompatability problem.");
            m_exit(0);
            // Reached when the exit function returns, as one that merely records the status does.
            // Leaving here keeps the newer build number in the file.
            return false;
        }
    }
    // Compares the whole text, not the generation, so the file follows each change of build,
    // downwards too: 17999 becomes 17001 when the older build of that generation starts.
    if (m_running.buildNumber != dataText) {
        // A failed write leaves the file as it was; the launch goes on.
        (void)platform::AtomicFile::write(dataBuildNumberFilePath(), m_running.buildNumber.toUtf8());
    }
    return true;
}

// Unlike the data check, this compares full build numbers: with 17005 recorded, build 17004 brings
// up the warning although both belong to generation 17.
void QMXDataVersionGuard::presentVersionRollbackWarningIfNecessaryWithCompletion(
    const std::function<void(bool)>& completion)
{
    const qint64 running = integerValue(m_running.buildNumber);
    const qint64 recorded = m_prefs.latestBuildNumber();
    // A recorded 0 stands for no earlier build, so the first run passes without a warning.
    if (recorded != 0 && running < recorded) {
        platform::Alert alert;
        alert.setMessageText(
            QMXKitLocalizedString(QStringLiteral("Version Rollback Detected"), QStringLiteral("Rollback alert")));
        alert.setInformativeText(QMXKitLocalizedString(
            QStringLiteral("It looks like you have rolled back to a previous version of Quillmark. Doing so can "
                           "cause data loss. Please update to the latest version."),
            QStringLiteral("Rollback alert")));
        alert.addButton(QMXKitLocalizedString(QStringLiteral("Continue Anyway"), QStringLiteral("Rollback alert")));
        alert.addButton(QMXKitLocalizedString(QStringLiteral("Quit"), QStringLiteral("Quit button")));
        // Only the first button, Continue Anyway, goes on; any other response counts as Quit.
        if (m_alertRunner(alert) != platform::AlertFirstButtonReturn) {
            QMXLogError("Exiting Quillmark due to potential data loss.");
            m_exit(0);
            // If the exit function returns, this keeps the recorded build unchanged and the
            // completion uncalled.
            return;
        }
    }
    // Also reached after Continue Anyway, where it lowers the record: 17005 becomes 17004, and the
    // next start of 17004 gives no warning.
    m_prefs.setLatestBuildNumber(running);
    if (completion)
        completion(true);
}

// Both values must be null, meaning never recorded; an empty but non-null string counts as an
// earlier installation.
bool QMXDataVersionGuard::isNewInstall() const
{
    return m_prefs.previousBundleVersion().isNull() && m_prefs.previousBundleString().isNull();
}

// Any difference counts, so going back to an older build is a new version too, and so is a first
// installation.
bool QMXDataVersionGuard::isNewVersion() const
{
    const QString previous = m_prefs.previousBundleVersion();
    return previous.isNull() || previous != m_running.bundleVersion;
}

bool QMXDataVersionGuard::isNewMajorVersion() const
{
    const QString previous = m_prefs.previousBundleString();
    const QString current = m_running.shortVersion;
    if (previous.isNull() || current.isNull())
        return true;
    const QStringList previousParts = previous.split(QLatin1Char('.'));
    const QStringList currentParts = current.split(QLatin1Char('.'));
    if (previousParts.size() < 2 || currentParts.size() < 2)
        return true;
    // The parts are compared as text, so "04" and "4" differ.
    return previousParts[0] != currentParts[0] || previousParts[1] != currentParts[1];
}

// Overwrites the values that the three questions above compare with, so they have to be asked
// first. Once build 17001 is stored here, isNewVersion() answers false for it.
void QMXDataVersionGuard::updatePreviousVersion()
{
    m_prefs.setPreviousBundleVersion(m_running.bundleVersion);
    m_prefs.setPreviousBundleString(m_running.shortVersion);
}
