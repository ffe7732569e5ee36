// The account record and the login reply on the wire.

#include "core/sync/WebRecords/Account/QMWebUser.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"
#include "core/entities/Users/QMFeatureEnrollment.h"
#include "core/entities/Users/QMUser.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

QMResult<QMWebUser> decoded(const char* json)
{
    return QMWebUser::fromJSON(QByteArray(json));
}

std::optional<QMJSONCodingErrorKind> failureKind(const char* json)
{
    QMResult<QMWebUser> user = decoded(json);
    if (user)
        return std::nullopt;
    std::optional<QMJSONCodingError> error = QMJSONCodingError::fromError(user.error());
    return error ? std::optional(error->kind) : std::nullopt;
}

} // namespace

TEST(QMWebUser, reads_every_field_under_its_wire_key)
{
    QMResult<QMWebUser> user = decoded(R"({
        "id": "U1", "realName": "Ada Lovelace", "displayName": "Ada", "email": "ada@example.org",
        "password": "pw", "avatar": "m1", "profileColor": "teal", "initials": "AL",
        "syncUploadBaseUrl": "https://upload.example.org/base", "primaryJournalId": "J1",
        "journalOrder": [9007199254740993, 7], "sharedJournalOrder": ["S2"], "credentials": ["Password", "SIWA"],
        "basaltSyncResetRequested": 1700000000000, "juniperSyncResetRequested": 1700000000500,
        "master_key_storage": ["drive", "cloudkit"], "key": {"fingerprint": "ff00"},
        "featureEnrollments": [{"id": 3, "feature": "beta", "isActive": true}], "unknown": {"x": 1}})");
    ASSERT_TRUE(user.ok()) << user.error().description().toStdString();
    EXPECT_EQ(user->userID, QStringLiteral("U1"));
    EXPECT_EQ(user->realName, QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(user->displayName, QStringLiteral("Ada"));
    EXPECT_EQ(user->email, QStringLiteral("ada@example.org"));
    EXPECT_EQ(user->password, QStringLiteral("pw"));
    EXPECT_EQ(user->avatarMediaID, QStringLiteral("m1"));
    EXPECT_EQ(user->profileColorName, QStringLiteral("teal"));
    EXPECT_EQ(user->initials, QStringLiteral("AL"));
    EXPECT_EQ(user->syncUploadBaseURL, QUrl(QStringLiteral("https://upload.example.org/base")));
    EXPECT_EQ(user->primaryJournalID, QStringLiteral("J1"));
    EXPECT_EQ(user->journalOrder, (QList<qint64> { 9007199254740993LL, 7 }));
    EXPECT_EQ(user->sharedJournalOrder, QStringList { QStringLiteral("S2") });
    EXPECT_EQ(user->authTypes, (QStringList { QStringLiteral("Password"), QStringLiteral("SIWA") }));
    EXPECT_EQ(user->basaltSyncResetRequested, QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
    EXPECT_EQ(user->juniperSyncResetRequested->toMSecsSinceEpoch(), 1700000000500LL);
    EXPECT_TRUE(user->isUserKeyStoredInCloudKit());
    EXPECT_EQ(user->keyFingerprint(), QStringLiteral("ff00"));
    ASSERT_TRUE(user->featureEnrollment(QStringLiteral("beta")));
    EXPECT_EQ(user->featureEnrollment(QStringLiteral("beta"))->enrollmentID, 3);
}

TEST(QMWebUser, a_missing_key_and_null_leave_a_field_absent)
{
    for (const char* json : { R"({})", R"({"id": null, "key": null, "master_key_storage": null})" }) {
        SCOPED_TRACE(json);
        QMResult<QMWebUser> user = decoded(json);
        ASSERT_TRUE(user.ok());
        EXPECT_EQ(*user, QMWebUser {});
        EXPECT_FALSE(user->keyFingerprint());
        EXPECT_FALSE(user->isUserKeyStoredInCloudKit());
    }
}

TEST(QMWebUser, a_value_of_the_wrong_kind_fails_the_whole_record)
{
    const struct {
        const char* json;
        QMJSONCodingErrorKind kind;
    } cases[] = {
        { R"({"id": 42})", QMJSONCodingErrorKind::typeMismatch },
        { R"({"journalOrder": "1,2"})", QMJSONCodingErrorKind::typeMismatch },
        { R"({"journalOrder": [1.5]})", QMJSONCodingErrorKind::dataCorrupted },
        { R"({"basaltSyncResetRequested": "1700000000000"})", QMJSONCodingErrorKind::typeMismatch },
        { R"({"key": {}})", QMJSONCodingErrorKind::keyNotFound },
        { R"({"featureEnrollments": [{"feature": "beta"}]})", QMJSONCodingErrorKind::keyNotFound },
        { R"({"master_key_storage": "cloudkit"})", QMJSONCodingErrorKind::typeMismatch },
        { R"(["not", "an", "object"])", QMJSONCodingErrorKind::typeMismatch },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::optional<QMJSONCodingErrorKind> kind = failureKind(c.json);
        ASSERT_TRUE(kind.has_value());
        // Key-not-found and value-not-found share their platform code, so
        // only the kind tells them apart.
        EXPECT_EQ(static_cast<int>(*kind), static_cast<int>(c.kind));
    }
}

TEST(QMWebUser, cloudkit_storage_is_matched_exactly)
{
    const struct {
        const char* json;
        bool stored;
    } cases[] = {
        { R"({"master_key_storage": ["drive", "cloudkit"]})", true },
        { R"({"master_key_storage": ["CloudKit"]})", false },
        { R"({"master_key_storage": []})", false },
        { R"({"masterKeyStorageLocations": ["cloudkit"]})", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        QMResult<QMWebUser> user = decoded(c.json);
        ASSERT_TRUE(user.ok());
        EXPECT_EQ(user->isUserKeyStoredInCloudKit(), c.stored);
    }
}

TEST(QMWebUser, the_snake_case_decoder_still_finds_the_key_storage_locations)
{
    // The journal-order reply is read with key conversion from snake case.
    const QByteArray reply = R"({"id": "U1", "journal_order": [4, 2], "sync_upload_base_url": "https://u.example.org",
        "master_key_storage": ["cloudkit"], "primary_journal_id": "J1"})";
    QMResult<QMWebUser> user = QMJSONDecoder::basaltRecordDecoderSnakeCase().decode<QMWebUser>(reply);
    ASSERT_TRUE(user.ok()) << user.error().description().toStdString();
    EXPECT_EQ(user->journalOrder, (QList<qint64> { 4, 2 }));
    EXPECT_EQ(user->syncUploadBaseURL, QUrl(QStringLiteral("https://u.example.org")));
    EXPECT_EQ(user->primaryJournalID, QStringLiteral("J1"));
    EXPECT_EQ(user->masterKeyStorageLocations, QStringList { QStringLiteral("cloudkit") });
}

TEST(QMWebUser, writes_only_present_fields_and_reads_them_back)
{
    QMWebUser sparse;
    sparse.userID = QStringLiteral("U1");
    QMResult<QByteArray> text = QMJSONEncoder::basaltRecordEncoder().encode(sparse);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, QByteArray(R"({"id":"U1"})"));
    EXPECT_EQ(sparse.jsonDictionary().keys(), QStringList { QStringLiteral("id") });

    QMWebUser full = sparse;
    full.avatarMediaID = QStringLiteral("m1");
    full.syncUploadBaseURL = QUrl(QStringLiteral("https://upload.example.org"));
    full.basaltSyncResetRequested = QDateTime::fromMSecsSinceEpoch(1700000000000LL, Qt::UTC);
    full.masterKeyStorageLocations = QStringList { QStringLiteral("drive") };
    full.key = QMWebUser::FingerprintHolder { QStringLiteral("ab") };
    full.featureEnrollments = QList<QMWebFeatureEnrollment> { { 1, QStringLiteral("beta"), true, std::nullopt } };
    const QVariantMap dictionary = full.jsonDictionary();
    EXPECT_EQ(dictionary.value(QStringLiteral("avatar")), QStringLiteral("m1"));
    EXPECT_EQ(dictionary.value(QStringLiteral("syncUploadBaseUrl")), QStringLiteral("https://upload.example.org"));
    EXPECT_EQ(dictionary.value(QStringLiteral("basaltSyncResetRequested")).toLongLong(), 1700000000000LL);
    EXPECT_EQ(dictionary.value(QStringLiteral("master_key_storage")), QVariantList { QStringLiteral("drive") });
    EXPECT_EQ(
        dictionary.value(QStringLiteral("key")).toMap().value(QStringLiteral("fingerprint")), QStringLiteral("ab"));
    QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoder().encode(full);
    ASSERT_TRUE(encoded.ok());
    QMResult<QMWebUser> back = QMWebUser::fromJSON(*encoded);
    ASSERT_TRUE(back.ok()) << back.error().description().toStdString();
    EXPECT_EQ(*back, full);
    EXPECT_EQ(qHash(*back), qHash(full));
}

TEST(QMWebUser, the_first_enrollment_of_a_feature_wins)
{
    QMWebUser user;
    user.featureEnrollments = QList<QMWebFeatureEnrollment> { { 1, QStringLiteral("beta"), false, std::nullopt },
        { 2, QStringLiteral("beta"), true, std::nullopt }, { 3, std::nullopt, true, std::nullopt } };
    EXPECT_EQ(user.featureEnrollment(QStringLiteral("beta"))->enrollmentID, 1);
    EXPECT_FALSE(user.featureEnrollment(QString()));
    EXPECT_FALSE(QMWebUser {}.featureEnrollment(QStringLiteral("beta")));
}

TEST(QMWebUserLoginResponse, needs_both_the_user_and_the_token)
{
    const QMJSONDecoder& decoder = QMJSONDecoder::basaltRecordDecoder();
    QMResult<QMWebUserLoginResponse> good
        = decoder.decode<QMWebUserLoginResponse>(QByteArray(R"({"user": {"id": "U1"}, "token": "T"})"));
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good->user.userID, QStringLiteral("U1"));
    EXPECT_EQ(good->token, QStringLiteral("T"));
    for (const char* json : { R"({"user": {"id": "U1"}})", R"({"user": null, "token": "T"})",
             R"({"user": {"id": 1}, "token": "T"})", R"({"user": {"id": "U1"}, "token": 5})" }) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(decoder.decode<QMWebUserLoginResponse>(QByteArray(json)).ok());
    }
    QMResult<QByteArray> written = QMJSONEncoder::basaltRecordEncoder().encode(*good);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, QByteArray(R"({"user":{"id":"U1"},"token":"T"})"));
}

TEST(QMWebUser, a_record_from_the_stored_user_skips_mistyped_lists)
{
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();
    QMWebUser source;
    source.userID = QStringLiteral("U1");
    source.email = QStringLiteral("ada@example.org");
    source.authTypes = QStringList { QStringLiteral("Password") };
    source.key = QMWebUser::FingerprintHolder { QStringLiteral("ff") };
    source.masterKeyStorageLocations = QStringList { QStringLiteral("cloudkit") };
    QMResult<QMUser*> user = QMUser::updateOrCreateCurrentUserWithWebUser(source, context);
    ASSERT_TRUE(user.ok());
    (*user)->setValueForKey(QMUserAttributes::journalOrder(), QVariantList { 1, QStringLiteral("two") });

    const QMWebUser record = QMWebUser::fromStoredUser(**user);
    EXPECT_EQ(record.userID, QStringLiteral("U1"));
    EXPECT_EQ(record.email, QStringLiteral("ada@example.org"));
    EXPECT_EQ(record.authTypes, QStringList { QStringLiteral("Password") });
    EXPECT_EQ(record.keyFingerprint(), QStringLiteral("ff"));
    EXPECT_FALSE(record.journalOrder.has_value());
    EXPECT_FALSE(record.realName.has_value());
    // Never copied from the store.
    EXPECT_FALSE(record.masterKeyStorageLocations.has_value());
    EXPECT_FALSE(record.password.has_value());
    ASSERT_TRUE(record.featureEnrollments.has_value());
    EXPECT_TRUE(record.featureEnrollments->isEmpty());
}
