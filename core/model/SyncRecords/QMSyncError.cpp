// The sync errors: codes 0 to 27 with their user-visible texts in the "QMCore.QMSyncError" domain.
#include "core/model/SyncRecords/QMSyncError.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <array>

namespace {

// Ties each sync error code to a text through its position in one table. Codes coming from outside
// are range-checked by QMSyncErrorFromRawValue, which QMSyncErrorFromError calls once the domain
// matches. The description function looks the text up by code and passes it through localisation,
// and both QMSyncErrorMake and the registered provider get their text there. The provider serves
// error values that were built without a description, so it has to check the code again.
struct Text {
    const char* key;
    const char* comment;
};

// The two comments differ only in the final full stop. Each is handed to the localisation call as
// it stands, so merging them would change what that call receives.
constexpr const char* kA = "Description of an error condition.";
constexpr const char* kB = "Description of an error condition";

// The index is the enum's raw value: notSignedIn is 5 and finds "No user is currently signed in."
// at index 5. Inserting or reordering rows would shift the texts of other codes. A new case needs
// a row at its own number and a larger array size; a size raised without a row leaves a null key.
constexpr std::array<Text, 28> kTexts { {
    { "Sync is unavailable.", kA },
    { "Undefined sync error from client.", nullptr },
    { "Attempted to download new journals before checking whether we already have them on device.", kA },
    { "Operation could not be completed because a journal is currently being imported.", kA },
    { "Attempted to download new journals before uploading our local journals.", kA },
    { "No user is currently signed in.", kA },
    { "Sync failed to start. This is usually due to disk permission errors. Please try restarting your device", kA },
    { "Unable to locate photo data.", kA },
    { "Invalid credentials provided for login", kB },
    { "There was a problem with the login credentials. Please sign in again.", kB },
    { "Server data was reset",
        "An temporary error indicating that data was cleared on the server and the app needs to reload" },
    { "Encryption is enabled for this account, but the encryption key could not be found.", kA },
    { "A master encryption key is required", kB },
    { "This user has not been granted access to this journal.", kA },
    { "Content could not be decrypted.", kA },
    { "Unable to encrypt.", kA },
    { "Content was rejected because it had an invalid signature.", kA },
    { "Missing public key for user who made last change to shared journal.", nullptr },
    { "Missing signature data.", nullptr },
    { "Unable to encrypt journal content because the journal has no active encryption key.", kA },
    { "Unable to encrypt content because there is not active content encryption key for this account", kB },
    { "Unable to decrypt content because it did not contain an embedded encryption key", kB },
    { "Unable to decrypt journal content because a journal key has not been downloaded.", kB },
    { "Server rejected our attempt to set a user encryption key because the user already has an existing key.", kB },
    { "Attempted to decrypt content that is not encrypted.", kB },
    { "The encryption key was not valid", kB },
    { "Missing required information",
        "An sync error caused by missing required metadata, such as a journal entry that does not belong to any "
        "journal" },
    { "Sync has been paused.", nullptr },
} };

} // namespace

std::optional<QMSyncError> QMSyncErrorFromRawValue(int code)
{
    // The table size sets the limit, so 27 passes while 28 and -1 give none. The cast below relies
    // on this check, as it would accept any int.
    if (code < 0 || code >= int(kTexts.size()))
        return std::nullopt;
    return QMSyncError(code);
}

std::optional<QMSyncError> QMSyncErrorFromError(const QMError& error)
{
    // The domain comes first because the same number in another domain is a different error.
    if (error.domain() != QMSyncErrorDomain)
        return std::nullopt;
    return QMSyncErrorFromRawValue(error.code());
}

QString QMSyncErrorLocalizedDescription(QMSyncError error)
{
    // at() throws std::out_of_range for a value cast from outside the table; a negative one turns
    // into a huge index and throws as well.
    const Text& text = kTexts.at(size_t(error));
    return QMCoreLocalizedString(
        QString::fromUtf8(text.key), text.comment ? QString::fromUtf8(text.comment) : QString());
}

QMError QMSyncErrorMake(QMSyncError error)
{
    // The text is looked up now and stored in the error value.
    return QMError::withDescription(QMSyncErrorDomain, error, QMSyncErrorLocalizedDescription(error));
}

void QMSyncErrorRegisterUserInfoProvider()
{
    QMError::setUserInfoValueProvider(
        QMSyncErrorDomain, [](const QMError& error, const QString& key) -> std::optional<QVariant> {
            if (key != QMLocalizedDescriptionKey)
                return std::nullopt;
            // Passing through the checked conversion means an unknown code ends in no answer here
            // instead of an exception from the table lookup.
            const std::optional<QMSyncError> syncError = QMSyncErrorFromError(error);
            if (!syncError)
                return std::nullopt;
            return QVariant(QMSyncErrorLocalizedDescription(*syncError));
        });
}
