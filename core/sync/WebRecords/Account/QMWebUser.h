#pragma once
// The account record of the signed-in user as the server sends and receives
// it, and the login reply that carries it with the session token.
//
// Every field is optional: a missing key or null leaves it absent, a value
// of another JSON type fails the whole record, and absent fields are left
// out when writing. Absent and empty are different: a reply that does not
// carry a field leaves the stored value alone, an empty list clears it.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/sync/WebRecords/Account/QMWebFeatureEnrollment.h"
#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class QMUser;

enum QMWebUserErrorCode : int;
inline const QMErrorDomainOf<QMWebUserErrorCode> QMWebUserErrorDomain = QStringLiteral("QMWebUserErrorDomain");
enum QMWebUserErrorCode : int {
    // The record carries no user identifier.
    QMWebUserErrorMissingUserID = 1,
    // The reply is no JSON object.
    QMWebUserErrorMalformedRecord = 2,
};

struct QMCORESYNC_EXPORT QMWebUser {
    static constexpr const char* jsonTypeName = "QMWebUser";

    struct FingerprintHolder {
        static constexpr const char* jsonTypeName = "FingerprintHolder";
        QString fingerprint;
        bool operator==(const FingerprintHolder&) const = default;
        static constexpr auto jsonFields()
        {
            return std::make_tuple(QMJSONField { "fingerprint", &FingerprintHolder::fingerprint });
        }
    };

    // Where a copy of the master key is kept; the list below holds the raw
    // texts, so values a later server adds survive a round trip.
    enum class UserKeyStorageLocation { cloudKit, drive };
    static QString rawValue(UserKeyStorageLocation location);

    std::optional<QString> userID;
    std::optional<QString> realName;
    std::optional<QString> displayName;
    std::optional<QString> email;
    std::optional<QString> password;
    std::optional<QList<QMWebFeatureEnrollment>> featureEnrollments;
    std::optional<QString> avatarMediaID;
    std::optional<QString> profileColorName;
    std::optional<QString> initials;
    std::optional<QUrl> syncUploadBaseURL;
    std::optional<QString> primaryJournalID;
    std::optional<QList<qint64>> journalOrder;
    std::optional<QStringList> sharedJournalOrder;
    std::optional<QStringList> authTypes;
    std::optional<QDateTime> basaltSyncResetRequested;
    std::optional<QDateTime> juniperSyncResetRequested;
    std::optional<QStringList> masterKeyStorageLocations;
    std::optional<FingerprintHolder> key;

    bool operator==(const QMWebUser&) const = default;

    std::optional<QString> keyFingerprint() const;
    // "cloudkit" is one of the storage locations, compared exactly.
    bool isUserKeyStoredInCloudKit() const;
    // The first enrollment, in list order, for `feature`.
    std::optional<QMWebFeatureEnrollment> featureEnrollment(const QString& feature) const;
    // The record as the basalt encoder writes it, read back as a dictionary.
    QVariantMap jsonDictionary() const;

    // A record from the stored user: the profile texts, the journal orders
    // and sign-in methods when their stored lists hold only the right kind of
    // element, the key fingerprint and the feature enrollments. The password,
    // reset dates and key storage locations stay absent.
    static QMWebUser fromStoredUser(QMUser& user);

    // Keys: "id", "realName", "displayName", "email", "password",
    // "featureEnrollments", "avatar", "profileColor", "initials",
    // "syncUploadBaseUrl", "primaryJournalId", "journalOrder",
    // "sharedJournalOrder", "credentials", "basaltSyncResetRequested",
    // "juniperSyncResetRequested", "master_key_storage", "key". The one
    // snake-case key is also found by a decoder that converts keys from
    // snake case (the journal-order reply), where it would otherwise never
    // match.
    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;

    // Decodes a reply with the basalt record decoder.
    static QMResult<QMWebUser> fromJSON(const QByteArray& json);
};

struct QMWebUserLoginResponse {
    static constexpr const char* jsonTypeName = "QMWebUserLoginResponse";

    QMWebUser user;
    QString token;

    bool operator==(const QMWebUserLoginResponse&) const = default;

    // "user" and "token", both required.
    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "user", &QMWebUserLoginResponse::user },
            QMJSONField { "token", &QMWebUserLoginResponse::token });
    }
};

QMCORESYNC_EXPORT size_t qHash(const QMWebUser& user, size_t seed = 0);
