// The labels, sentences and suggested actions the user interface shows for
// one status. Each test order below is the one the user sees: the first
// matching row wins.

#include "core/sync/NetServices/Status/QMNetServicesStatusValue.h"

#include "core/sync/NetServices/Status/QMNetServicesStatusErrors.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/WebClient/QMNetwork.h"

namespace status_texts {

// Translator's note passed along with the sentences of errorStrings() from the no-connection row
// onwards.
const char* const whyNotSyncing = "Description of why sync isn't working";

} // namespace status_texts

using namespace status_texts;

// Depends on the kind and the stored error alone; the date and the count play no part, so any
// paused status gives the same label. An unknown status has an empty label.
QString QMNetServicesStatusValue::localizedSummary() const
{
    switch (m_kind) {
    case Kind::idle:
        return QMCoreLocalizedString(QStringLiteral("Updated"),
            QStringLiteral("A label indicating that sync was just updated within the last few seconds."));
    case Kind::error:
        // The two errors with labels of their own are picked out before the general one. Not being
        // signed in has no row here and reads "Error", although simpleDescription() calls it
        // "Paused".
        if (isNoConnection(*this))
            return QMCoreLocalizedString(QStringLiteral("No Internet Connection"),
                QStringLiteral("A status label indicating the device is not connected to the internet"));
        if (needsEncryptionKey(*this))
            return QMCoreLocalizedString(QStringLiteral("Enter Encryption Key"),
                QStringLiteral("A status label indicating a user needs to enter their encryption key"));
        return QMCoreLocalizedString(
            QStringLiteral("Error"), QStringLiteral("A status label indicating a sync error has occurred"));
    case Kind::paused:
        return QMCoreLocalizedString(
            QStringLiteral("Paused"), QStringLiteral("A status label indicating that sync has been paused"));
    case Kind::disabled:
        return QMCoreLocalizedString(
            QStringLiteral("Disabled"), QStringLiteral("A status label indicating sync is disabled"));
    case Kind::pending:
        return QMCoreLocalizedString(
            QStringLiteral("Pending..."), QStringLiteral("A status label indicating that a sync is pending"));
    case Kind::unknown:
        return {};
    case Kind::uploading:
    case Kind::checking:
    case Kind::active:
        return QMCoreLocalizedString(
            QStringLiteral("In Progress..."), QStringLiteral("A status label indicating that sync is in progress"));
    }
    return {};
}

// Pairs a sentence with the action that would help. No value means there is nothing to explain or
// do. Paused and disabled carry an action without a sentence, so callers must test the two members
// separately.
std::optional<QMNetServicesStatusValue::ErrorStrings> QMNetServicesStatusValue::errorStrings() const
{
    switch (m_kind) {
    case Kind::paused:
        return ErrorStrings { std::nullopt, SyncAction::unpauseSync };
    case Kind::disabled:
        return ErrorStrings { std::nullopt, SyncAction::turnOnSync };
    case Kind::error:
        // Only errors get past the switch; the rows below go from the particular to the general.
        break;
    default:
        return std::nullopt;
    }
    const auto sentence = [](const char* key, const char* comment, std::optional<SyncAction> action) {
        return ErrorStrings { QMCoreLocalizedString(QString::fromUtf8(key), QString::fromUtf8(comment)), action };
    };
    // The rows for sign-in, credentials, the key and the connection all match fatal errors. If
    // they stood after the isFatalError() test, they would still be needed before the last return,
    // which would otherwise offer support instead of the fitting action.
    if (hasSyncCode(*this, { QMSyncError::notSignedIn }))
        return sentence("Not signed in. Your data will begin syncing once you sign in.",
            "Description of why sync isn't working.", SyncAction::signIn);
    if (hasSyncCode(*this, { QMSyncError::credentialsProblem }))
        return sentence("There was a problem with your login credentials. Please sign in again.",
            "Description of why sync isn't working.", SyncAction::signIn);
    if (needsEncryptionKey(*this))
        return sentence("There was an error retrieving your encryption key.", "Description of missing encryption key.",
            SyncAction::enterEncryptionKey);
    if (isNoConnection(*this))
        return sentence("No internet connection. Your data will begin syncing when you are connected to the internet.",
            whyNotSyncing, std::nullopt);
    // A timeout is not among the fatal errors, so without this row it would be reported as a
    // temporary server issue, with a status check as its action.
    if (isURLError(*this, QMURLErrorTimedOut))
        return sentence(
            "Connection timed out. Please check your internet connection and try again.", whyNotSyncing, std::nullopt);
    // Starting failed is a fatal sync error; this row gives it storage advice in place of the
    // general text, with the same action.
    if (hasSyncCode(*this, { QMSyncError::failedToStart }))
        return sentence(
            "Ensure your device has storage space remaining and then restart your device. Contact support if "
            "this error persists.",
            whyNotSyncing, SyncAction::contactSupport);
    // Also takes an error status that holds no error, since that is never fatal. What remains
    // after it is fatal without a row of its own, such as the unavailable sync error, a 401 or
    // 403, or a client-side web code.
    if (!isFatalError())
        return sentence(
            "Temporary server issue. We are working to resolve this issue. Your data will begin syncing again "
            "soon.",
            whyNotSyncing, SyncAction::checkStatus);
    // The error's own words become part of the key, so a translator sees
    // the whole sentence the user gets.
    const QString description = m_error ? m_error->localizedDescription() : QString();
    // The key differs with each error's description, unlike the fixed keys above.
    const QString key
        = QStringLiteral("An error has occurred. Please contact support if this error persists.\n\n") + description;
    return ErrorStrings { QMCoreLocalizedString(key, QString::fromUtf8(whyNotSyncing)), SyncAction::contactSupport };
}

// Reduces a status to Off, Paused, Error or On. Everything that does not stop sync reads "On",
// including unknown, pending and errors that are not fatal.
QString QMNetServicesStatusValue::simpleDescription() const
{
    const QString paused = QStringLiteral("Paused");
    const QString pausedNote = QStringLiteral("Indicates user has paused sync");
    switch (m_kind) {
    case Kind::disabled:
        return QMCoreLocalizedString(QStringLiteral("Off"), QStringLiteral("Indicates user has turned sync off"));
    case Kind::paused:
        return QMCoreLocalizedString(paused, pausedNote);
    case Kind::error:
        if (isFatalError()) {
            // Tested inside the fatal branch because not being signed in is itself fatal and would
            // otherwise read "Error".
            if (hasSyncCode(*this, { QMSyncError::notSignedIn }))
                return QMCoreLocalizedString(paused, pausedNote);
            return QMCoreLocalizedString(QStringLiteral("Error"), QStringLiteral("Indicates that sync is blocked"));
        }
        break;
    default:
        break;
    }
    return QMCoreLocalizedString(QStringLiteral("On"), QStringLiteral("Indicates that sync is working"));
}

// Splits the "On" of simpleDescription() into "Up to date" and "In progress" and leaves its other
// words as they are. Pending and unknown count as up to date, so waiting media does not show as
// activity.
QString QMNetServicesStatusValue::simpleDescriptionWithInProgressStatus() const
{
    switch (m_kind) {
    case Kind::idle:
    case Kind::pending:
    case Kind::unknown:
        return QMCoreLocalizedString(QStringLiteral("Up to date"), QStringLiteral("Indicates that sync is up to date"));
    case Kind::error:
        // A fatal error reads "Error", or "Paused" when the user is not signed in. Any other error
        // falls through and reads "In progress", as if sync were still at work.
        if (isFatalError())
            return simpleDescription();
        [[fallthrough]];
    case Kind::uploading:
    case Kind::checking:
    case Kind::active:
        return QMCoreLocalizedString(
            QStringLiteral("In progress"), QStringLiteral("Indicates that sync is in progress"));
    case Kind::paused:
    case Kind::disabled:
        return simpleDescription();
    }
    return {};
}

// True in exactly the cases where simpleDescription() says "Error"; a change to one test needs the
// same change in the other.
bool QMNetServicesStatusValue::showRedDot() const
{
    // Not being signed in is a paused state to the user, not an alarm.
    return m_kind == Kind::error && isFatalError() && !hasSyncCode(*this, { QMSyncError::notSignedIn });
}
