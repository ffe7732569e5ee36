// Every web record that declares its fields once, checked through that
// declaration (QMJSONFieldChecks.h).

#include "core/model/SyncRecords/tests/QMJSONFieldChecks.h"
#include "core/model/SyncRecords/RecordSync/QMWebSyncSettings.h"
#include "core/sync/WebRecords/Records/QMWebContentKeyVault.h"
#include "core/sync/WebRecords/Entries/QMWebEntry.h"
#include "core/sync/WebRecords/Entries/QMWebEntryFeed.h"
#include "core/sync/WebRecords/Journals/QMWebJournalKey.h"
#include "core/sync/WebRecords/Journals/QMWebKeyVault.h"
#include "core/sync/WebRecords/Entries/QMWebLocation.h"
#include "core/sync/WebRecords/Moments/QMWebMomentInfo.h"
#include "core/sync/WebRecords/Entries/QMWebMusic.h"
#include "core/sync/WebRecords/Records/QMWebNamedRegion.h"
#include "core/sync/WebRecords/Moments/QMWebPossibleDeletedMediaFulfillmentMatch.h"
#include "core/sync/WebRecords/Records/QMWebRegion.h"
#include "core/sync/WebRecords/Entries/QMWebRevision.h"
#include "core/sync/WebRecords/Entries/QMWebSteps.h"
#include "core/sync/WebRecords/Records/QMWebTemplate.h"
#include "core/sync/WebRecords/Moments/QMWebThumbnailInfo.h"
#include "core/sync/WebRecords/Account/QMWebUserKey.h"
#include "core/sync/WebRecords/Records/QMWebVisit.h"
#include "core/sync/WebRecords/Records/QMWebVisitDevice.h"
#include "core/sync/WebRecords/Entries/QMWebWeather.h"

#include <gtest/gtest.h>

namespace qm_json_field_checks {

// The field types of the key records, beside the plain ones.
template <> struct Sample<QMWebFingerprint> {
    // Sample specialisations have to sit in the namespace of the template they specialise, and
    // ahead of the table below. C++ requires a specialisation to be declared before the first use
    // that would instantiate the general template.
    static QMWebFingerprint make() { return QMWebFingerprint(QStringLiteral("ab12cd")); }
};
template <> struct Sample<QMWebLockedKey> {
    static QMWebLockedKey make()
    {
        QMWebLockedKey key;
        // Takes its bytes from the byte array sample, so the two stay the same if that one
        // changes.
        key.data = Sample<QByteArray>::make();
        return key;
    }
};
template <> struct Sample<QMWebSignature> {
    static QMWebSignature make()
    {
        QMWebSignature signature;
        // The fourth byte, 0x80, is not valid UTF-8 on its own. A signature that passed through
        // text on its way to JSON and back would not survive, so the sample shows that the raw
        // bytes are kept.
        signature.setData(QByteArray("sig\x80", 4));
        return signature;
    }
};

} // namespace qm_json_field_checks

namespace {

using qm_json_field_checks::checkRecord;

// The work is done by checkRecord, which is instantiated once for each record type and finds the
// fields through the record's own declaration. This test adds only the list of types and the
// samples for the field types above. A new field in a listed record therefore needs no change
// here, unless its type has no sample yet.
TEST(QMWebRecordFields, every_declared_record_round_trips_and_refuses_missing_and_mistyped_fields)
{
    // Each row pairs a label with a plain function pointer, which is possible because the type is
    // fixed in the template argument and every instance has the same signature. The compiler does
    // not compare the label with the type, so the two must be kept in step by hand. For location,
    // music, steps and weather it is the nested BackingData that is listed, not the outer type.
    const std::pair<const char*, void (*)(const char*)> records[] = {
        { "QMWebSyncSettings", &checkRecord<QMWebSyncSettings> },
        { "QMJuniperUserKey", &checkRecord<QMJuniperUserKey> },
        { "QMJuniperContentKey", &checkRecord<QMJuniperContentKey> },
        { "QMWebContentKeyVault", &checkRecord<QMWebContentKeyVault> },
        { "QMWebEntryClientMeta", &checkRecord<QMWebEntryClientMeta> },
        { "QMWebEntryRevision", &checkRecord<QMWebEntryRevision> },
        { "QMWebSignedUpdate", &checkRecord<QMWebSignedUpdate> },
        { "QMWebJournalKey", &checkRecord<QMWebJournalKey> },
        { "QMWebJournalGrant", &checkRecord<QMWebJournalGrant> },
        { "QMWebKeyVault", &checkRecord<QMWebKeyVault> },
        { "QMWebLocation::BackingData", &checkRecord<QMWebLocation::BackingData> },
        { "QMCodableWebLocation", &checkRecord<QMCodableWebLocation> },
        { "QMWebThumbnailInfo", &checkRecord<QMWebThumbnailInfo> },
        { "QMWebMomentInfo", &checkRecord<QMWebMomentInfo> },
        { "QMWebMusic::BackingData", &checkRecord<QMWebMusic::BackingData> },
        { "QMWebNamedRegion", &checkRecord<QMWebNamedRegion> },
        { "QMWebPossibleDeletedMediaFulfillmentMatch", &checkRecord<QMWebPossibleDeletedMediaFulfillmentMatch> },
        { "QMWebRegion::Coordinate", &checkRecord<QMWebRegion::Coordinate> },
        { "QMWebRegion", &checkRecord<QMWebRegion> },
        { "QMWebCircularRegion", &checkRecord<QMWebCircularRegion> },
        { "QMWebReaction", &checkRecord<QMWebReaction> },
        { "QMWebSteps::BackingData", &checkRecord<QMWebSteps::BackingData> },
        { "QMWebTemplate", &checkRecord<QMWebTemplate> },
        { "QMWebUserKey", &checkRecord<QMWebUserKey> },
        { "QMWebUserKeyResponse", &checkRecord<QMWebUserKeyResponse> },
        { "QMWebVisit", &checkRecord<QMWebVisit> },
        { "QMWebVisitDevice", &checkRecord<QMWebVisitDevice> },
        { "QMWebWeather::BackingData", &checkRecord<QMWebWeather::BackingData> },
    };
    // The label is handed to the check, which otherwise has no readable name for the record it was
    // instantiated for.
    for (const auto& [name, check] : records)
        check(name);
}

} // namespace
