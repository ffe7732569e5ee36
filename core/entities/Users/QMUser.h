#pragma once
// The signed-in account ("User"): its profile, key identifiers, the
// server's journal orders and its feature enrollments. The store holds at
// most one in practice; currentUserInContext is how the system reaches it.
//
// Caching: each context keeps under QMUserDefaultCacheKey of its user
// information either its current user or a "no user" marker, and the
// process keeps the identifier of the user last found by any context
// (QMUserIdentifierCache). A cached user is answered only while it still
// belongs to a context and its userID equals the process-wide identifier.
// A cached "no user" is answered only until users change anywhere the
// process can tell: resetUserCache, a save in this process that inserts or
// deletes a user, or another process's save to the store (merged through
// history); after any of those the next lookup fetches again.

#include "qmcoreentities_export.h"
#include "_QMUser.h"

#include "platform/foundation/QMError.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMWebClient;
struct QMWebUser;

inline const QString QMUserDefaultCacheKey = QStringLiteral("QMUserDefaultCacheKey");

// A sign-in method of the account, as the server names it in "authTypes".
struct QMUserAuthType {
    QString rawValue;

    friend bool operator==(const QMUserAuthType&, const QMUserAuthType&) = default;
};

inline const QMUserAuthType QMUserAuthTypePassword { QStringLiteral("Password") };
inline const QMUserAuthType QMUserAuthTypeAppleID { QStringLiteral("Apple ID") };
inline const QMUserAuthType QMUserAuthTypeSIWA { QStringLiteral("SIWA") };

class QMCOREENTITIES_EXPORT QMUser : public _QMUser {
public:
    // The context's current user, or null when the store holds none or the
    // context has no store coordinator (nothing is cached then). Call on the
    // context's queue.
    static QMUser* currentUserInContext(platform::ManagedObjectContext& context);

    // Whether `value` (as read from a context's user information) is the
    // "no user" marker.
    static bool isNoUserMarker(const QVariant& value);

    // Drops the cache of the user's own context and the process-wide
    // identifier, and makes every cached "no user" stale.
    void resetUserCache();

    // Inserting a user, or a child context's save bringing one in, resets
    // the caches (unless it already is the cached user).
    void awakeFromInsert() override;
    void awakeFromInsertByChildSave() override;
    // Deleting the cached user resets the caches before the deletion is
    // saved.
    void prepareForDeletion() override;

    // End-to-end encryption is set up: userKeyFingerprint is present.
    bool encryptionEnabled();

    // Writes the local user from the account record: the user with that
    // userID (inserted when missing, or when the lookup fails) gets every
    // profile field, order, key fingerprint and storage location of the
    // record, unconditionally; a missing value clears the field and an empty
    // list is stored as no value. Its featureEnrollments are replaced, in the
    // record's order, by the enrollments found or inserted for the record's
    // list (an absent list empties them). A record without user identifier
    // fails with QMWebUserErrorMissingUserID and changes nothing; a context
    // that cannot insert users fails with QMWebUserErrorMalformedRecord. Not
    // saved. Call on the context's queue.
    static QMResult<QMUser*> updateOrCreateCurrentUserWithWebUser(
        const QMWebUser& webUser, platform::ManagedObjectContext& context);

    // Fetches the account record through `client` and writes it with
    // updateOrCreateCurrentUserWithWebUser on the context's queue, then calls
    // `success` with the user (on that queue) or `failure` with the error;
    // a fetch failure goes to `failure` unchanged, from the client's task.
    // Either handler may be empty. Does not save. A missing client or
    // context is reported and nothing happens. The context must outlive the
    // request.
    static void updateCurrentUserWithClient(QMWebClient* client, platform::ManagedObjectContext* context,
        std::function<void(QMUser*)> success, std::function<void(const QMError&)> failure);

    // Brings an existing user in step with the account record, field by field,
    // assigning only values that differ (two missing values are equal; an
    // empty list of the record counts as missing). A field the record does
    // not carry at all is left as stored. A stored list of the
    // wrong element type is left alone. featureEnrollments are not touched.
    // Answers hasChanges() afterwards: true also for changes made earlier.
    // Call on the context's queue.
    bool updateFromWebUser(const QMWebUser& webUser);

    // journalOrder as decimal strings followed by sharedJournalOrder;
    // nothing when journalOrder is missing or not a list of integers. A
    // missing or mistyped sharedJournalOrder contributes nothing.
    std::optional<QStringList> combinedJournalOrder();

    // Renumbers the sortOrder (1, 2, …) of the journals of the user's context
    // so the journals named by combinedJournalOrder (by syncJournalID) follow
    // it, while every other journal keeps its index in the current order
    // (allJournalsInContext). Nothing happens without a context, without a
    // combined order, or when the order already matches. Pending changes of
    // the journals are kept; nothing is saved. Enters the context's queue
    // itself and blocks until done.
    void applyJournalOrder();

    // authTypes as typed values in stored order; empty when missing or not
    // a list of strings.
    QList<QMUserAuthType> typedAuthTypes();
    // Whether authTypes (a list of strings) holds the type.
    bool isAuthorizedWithType(const QMUserAuthType& type);

    // The participant colour named by profileColorName, or the default
    // participant colour when the name is missing or unknown.
    QColor profileColor();

    // initials when present (even empty); otherwise the abbreviation of
    // displayName (first grapheme of the given name followed by the first of
    // the family name), or its first grapheme when it cannot be split into
    // such parts; empty without a display name.
    QString displayInitials();

    // Batch edits of the ordered featureEnrollments by positions (ascending,
    // each within range at the time it applies): the objects land at, are
    // removed from or replace the members at those positions.
    void insertFeatureEnrollmentsAtIndexes(const QList<QMFeatureEnrollment*>& values, const QList<qsizetype>& indexes);
    void removeFeatureEnrollmentsAtIndexes(const QList<qsizetype>& indexes);
    void replaceFeatureEnrollmentsAtIndexes(const QList<qsizetype>& indexes, const QList<QMFeatureEnrollment*>& values);
};
