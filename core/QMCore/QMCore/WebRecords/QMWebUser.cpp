/*
 * Turns the account reply into a QMWebUser. The helpers find one member each and check its JSON
 * type before reading it, since a typed get on the wrong type would throw. A missing or mistyped
 * "id" therefore leaves userID empty and still succeeds, which callers have to check for.
 */
#include "QMCore/WebRecords/QMWebUser.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

QString stringMember(const json& object, const char* key)
{
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QStringList stringsMember(const json& object, const char* key)
{
    QStringList strings;
    auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return strings;
    // Elements of other types are skipped, so ["a", 5, "b"] gives "a" and "b", and later elements
    // move up.
    for (const json& element : *it) {
        if (element.is_string())
            strings.append(QString::fromStdString(element.get<std::string>()));
    }
    return strings;
}

QList<qint64> integersMember(const json& object, const char* key)
{
    QList<qint64> integers;
    auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return integers;
    for (const json& element : *it) {
        // A number written with a fraction is not an integer here: [1, 2.0, "3"] gives just 1.
        if (element.is_number_integer())
            integers.append(element.get<qint64>());
    }
    return integers;
}

} // namespace

QMResult<QMWebUser> QMWebUser::fromJSON(const QByteArray& data)
{
    // The final false turns parse exceptions off. Malformed text then gives a discarded value,
    // which is not an object, so it ends in the same error as a top-level array.
    const json document = json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (!document.is_object()) {
        return QMError::withDescription(QMWebUserErrorDomain, QMWebUserErrorMalformedRecord,
                                        QStringLiteral("The account record is not a JSON object."));
    }
    QMWebUser user;
    user.userID = stringMember(document, "id");
    user.realName = stringMember(document, "realName");
    user.displayName = stringMember(document, "displayName");
    user.email = stringMember(document, "email");
    user.avatarMediaID = stringMember(document, "avatarMediaID");
    user.profileColorName = stringMember(document, "profileColorName");
    user.initials = stringMember(document, "initials");
    if (const QString url = stringMember(document, "syncUploadBaseURL"); !url.isEmpty())
        user.syncUploadBaseURL = QUrl(url);
    user.primaryJournalID = stringMember(document, "primaryJournalID");
    user.journalOrder = integersMember(document, "journalOrder");
    user.sharedJournalOrder = stringsMember(document, "sharedJournalOrder");
    user.authTypes = stringsMember(document, "authTypes");
    user.masterKeyStorageLocations = stringsMember(document, "masterKeyStorageLocations");
    if (auto key = document.find("key"); key != document.end() && key->is_object())
        user.userKeyFingerprint = stringMember(*key, "fingerprint");
    // An empty array still sets the list, which keeps "no enrollments" apart from "no list sent".
    // Elements are not filtered by type here.
    if (auto list = document.find("featureEnrollments"); list != document.end() && list->is_array()) {
        QList<QMWebFeatureEnrollment> enrollments;
        for (const json& element : *list)
            enrollments.append(QMWebFeatureEnrollment::fromJSON(element));
        user.featureEnrollments = enrollments;
    }
    return user;
}
