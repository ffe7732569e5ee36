// Writing the local user from the server's account record.

#include "core/entities/Users/QMUser.h"

#include "core/foundation/Logging/QMProgrammingError.h"
#include "core/model/Store/QMContextHelpers.h"
#include "core/entities/Users/QMFeatureEnrollment.h"
#include "core/entities/Users/QMUserStoredLists.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebRecords/Account/QMWebUser.h"

#include <QDebug>

using platform::Expression;

namespace {

// The record's lists cannot tell an absent list from an empty one; both are
// stored as no value.
QVariant storedStrings(const QStringList& values)
{
    return values.isEmpty() ? QVariant() : QVariant::fromValue(values);
}

// Boxes the numbers one by one into a QVariantList, so the attribute holds a list of variants and
// not a wrapped QList<qint64>. An empty list becomes an invalid QVariant, as in storedStrings.
QVariant storedIntegers(const QList<qint64>& values)
{
    if (values.isEmpty())
        return QVariant();
    QVariantList numbers;
    numbers.reserve(values.size());
    for (qint64 value : values)
        numbers.append(value);
    return numbers;
}

// Text equality where a missing (null) value equals only another missing one.
bool sameText(const QString& stored, const QString& incoming)
{
    // QString's == treats null and empty text as equal, so the isNull() comparison must come with
    // it: stored null against incoming "" gives true == false, and the texts count as different.
    return stored.isNull() == incoming.isNull() && stored == incoming;
}

// Absent means the reply did not carry the field: the stored value stays.
void updateText(
    QMUser& user, QString (QMUser::*get)(), void (QMUser::*set)(const QString&), const std::optional<QString>& incoming)
{
    // An equal value is not written, so an unchanged reply does not touch the object whose
    // hasChanges() updateFromWebUser returns.
    if (incoming && !sameText((user.*get)(), *incoming))
        (user.*set)(*incoming);
}

// Merges one list attribute by the state of what is stored. Values go through valueForKey and
// setValueForKey, because a missing list has to stay distinguishable from a present one.
void updateStringList(QMUser& user, const QString& key, const std::optional<QStringList>& incoming)
{
    if (!incoming)
        return;
    const QMUserStoredStringList stored = QMUserReadStoredStringList(user.valueForKey(key));
    switch (stored.state) {
    // A stored value of an unexpected type is left as it is, even when the reply carries a list.
    case QMUserStoredListState::WrongType:
        return;
    case QMUserStoredListState::Missing:
        // An empty incoming list would be stored as no value, which is what is there already, so
        // nothing is written.
        if (!incoming->isEmpty())
            user.setValueForKey(key, storedStrings(*incoming));
        return;
    case QMUserStoredListState::Present:
        // The isEmpty() test matters when both lists are empty: they compare equal, yet the stored
        // empty list still has to become no value. Otherwise order counts, so ["a", "b"] against
        // ["b", "a"] is a change.
        if (incoming->isEmpty() || stored.values != *incoming)
            user.setValueForKey(key, storedStrings(*incoming));
        return;
    }
}

// Follows the same three states as updateStringList for numbers: stored [3, 5] against incoming
// [5, 3] is rewritten, and an empty incoming list clears a present one.
void updateIntegerList(QMUser& user, const QString& key, const std::optional<QList<qint64>>& incoming)
{
    if (!incoming)
        return;
    const QMUserStoredIntegerList stored = QMUserReadStoredIntegerList(user.valueForKey(key));
    switch (stored.state) {
    case QMUserStoredListState::WrongType:
        return;
    case QMUserStoredListState::Missing:
        if (!incoming->isEmpty())
            user.setValueForKey(key, storedIntegers(*incoming));
        return;
    case QMUserStoredListState::Present:
        if (incoming->isEmpty() || stored.values != *incoming)
            user.setValueForKey(key, storedIntegers(*incoming));
        return;
    }
}

} // namespace

// Overwrites the whole user from the record, where updateFromWebUser merges only the fields the
// reply carried. The context is not saved here, so that is left to the caller.
QMResult<QMUser*> QMUser::updateOrCreateCurrentUserWithWebUser(
    const QMWebUser& webUser, platform::ManagedObjectContext& context)
{
    // An absent identifier and an empty one are refused alike, before the lookup, so such a record
    // never inserts a user.
    const QString userID = webUser.userID.value_or(QString());
    if (userID.isEmpty()) {
        return QMError::withDescription(QMWebUserErrorDomain, QMWebUserErrorMissingUserID,
            QStringLiteral("The account record has no user identifier."));
    }
    platform::FetchRequest request = fetchRequest();
    request.predicate = Expression::keyPath(QMUserAttributes::userID()).equalTo(userID);
    request.fetchLimit = 1;
    // A failed lookup is treated like an empty one: the account record is
    // authoritative, so a fresh user is written rather than none.
    QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(request);
    // first() is evaluated only for a successful, non-empty result. An object that is not a QMUser
    // casts to null and leads to an insertion too.
    QMUser* user = found && !found->objects.isEmpty() ? dynamic_cast<QMUser*>(found->objects.first()) : nullptr;
    if (!user)
        user = insertInManagedObjectContext(&context);
    if (!user) {
        return QMError::withDescription(
            QMWebUserErrorDomain, QMWebUserErrorMalformedRecord, QStringLiteral("The user could not be inserted."));
    }

    // From here on each field is set whether or not the record has it: an absent one becomes null
    // text, an empty URL or no value, and clears what an existing user held. Setting the
    // identifier also lets the next lookup find a newly inserted user.
    user->setUserID(userID);
    user->setRealName(webUser.realName.value_or(QString()));
    user->setDisplayName(webUser.displayName.value_or(QString()));
    user->setEmail(webUser.email.value_or(QString()));
    user->setAvatarMediaID(webUser.avatarMediaID.value_or(QString()));
    user->setProfileColorName(webUser.profileColorName.value_or(QString()));
    user->setInitials(webUser.initials.value_or(QString()));
    user->setSyncUploadBaseURL(webUser.syncUploadBaseURL.value_or(QUrl()));
    user->setPrimaryJournalID(webUser.primaryJournalID.value_or(QString()));
    user->setValueForKey(
        QMUserAttributes::journalOrder(), storedIntegers(webUser.journalOrder.value_or(QList<qint64>())));
    user->setValueForKey(
        QMUserAttributes::sharedJournalOrder(), storedStrings(webUser.sharedJournalOrder.value_or(QStringList())));
    user->setValueForKey(QMUserAttributes::authTypes(), storedStrings(webUser.authTypes.value_or(QStringList())));
    user->setUserKeyFingerprint(webUser.keyFingerprint().value_or(QString()));
    user->setValueForKey(QMUserAttributes::masterKeyStorageLocations(),
        storedStrings(webUser.masterKeyStorageLocations.value_or(QStringList())));

    // Records that yield no enrollment are skipped, and two records that resolve to the same
    // object add it once, in the order of first appearance.
    QList<QMFeatureEnrollment*> enrollments;
    for (const QMWebFeatureEnrollment& record : webUser.featureEnrollments.value_or(QList<QMWebFeatureEnrollment> {})) {
        QMFeatureEnrollment* enrollment = record.updateOrInsertEnrollmentInContext(context);
        if (enrollment && !enrollments.contains(enrollment))
            enrollments.append(enrollment);
    }
    // Replaces the whole set, so a record without enrollments leaves the user with none.
    user->setFeatureEnrollments(enrollments);
    return user;
}

// Merges a reply that may be partial: an absent field keeps its stored value. Feature enrollments
// are not touched here. The result is the object's own hasChanges(), not a tally of the fields
// written by this call.
bool QMUser::updateFromWebUser(const QMWebUser& webUser)
{
    updateText(*this, &QMUser::userID, &QMUser::setUserID, webUser.userID);
    updateText(*this, &QMUser::realName, &QMUser::setRealName, webUser.realName);
    updateText(*this, &QMUser::displayName, &QMUser::setDisplayName, webUser.displayName);
    updateText(*this, &QMUser::email, &QMUser::setEmail, webUser.email);
    updateText(*this, &QMUser::avatarMediaID, &QMUser::setAvatarMediaID, webUser.avatarMediaID);
    updateText(*this, &QMUser::profileColorName, &QMUser::setProfileColorName, webUser.profileColorName);
    updateText(*this, &QMUser::initials, &QMUser::setInitials, webUser.initials);
    // Compared as QUrl values, since updateText only takes accessors for text.
    if (webUser.syncUploadBaseURL && syncUploadBaseURL() != *webUser.syncUploadBaseURL)
        setSyncUploadBaseURL(*webUser.syncUploadBaseURL);
    updateText(*this, &QMUser::primaryJournalID, &QMUser::setPrimaryJournalID, webUser.primaryJournalID);
    // The fingerprint comes from a method of the record; when that returns nothing, the stored one
    // stays.
    updateText(*this, &QMUser::userKeyFingerprint, &QMUser::setUserKeyFingerprint, webUser.keyFingerprint());

    updateIntegerList(*this, QMUserAttributes::journalOrder(), webUser.journalOrder);
    updateStringList(*this, QMUserAttributes::sharedJournalOrder(), webUser.sharedJournalOrder);
    updateStringList(*this, QMUserAttributes::authTypes(), webUser.authTypes);
    updateStringList(*this, QMUserAttributes::masterKeyStorageLocations(), webUser.masterKeyStorageLocations);
    return hasChanges();
}

// Fetches the account record and writes it into the context, without blocking for the reply. When
// the client or the context is null, the error is reported and neither callback runs.
void QMUser::updateCurrentUserWithClient(QMWebClient* client, platform::ManagedObjectContext* context,
    std::function<void(QMUser*)> success, std::function<void(const QMError&)> failure)
{
    if (!client) {
        QMReportProgrammingError(QStringLiteral("Invalid parameter not satisfying: client"));
        return;
    }
    if (!context) {
        QMReportProgrammingError(QStringLiteral("Invalid parameter not satisfying: context"));
        return;
    }
    // The reply may arrive after the context is gone; it then has nowhere
    // to be written and nobody waiting for it.
    client->fetchCurrentUser(
        [context = context->weakRef(), success = std::move(success), failure](const QMWebUser& webUser) {
            // The record arrives on the client's task; the user is written on
            // the context's own queue.
            performIfAlive(context, [webUser, success, failure](platform::ManagedObjectContext& live) {
                // The callbacks run inside the context's block, so success receives the user where
                // it may be used. An error from the write, such as a missing identifier, reaches
                // failure here.
                QMResult<QMUser*> user = updateOrCreateCurrentUserWithWebUser(webUser, live);
                if (user) {
                    if (success)
                        success(*user);
                } else if (failure) {
                    failure(user.error());
                }
            });
        },
        [failure](const QMError& error) {
            // A failed fetch is reported from wherever the client calls back, not from the
            // context's queue, so failure must cope with both places. That is also why it is
            // copied into both lambdas.
            if (failure)
                failure(error);
        });
}
