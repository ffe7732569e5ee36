/*
 * Chooses at compile time how two references to a record are compared. Each identifiable class has
 * a specialisation that supplies an ID type and an id() function, either inherited from the
 * object-address rule or declared for the stored id. The concept detects whether a class has one,
 * and the two free functions at the end are the entry points for callers: qmIsSameItem() compares
 * what qmItemID() returns for each side.
 */
#pragma once
// Identity of stored records for list views: QMIdentifiable<T>::id(item)
// gives a value that is equal for two references exactly when they are the
// same item. Most entity classes are identified by object identity; prompts
// and prompt schedules by their stored `id`. Classes without a
// specialisation (QMPDFAttachment, for instance) are not identifiable.

#include <QString>

#include <concepts>
#include <optional>

// Forward declarations are enough, because the address rule never looks inside a class; users of
// this header do not pull in the entity headers.
class QMActivityFeedTiming;
class QMDevice;
class QMEntryComment;
class QMEntryCommentReaction;
class QMEntryReaction;
class QMJournalInvitation;
class QMMigrationRecord;
class QMOwnershipTransfer;
class QMParticipant;
class QMPendingParticipant;
class QMPersistentSearchIndexRequest;
class QMPersistentUnfulfillMediaRequest;
class QMPossibleDeletedMediaFulfillmentMatch;
class QMPrompt;
class QMPromptSchedule;
class QMRemoteDeletedMedia;
class QMSharedJournalInfo;
class QMStartupTiming;
class QMSyncCursor;
class QMSyncDeferredItem;
class QMSyncRequest;
class QMSyncSettings;
class QMSyncUnreadMarker;
class QMTemplate;
class QMTemplateCategory;
class QMUserNotification;

// Left undefined on purpose of the concept below: naming id() on a class without a specialisation
// is then a substitution failure, which makes the concept false instead of stopping the build.
template <class T>
struct QMIdentifiable;

// Two references are the same item only when they are the same object.
template <class T>
struct QMObjectIdentity {
    using ID = const T*;
    // The address identifies the item only while the object lives, as a later object may get the
    // same one. Two objects holding equal data are different items.
    static ID id(const T& item) { return &item; }
};

// The empty body inherits both ID and id(). Another class identified by address needs a forward
// declaration above and one such line here.
template <> struct QMIdentifiable<QMActivityFeedTiming> : QMObjectIdentity<QMActivityFeedTiming> {};
template <> struct QMIdentifiable<QMDevice> : QMObjectIdentity<QMDevice> {};
template <> struct QMIdentifiable<QMEntryComment> : QMObjectIdentity<QMEntryComment> {};
template <> struct QMIdentifiable<QMEntryCommentReaction> : QMObjectIdentity<QMEntryCommentReaction> {};
template <> struct QMIdentifiable<QMEntryReaction> : QMObjectIdentity<QMEntryReaction> {};
template <> struct QMIdentifiable<QMJournalInvitation> : QMObjectIdentity<QMJournalInvitation> {};
template <> struct QMIdentifiable<QMMigrationRecord> : QMObjectIdentity<QMMigrationRecord> {};
template <> struct QMIdentifiable<QMOwnershipTransfer> : QMObjectIdentity<QMOwnershipTransfer> {};
template <> struct QMIdentifiable<QMParticipant> : QMObjectIdentity<QMParticipant> {};
template <> struct QMIdentifiable<QMPendingParticipant> : QMObjectIdentity<QMPendingParticipant> {};
template <> struct QMIdentifiable<QMPersistentSearchIndexRequest> : QMObjectIdentity<QMPersistentSearchIndexRequest> {};
template <> struct QMIdentifiable<QMPersistentUnfulfillMediaRequest> : QMObjectIdentity<QMPersistentUnfulfillMediaRequest> {};
template <> struct QMIdentifiable<QMPossibleDeletedMediaFulfillmentMatch> : QMObjectIdentity<QMPossibleDeletedMediaFulfillmentMatch> {};
template <> struct QMIdentifiable<QMRemoteDeletedMedia> : QMObjectIdentity<QMRemoteDeletedMedia> {};
template <> struct QMIdentifiable<QMSharedJournalInfo> : QMObjectIdentity<QMSharedJournalInfo> {};
template <> struct QMIdentifiable<QMStartupTiming> : QMObjectIdentity<QMStartupTiming> {};
template <> struct QMIdentifiable<QMSyncCursor> : QMObjectIdentity<QMSyncCursor> {};
template <> struct QMIdentifiable<QMSyncDeferredItem> : QMObjectIdentity<QMSyncDeferredItem> {};
template <> struct QMIdentifiable<QMSyncRequest> : QMObjectIdentity<QMSyncRequest> {};
template <> struct QMIdentifiable<QMSyncSettings> : QMObjectIdentity<QMSyncSettings> {};
template <> struct QMIdentifiable<QMSyncUnreadMarker> : QMObjectIdentity<QMSyncUnreadMarker> {};
template <> struct QMIdentifiable<QMTemplate> : QMObjectIdentity<QMTemplate> {};
template <> struct QMIdentifiable<QMTemplateCategory> : QMObjectIdentity<QMTemplateCategory> {};
template <> struct QMIdentifiable<QMUserNotification> : QMObjectIdentity<QMUserNotification> {};

// The stored `id`; two records without one are the same item.
template <>
struct QMIdentifiable<QMPrompt> {
    using ID = std::optional<QString>;
    // Defined out of line, since reading the id needs the complete class. Two distinct objects
    // that both store "p1" are the same item; "p1" and no id are not.
    static ID id(QMPrompt& item);
};

template <>
struct QMIdentifiable<QMPromptSchedule> {
    using ID = std::optional<QString>;
    static ID id(QMPromptSchedule& item);
};

// T is matched exactly, so a const reference does not qualify: it would look for a specialisation
// of the const type, and none exists.
template <class T>
concept QMIdentifiableItem = requires(T& item) {
    { QMIdentifiable<T>::id(item) } -> std::equality_comparable;
};

// Returned by value, so an ID kept from a prompt does not follow later changes to the prompt's id.
template <QMIdentifiableItem T>
auto qmItemID(T& item)
{
    return QMIdentifiable<T>::id(item);
}

// Both arguments share one T, so comparing a prompt with a schedule does not compile, even though
// both IDs are optional strings.
template <QMIdentifiableItem T>
bool qmIsSameItem(T& a, T& b)
{
    return qmItemID(a) == qmItemID(b);
}
