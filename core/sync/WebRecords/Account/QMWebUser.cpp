// The signed-in user's account record: raw values, key fingerprint and storage, feature
// enrollments, and its JSON coding.
#include "core/sync/WebRecords/Account/QMWebUser.h"

#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"
#include "core/entities/Users/QMFeatureEnrollment.h"
#include "core/entities/Users/QMUser.h"
#include "core/entities/Users/QMUserStoredLists.h"
#include "core/sync/WebRecords/QMRecordHashing.h"
#include "core/sync/WebRecords/QMWebRecordText.h"

namespace {

// Moves the account record between the server's JSON, the stored user and a hash value. Decoding
// and encoding walk the same keys in the same order, each as one chain that ends at the first
// field to report failure. Building from a stored user turns values it cannot supply into absent
// fields, since an absent field and an empty one mean different things to the receiver.
constexpr const char* masterKeyStorageKey = "master_key_storage";

// Under snake-case conversion the wire key "master_key_storage" arrives as
// "masterKeyStorage".
QMJSONKey masterKeyStorageKeyFor(const QMJSONKeyedDecoder& container)
{
    return container.decoder().options().convertFromSnakeCase ? QMJSONKey("masterKeyStorage")
                                                              : QMJSONKey(masterKeyStorageKey);
}

} // namespace

QString QMWebUser::rawValue(UserKeyStorageLocation location)
{
    switch (location) {
    case UserKeyStorageLocation::cloudKit:
        return QStringLiteral("cloudkit");
    case UserKeyStorageLocation::drive:
        return QStringLiteral("drive");
    }
    // Reached only for a value outside the enumeration, such as one made by a cast; the result is
    // then a null string.
    return {};
}

std::optional<QString> QMWebUser::keyFingerprint() const
{
    // None means there is no key at all. A key whose fingerprint is empty still gives a present,
    // empty text.
    return key ? std::optional(key->fingerprint) : std::nullopt;
}

bool QMWebUser::isUserKeyStoredInCloudKit() const
{
    // An absent list also gives false, so false does not prove that the server reported other
    // locations.
    return masterKeyStorageLocations && masterKeyStorageLocations->contains(rawValue(UserKeyStorageLocation::cloudKit));
}

std::optional<QMWebFeatureEnrollment> QMWebUser::featureEnrollment(const QString& feature) const
{
    if (!featureEnrollments)
        return std::nullopt;
    for (const QMWebFeatureEnrollment& enrollment : *featureEnrollments) {
        // An enrollment without a feature name never matches, not even an empty `feature`. The
        // caller gets a copy, so changing it leaves the record as it was.
        if (enrollment.feature && *enrollment.feature == feature)
            return enrollment;
    }
    return std::nullopt;
}

QVariantMap QMWebUser::jsonDictionary() const
{
    return QMJSONBasaltDictRepresentation(*this);
}

void QMWebUser::decodeJSON(QMJSONKeyedDecoder& container)
{
    // The && chain stops at the first decode that returns false: if "email" fails, "password" and
    // every later key are not read and their fields keep the values they had. A new field has to
    // join the chain, here and in encodeJSON.
    container.decode("id", userID) && container.decode("realName", realName)
        && container.decode("displayName", displayName) && container.decode("email", email)
        && container.decode("password", password) && container.decode("featureEnrollments", featureEnrollments)
        && container.decode("avatar", avatarMediaID) && container.decode("profileColor", profileColorName)
        && container.decode("initials", initials) && container.decode("syncUploadBaseUrl", syncUploadBaseURL)
        && container.decode("primaryJournalId", primaryJournalID) && container.decode("journalOrder", journalOrder)
        && container.decode("sharedJournalOrder", sharedJournalOrder) && container.decode("credentials", authTypes)
        && container.decode("basaltSyncResetRequested", basaltSyncResetRequested)
        && container.decode("juniperSyncResetRequested", juniperSyncResetRequested)
        && container.decode(masterKeyStorageKeyFor(container), masterKeyStorageLocations)
        && container.decode("key", key);
}

void QMWebUser::encodeJSON(QMJSONKeyedEncoder& container) const
{
    // Writing uses the snake-case "master_key_storage" directly, without the choice of spelling
    // that decoding makes.
    container.encode("id", userID) && container.encode("realName", realName)
        && container.encode("displayName", displayName) && container.encode("email", email)
        && container.encode("password", password) && container.encode("featureEnrollments", featureEnrollments)
        && container.encode("avatar", avatarMediaID) && container.encode("profileColor", profileColorName)
        && container.encode("initials", initials) && container.encode("syncUploadBaseUrl", syncUploadBaseURL)
        && container.encode("primaryJournalId", primaryJournalID) && container.encode("journalOrder", journalOrder)
        && container.encode("sharedJournalOrder", sharedJournalOrder) && container.encode("credentials", authTypes)
        && container.encode("basaltSyncResetRequested", basaltSyncResetRequested)
        && container.encode("juniperSyncResetRequested", juniperSyncResetRequested)
        && container.encode(masterKeyStorageKey, masterKeyStorageLocations) && container.encode("key", key);
}

QMResult<QMWebUser> QMWebUser::fromJSON(const QByteArray& json)
{
    return QMJSONDecoder::basaltRecordDecoder().decode<QMWebUser>(json);
}

QMWebUser QMWebUser::fromStoredUser(QMUser& user)
{
    QMWebUser record;
    record.userID = QMWebPresentText(user.userID());
    record.realName = QMWebPresentText(user.realName());
    record.displayName = QMWebPresentText(user.displayName());
    record.email = QMWebPresentText(user.email());
    record.avatarMediaID = QMWebPresentText(user.avatarMediaID());
    record.profileColorName = QMWebPresentText(user.profileColorName());
    record.initials = QMWebPresentText(user.initials());
    // An empty URL counts as no URL, so the field stays absent instead of carrying an empty
    // address.
    if (const QUrl url = user.syncUploadBaseURL(); !url.isEmpty())
        record.syncUploadBaseURL = url;
    record.primaryJournalID = QMWebPresentText(user.primaryJournalID());
    // Only the Present state is copied, here and for the two lists below. In any other state the
    // field stays absent; an empty list in its place would read as an order to clear the value.
    if (QMUserStoredIntegerList order = QMUserReadStoredIntegerList(user.valueForKey(QMUserAttributes::journalOrder()));
        order.state == QMUserStoredListState::Present)
        record.journalOrder = order.values;
    if (QMUserStoredStringList order
        = QMUserReadStoredStringList(user.valueForKey(QMUserAttributes::sharedJournalOrder()));
        order.state == QMUserStoredListState::Present)
        record.sharedJournalOrder = order.values;
    if (QMUserStoredStringList types = QMUserReadStoredStringList(user.valueForKey(QMUserAttributes::authTypes()));
        types.state == QMUserStoredListState::Present)
        record.authTypes = types.values;
    // The test is for null, not for empty: an empty but non-null fingerprint still creates a key.
    if (const QString fingerprint = user.userKeyFingerprint(); !fingerprint.isNull())
        record.key = FingerprintHolder { fingerprint };
    // A stored user always has the relationship, so the list is present
    // (empty when it holds nothing).
    QList<QMWebFeatureEnrollment> converted;
    for (QMFeatureEnrollment* enrollment : user.featureEnrollments()) {
        if (!enrollment)
            continue;
        QMWebFeatureEnrollment element;
        // Read as a variant so that a missing number differs from zero: an invalid variant leaves
        // the identifier absent, while a stored 0 is kept as 0.
        if (const QVariant id = enrollment->valueForKey(QMFeatureEnrollmentAttributes::enrollmentID()); id.isValid())
            element.enrollmentID = id.toLongLong();
        element.feature = QMWebPresentText(enrollment->feature());
        element.isActive = enrollment->isActiveValue();
        element.statusMessage = QMWebPresentText(enrollment->statusMessage());
        converted.append(element);
    }
    record.featureEnrollments = converted;
    return record;
}

size_t qHash(const QMWebUser& user, size_t seed)
{
    seed = QMHashRecordFields(seed, user.userID, user.realName, user.displayName, user.email, user.password,
        user.avatarMediaID, user.profileColorName, user.initials, user.primaryJournalID);
    seed = QMHashOptionalField(seed, user.syncUploadBaseURL);
    // Only the number of enrollments enters the hash. Two records with two different enrollments
    // each may therefore collide, and operator== tells them apart; equal records have equal
    // counts, so they still hash alike. An absent list adds nothing, while an empty one mixes in
    // 0.
    if (user.featureEnrollments)
        seed = qHashMulti(seed, user.featureEnrollments->size());
    seed = QMHashRecordFields(seed, user.journalOrder, user.sharedJournalOrder, user.authTypes,
        user.basaltSyncResetRequested, user.juniperSyncResetRequested, user.masterKeyStorageLocations);
    // The key is hashed through its fingerprint, the only field it has.
    return QMHashOptionalField(seed, user.keyFingerprint());
}
