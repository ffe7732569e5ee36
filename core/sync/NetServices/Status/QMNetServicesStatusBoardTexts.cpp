// The texts the preferences' sync pane takes from the status board: the
// summary's label and sentence, the detailed line for any status, the
// paused-until sentence and the label of one record kind.

#include "core/sync/NetServices/Status/QMNetServicesStatus.h"

#include "core/sync/NetServices/QMNetServicesSettings.h"
#include "core/sync/NetServices/Status/QMNetServicesStatusErrors.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QLocale>

using namespace status_texts;

namespace {

// "%d" conversions of `format` filled in order, in the current locale.
QString withNumbers(QString format, std::initializer_list<int> numbers)
{
    // Each pass searches from the start again, which works because the digits just inserted
    // contain no further "%d". With "%d uploading, %d downloading" and { 3, 1 } the first pass
    // fills the 3 and the second the 1. Surplus numbers are dropped, and surplus conversions stay
    // in the text.
    for (const int number : numbers) {
        const qsizetype at = format.indexOf(QLatin1String("%d"));
        if (at < 0)
            break;
        format.replace(at, 2, QLocale().toString(number));
    }
    return format;
}

// Only a value of exactly 1 takes the singular, so zero reads "0 minutes".
QString unitText(qint64 value, const char* one, const char* many)
{
    return QLocale().toString(value) + QLatin1Char(' ') + QString::fromLatin1(value == 1 ? one : many);
}

} // namespace

QString QMNetServicesStatus::daysAgoStringSinceUpdateDate(const QDateTime& date, const QDateTime& now)
{
    // Hours and minutes, the larger one alone, in full words.
    const qint64 seconds = qMax<qint64>(0, date.secsTo(now));
    // Whole units only, the rest is cut off: 3599 seconds give "59 minutes", 5400 give "1 hour",
    // and 172800 give "48 hours", since there is no unit above the hour. A date after now was
    // clamped to zero and gives "0 minutes".
    if (seconds >= 3600)
        return unitText(seconds / 3600, "hour", "hours");
    return unitText(seconds / 60, "minute", "minutes");
}

QString QMNetServicesStatus::localizedSummaryStatusString() const
{
    return summaryStatus().localizedSummary();
}

QString QMNetServicesStatus::localizedSummaryDescriptionString() const
{
    // Two levels can be empty. A healthy status has no strings at all, while a paused or disabled
    // one has strings with an action but no sentence, so both are tested.
    const std::optional<Status::ErrorStrings> strings = summaryStatus().errorStrings();
    return strings && strings->description ? *strings->description : QString();
}

QString QMNetServicesStatus::localizedDetailedSummaryStatusString() const
{
    return localizedDetailedSummary(summaryStatus());
}

// An empty result means there is no detail to show. The uploading and active cases read the
// board's counters, which take the lock, so this must not be called with m_lock held.
QString QMNetServicesStatus::localizedDetailedSummary(const Status& status) const
{
    const QDateTime now = m_environment.clock->now();
    switch (status.kind()) {
    case Kind::idle:
        if (!status.date())
            return {};
        // A date in the future gives a negative span and also lands here. Because everything under
        // a minute is caught, the text below starts at "1 minute ago" and cannot say "0 minutes
        // ago".
        if (status.date()->secsTo(now) < 60)
            return QMCoreLocalizedString(QStringLiteral("Just now"),
                QStringLiteral("A label indicating that sync was just updated within the last few seconds."));
        return QMCoreLocalizedString(
            QStringLiteral("%@ ago"), QStringLiteral("A time duration in the past. e.g. '20 seconds ago'"))
            .replace(QStringLiteral("%@"), daysAgoStringSinceUpdateDate(*status.date(), now));
    case Kind::disabled:
    case Kind::unknown:
        return {};
    case Kind::error:
        // The next three tests cover errors that are fatal as well, so they must come before the
        // isFatalError() row; after it, the user would get the error's raw description instead of
        // these short prompts.
        if (isNoConnection(status))
            return QMCoreLocalizedString(QStringLiteral("Reconnect to resume"),
                QStringLiteral("Label indicating that the user is not connected to the internet and needs to reconnect "
                               "to resume syncing"));
        if (hasSyncCode(status, { QMSyncError::notSignedIn }))
            return QMCoreLocalizedString(QStringLiteral("Sign in"),
                QStringLiteral("Status label indicating the user needs to sign in for sync"));
        if (needsEncryptionKey(status))
            return QMCoreLocalizedString(QStringLiteral("Missing Encryption Key"),
                QStringLiteral("Status label indicating the user needs to do something to enable sync"));
        // A fatal status is certain to hold an error, so errorValue() can be dereferenced here.
        // Errors that are not fatal get no detail.
        if (status.isFatalError())
            return status.errorValue()->localizedDescription();
        return {};
    case Kind::paused:
        return pausedUntilString(status.date().value_or(QDateTime()));
    case Kind::checking:
        return QMCoreLocalizedString(QStringLiteral("Checking for updates"), QStringLiteral("A status label"));
    case Kind::pending: {
        const std::shared_ptr<QMNetworkMonitor> monitor = QMNetworkMonitor::shared();
        // Low data mode is tested first and so wins even when WiFi is reachable.
        if (monitor->isLowDataModeEnabled())
            return QMCoreLocalizedString(QStringLiteral("Low Data Mode is Enabled"),
                QStringLiteral("Media is waiting to upload because low data mode is enabled"));
        if (!QMNetServicesSettings::sharedSettings().allowsMediaNetworkingOverCellular()
            && !monitor->isReachableViaWiFi())
            return QMCoreLocalizedString(QStringLiteral("Media Waiting for WiFi"),
                QStringLiteral("We are waiting to upload media until the user is connected to WiFi"));
        return {};
    }
    case Kind::uploading:
    case Kind::active: {
        // Entries and media are added up for uploads; downloads count media alone. The status's
        // own count() is not used: uploading(3) with all counters at zero reads "Sync in
        // progress". Counters of 2 entries, 3 media up and 1 media down read "5 uploading, 1
        // downloading".
        const int uploads = entryUploadCount() + mediaUploadCount();
        const int downloads = mediaDownloadCount();
        if (uploads < 1 && downloads < 1)
            return QMCoreLocalizedString(
                QStringLiteral("Sync in progress"), QStringLiteral("Status label indicating sync is in progress"));
        return withNumbers(QMCoreLocalizedString(QStringLiteral("%d uploading, %d downloading"),
                               QStringLiteral("Uploading and downloading counts for label")),
            { uploads, downloads });
    }
    }
    return {};
}

QString QMNetServicesStatus::pausedUntilString(const QDateTime& date) const
{
    // The environment only decides whether there is a sentence at all; the date shown is the
    // argument.
    if (!m_environment.pausedUntil())
        return {};
    const QString format = QMCoreLocalizedString(QStringLiteral("Sync paused until %@"),
        QStringLiteral("Will read like `Sync paused until 3:30pm` or `Sync Paused until tomorrow`"));
    // Both dates are turned to local time before their days are compared, so "tomorrow" means the
    // user's next calendar day. At 23:30, a pause ending at 00:30 already reads "tomorrow".
    const QDate today = m_environment.clock->now().toLocalTime().date();
    const QDateTime local = date.toLocalTime();
    QString formatted;
    if (local.date() == today)
        formatted = QLocale().toString(local.time(), QLocale::ShortFormat);
    else if (local.date() == today.addDays(1))
        return QMCoreLocalizedString(
            QStringLiteral("Sync paused until tomorrow"), QStringLiteral("Label for paused sync"));
    else
        formatted = QLocale().toString(local.date(), QLocale::ShortFormat);
    return QString(format).replace(QStringLiteral("%@"), formatted);
}

QString QMNetServicesStatus::localizedSummaryStatus(const QString& kind) const
{
    // The lock stays held while pausedUntil() runs below, and std::mutex is not recursive, so that
    // function must not call back into a method of this board that locks.
    std::lock_guard lock(m_lock);
    const auto found = m_juniper.constFind(kind);
    // This test comes before the one for the pause, so a kind that was never stored stays empty
    // even while sync is paused.
    if (found == m_juniper.constEnd())
        return {};
    if (const std::optional<QDateTime> until = m_environment.pausedUntil())
        return Status::paused(*until).localizedSummary();
    return found->localizedSummary();
}
