// Writing the local user from the server's account record.

#include "QMCore/Users/QMUser.h"

#include "QMCore/Objects/QMProgrammingError.h"
#include "QMCore/Users/QMFeatureEnrollment.h"
#include "QMCore/WebClient/QMWebClient.h"
#include "QMCore/WebRecords/QMWebUser.h"

#include <QDebug>

using platform::Expression;

// Finds the user by the record's identifier or inserts one, then copies the record's fields onto
// it. It must run on the context's queue, as updateCurrentUserWithClient arranges. Each error
// return comes before the first setter, so a failure leaves no half-updated user. The context is
// not saved here.
QMResult<QMUser*> QMUser::updateOrCreateCurrentUserWithWebUser(const QMWebUser& webUser,
                                                               platform::ManagedObjectContext& context)
{
    // The identifier is the search key, so without it the fetch could not tell which user to
    // update.
    if (webUser.userID.isEmpty()) {
        return QMError::withDescription(QMWebUserErrorDomain, QMWebUserErrorMissingUserID,
                                        QStringLiteral("The account record has no user identifier."));
    }
    platform::FetchRequest request = fetchRequest();
    request.predicate = Expression::keyPath(QMUserAttributes::userID()).equalTo(webUser.userID);
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(request);
    // A failed fetch must not fall through to the insert, which could add a second user with the
    // same identifier.
    if (!found)
        return found.error();
    // An empty result and an object of another class both give null and lead to the insert.
    QMUser* user = found->objects.isEmpty() ? nullptr : dynamic_cast<QMUser*>(found->objects.first());
    if (!user)
        user = insertInManagedObjectContext(&context);
    if (!user) {
        return QMError::withDescription(QMWebUserErrorDomain, QMWebUserErrorMalformedRecord,
                                        QStringLiteral("The user could not be inserted."));
    }

    // Needed for a newly inserted user, which has no identifier yet; for a fetched one it is the
    // same value. The setters that follow run unconditionally, so the record decides each field.
    user->setUserID(webUser.userID);
    user->setRealName(webUser.realName);
    user->setDisplayName(webUser.displayName);
    user->setEmail(webUser.email);
    user->setAvatarMediaID(webUser.avatarMediaID);
    user->setProfileColorName(webUser.profileColorName);
    user->setInitials(webUser.initials);
    user->setSyncUploadBaseURL(webUser.syncUploadBaseURL);
    user->setPrimaryJournalID(webUser.primaryJournalID);
    // The identifiers are boxed one by one because the setter takes a list of variants.
    QVariantList journalOrder;
    for (qint64 journalID : webUser.journalOrder)
        journalOrder.append(journalID);
    user->setJournalOrder(journalOrder);
    user->setSharedJournalOrder(webUser.sharedJournalOrder);
    user->setAuthTypes(webUser.authTypes);
    user->setUserKeyFingerprint(webUser.userKeyFingerprint);
    user->setMasterKeyStorageLocations(webUser.masterKeyStorageLocations);

    QList<QMFeatureEnrollment*> enrollments;
    // An absent enrollment list is treated like an empty one, so in both cases the user ends up
    // with no enrollments.
    for (const QMWebFeatureEnrollment& record : webUser.featureEnrollments.value_or(QList<QMWebFeatureEnrollment>{})) {
        QMFeatureEnrollment* enrollment = record.updateOrInsertEnrollmentInContext(context);
        // Two records can resolve to the same stored object, which must be listed once; a null
        // result is left out.
        if (enrollment && !enrollments.contains(enrollment))
            enrollments.append(enrollment);
    }
    user->setFeatureEnrollments(enrollments);
    return user;
}

// Fetches the account record and applies it to the local user, then calls one of the callbacks,
// either of which may be empty. With a null client or context only the programming error is
// reported and neither callback runs. The context is captured as a plain pointer, so it must
// outlive the request and the queued block.
void QMUser::updateCurrentUserWithClient(QMWebClient* client, platform::ManagedObjectContext* context,
                                         std::function<void(QMUser*)> success,
                                         std::function<void(const QMError&)> failure)
{
    if (!client) {
        QMReportProgrammingError(QStringLiteral("Invalid parameter not satisfying: client"));
        return;
    }
    if (!context) {
        QMReportProgrammingError(QStringLiteral("Invalid parameter not satisfying: context"));
        return;
    }
    // `failure` is copied rather than moved because both lambdas need it; `success` is used by the
    // first alone.
    client->fetchCurrentUser(
        [context, success = std::move(success), failure](const QMWebUser& webUser) {
            // The record arrives on the client's task; the user is written on
            // the context's own queue.
            context->perform([context, webUser, success, failure] {
                QMResult<QMUser*> user = updateOrCreateCurrentUserWithWebUser(webUser, *context);
                if (user) {
                    if (success)
                        success(*user);
                } else if (failure) {
                    // An error from the update reaches the caller on the context's queue, whereas
                    // a fetch error is passed on directly from the client's callback.
                    failure(user.error());
                }
            });
        },
        [failure](const QMError& error) {
            if (failure)
                failure(error);
        });
}
