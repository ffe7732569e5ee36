#pragma once
// The account record of the signed-in user as the server sends it
// (GET "/api/users"), with the fields the local user copies.

#include "QMCore/WebRecords/QMWebFeatureEnrollment.h"
#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

inline const QString QMWebUserErrorDomain = QStringLiteral("QMWebUserErrorDomain");
enum QMWebUserErrorCode : int {
    // The record carries no user identifier.
    QMWebUserErrorMissingUserID = 1,
    // The reply is no JSON object.
    QMWebUserErrorMalformedRecord = 2,
};

struct QMWebUser {
    QString userID;
    QString realName;
    QString displayName;
    QString email;
    QString avatarMediaID;
    QString profileColorName;
    QString initials;
    QUrl syncUploadBaseURL;
    QString primaryJournalID;
    QList<qint64> journalOrder;
    QStringList sharedJournalOrder;
    QStringList authTypes;
    // The fingerprint of the user's public key; empty without a key.
    QString userKeyFingerprint;
    QStringList masterKeyStorageLocations;
    // Absent when the record has no list.
    std::optional<QList<QMWebFeatureEnrollment>> featureEnrollments;

    // Decodes the JSON reply: an object with "id", "realName",
    // "displayName", "email", "avatarMediaID", "profileColorName",
    // "initials", "syncUploadBaseURL", "primaryJournalID", "journalOrder"
    // (integers), "sharedJournalOrder", "authTypes",
    // "masterKeyStorageLocations" (strings), "key" (an object whose
    // "fingerprint" is the key's) and "featureEnrollments" (objects). Members
    // of the wrong type are ignored; only a reply that is no JSON object
    // fails (QMWebUserErrorMalformedRecord).
    static QMResult<QMWebUser> fromJSON(const QByteArray& json);
};
