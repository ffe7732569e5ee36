// The sync error vocabulary as error values: every code's text, the domain
// test, the description provider for bare error values, and the fields read
// out of a failed response's body.

#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <gtest/gtest.h>

#include <QSet>

// Checks the mapping between integer codes, error cases, texts and error values, then the fields
// read from a failed web response. The first test walks the codes 0 to 27 with the table position
// as the code, and later ones cover foreign domains, out-of-range codes, hashing and the
// description provider. Once the provider is registered, a value built from just a domain and a
// code answers with a text. The last test builds its errors through failedResponse, which puts the
// body in the user info.
TEST(QMSyncError, every_code_has_its_text_and_round_trips_through_the_error_value)
{
    const char* const texts[] = {
        "Sync is unavailable.",
        "Undefined sync error from client.",
        "Attempted to download new journals before checking whether we already have them on device.",
        "Operation could not be completed because a journal is currently being imported.",
        "Attempted to download new journals before uploading our local journals.",
        "No user is currently signed in.",
        "Sync failed to start. This is usually due to disk permission errors. Please try restarting your device",
        "Unable to locate photo data.",
        "Invalid credentials provided for login",
        "There was a problem with the login credentials. Please sign in again.",
        "Server data was reset",
        "Encryption is enabled for this account, but the encryption key could not be found.",
        "A master encryption key is required",
        "This user has not been granted access to this journal.",
        "Content could not be decrypted.",
        "Unable to encrypt.",
        "Content was rejected because it had an invalid signature.",
        "Missing public key for user who made last change to shared journal.",
        "Missing signature data.",
        "Unable to encrypt journal content because the journal has no active encryption key.",
        "Unable to encrypt content because there is not active content encryption key for this account",
        "Unable to decrypt content because it did not contain an embedded encryption key",
        "Unable to decrypt journal content because a journal key has not been downloaded.",
        "Server rejected our attempt to set a user encryption key because the user already has an existing key.",
        "Attempted to decrypt content that is not encrypted.",
        "The encryption key was not valid",
        "Missing required information",
        "Sync has been paused.",
    };
    // The position in the table is the raw code, so a text must sit at the index of its case: "No
    // user is currently signed in." is at 5 and belongs to code 5. The size is asserted first
    // because the loop indexes the table up to 27.
    ASSERT_EQ(std::size(texts), 28u);
    for (int code = 0; code < 28; ++code) {
        const std::optional<QMSyncError> error = QMSyncErrorFromRawValue(code);
        // Asserted, since the optional is dereferenced from here on.
        ASSERT_TRUE(error.has_value()) << code;
        EXPECT_EQ(int(*error), code);
        EXPECT_EQ(QMSyncErrorLocalizedDescription(*error), QString::fromUtf8(texts[code])) << code;
        EXPECT_EQ(QMSyncErrorDescription(*error), QMSyncErrorLocalizedDescription(*error));
        const QMError value = QMSyncErrorMake(*error);
        EXPECT_EQ(value.domain(), QStringLiteral("QMCore.QMSyncError"));
        EXPECT_EQ(value.code(), code);
        EXPECT_EQ(QMSyncErrorFromError(value), error);
    }
    EXPECT_EQ(QMSyncErrorFromRawValue(27), QMSyncError::paused);
    // The neighbours of the valid range, 28 and -1, give no case instead of a cast to an unnamed
    // value.
    EXPECT_EQ(QMSyncErrorFromRawValue(28), std::nullopt);
    EXPECT_EQ(QMSyncErrorFromRawValue(-1), std::nullopt);
}

// The domain decides before the code does: 12 is masterKeyRequired in the sync domain and nothing
// in the web domain.
TEST(QMSyncError, only_the_sync_domain_converts)
{
    EXPECT_EQ(QMSyncErrorDomain, QStringLiteral("QMCore.QMSyncError"));
    EXPECT_EQ(QMSyncErrorFromError(QMError(QMSyncErrorDomain, QMSyncError(12))), QMSyncError::masterKeyRequired);
    EXPECT_EQ(QMSyncErrorFromError(QMError(QMWebErrorDomain, QMWebErrorCode(12))), std::nullopt);
    // One extra letter after the domain name is enough to fail, so a match on the prefix would not
    // do.
    EXPECT_EQ(QMSyncErrorFromError(QMError::fromRecord(QStringLiteral("QMCore.QMSyncErrorX"), 12)), std::nullopt);
    // The domain is right but 28 is one past the last case, so the conversion has to check the
    // range too.
    EXPECT_EQ(QMSyncErrorFromError(QMError(QMSyncErrorDomain, QMSyncError(28))), std::nullopt);
}

TEST(QMSyncError, equal_cases_hash_equally_and_differ_from_other_cases)
{
    QSet<QMSyncError> set { QMSyncError::paused, QMSyncError::paused, QMSyncError::notSignedIn };
    // Three entries with one duplicate leave two.
    EXPECT_EQ(set.size(), 2);
    // A case reached through its raw value must hash like the named one, or set lookups with
    // converted errors would miss.
    EXPECT_EQ(qHash(QMSyncError::paused), qHash(*QMSyncErrorFromRawValue(27)));
}

TEST(QMSyncError, the_registered_provider_describes_bare_error_values_of_the_domain_only)
{
    QMSyncErrorRegisterUserInfoProvider();
    // A second registration must leave the provider working as after the first.
    QMSyncErrorRegisterUserInfoProvider();
    EXPECT_EQ(QMError(QMSyncErrorDomain, QMSyncError(5)).localizedDescription(),
        QStringLiteral("No user is currently signed in."));
    EXPECT_EQ(QMError(QMSyncErrorDomain, QMSyncError(27)).userInfoValue(QMLocalizedDescriptionKey),
        QVariant(QStringLiteral("Sync has been paused.")));
    // For a code without a case the provider gives no value, not an empty or generic text.
    EXPECT_EQ(QMError(QMSyncErrorDomain, QMSyncError(28)).userInfoValue(QMLocalizedDescriptionKey), std::nullopt);
    // Other user info keys stay unanswered even when the code is valid.
    EXPECT_EQ(QMError(QMSyncErrorDomain, QMSyncError(5)).userInfoValue(QStringLiteral("NSLocalizedFailureReason")),
        std::nullopt);
    EXPECT_EQ(QMError(QMWebErrorDomain, QMWebErrorCode(5)).userInfoValue(QMLocalizedDescriptionKey), std::nullopt);
    // A stored description wins over the provider.
    EXPECT_EQ(QMError::withDescription(QMSyncErrorDomain, QMSyncError(5), QStringLiteral("own")).localizedDescription(),
        QStringLiteral("own"));
}

namespace {

// Builds a web error of code 400 with the body under the response key. The body is a QVariant so
// that a caller can pass text, a number or nothing.
QMError failedResponse(const QVariant& body)
{
    QMError error(QMWebErrorDomain, QMWebErrorCode(400));
    // An invalid QVariant leaves the key out altogether, which stands for a response without a
    // body.
    if (body.isValid())
        error.userInfo().insert(QMHTTPErrorResponseStringKey, body);
    return error;
}

} // namespace

// The result depends on what the body holds: a JSON object gives the named field or nothing, and
// text that is not JSON comes back whole, whatever field was asked for.
TEST(QMHTTPErrorResponseValue, reads_fields_of_a_json_object_body_and_the_text_of_any_other_body)
{
    const QMError json = failedResponse(QStringLiteral(R"({"code":4001,"message":"Nope"})"));
    std::optional<QVariant> code = getValueFromQMHTTPErrorResponseStringKey(json, QStringLiteral("code"));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->toInt(), 4001);
    EXPECT_EQ(
        getValueFromQMHTTPErrorResponseStringKey(json, QStringLiteral("message")), QVariant(QStringLiteral("Nope")));
    EXPECT_EQ(getValueFromQMHTTPErrorResponseStringKey(json, QStringLiteral("reason")), std::nullopt);

    const QString sentence = QStringLiteral("Bad gateway, try later");
    EXPECT_EQ(
        getValueFromQMHTTPErrorResponseStringKey(failedResponse(sentence), QStringLiteral("code")), QVariant(sentence));
    // An array is valid JSON but has no named fields, so it gives neither an element nor its raw
    // text.
    EXPECT_EQ(getValueFromQMHTTPErrorResponseStringKey(failedResponse(QStringLiteral("[1,2]")), QStringLiteral("0")),
        std::nullopt);
    EXPECT_EQ(
        getValueFromQMHTTPErrorResponseStringKey(failedResponse(QVariant()), QStringLiteral("code")), std::nullopt);
    // A body that is not text, here the number 42, is not turned into text.
    EXPECT_EQ(
        getValueFromQMHTTPErrorResponseStringKey(failedResponse(QVariant(42)), QStringLiteral("code")), std::nullopt);
}
