// Every web record that declares its fields once, checked through that
// declaration (QMJSONFieldChecks.h).

#include "QMCore/SyncRecords/tests/QMJSONFieldChecks.h"
#include "QMCore/SyncRecords/RecordSync/QMWebSyncSettings.h"
#include "QMCore/WebRecords/Records/QMWebContentKeyVault.h"
#include "QMCore/WebRecords/Entries/QMWebEntry.h"
#include "QMCore/WebRecords/Entries/QMWebEntryFeed.h"
#include "QMCore/WebRecords/Journals/QMWebJournalKey.h"
#include "QMCore/WebRecords/Journals/QMWebKeyVault.h"
#include "QMCore/WebRecords/Entries/QMWebLocation.h"
#include "QMCore/WebRecords/Moments/QMWebMomentInfo.h"
#include "QMCore/WebRecords/Entries/QMWebMusic.h"
#include "QMCore/WebRecords/Records/QMWebNamedRegion.h"
#include "QMCore/WebRecords/Moments/QMWebPossibleDeletedMediaFulfillmentMatch.h"
#include "QMCore/WebRecords/Records/QMWebRegion.h"
#include "QMCore/WebRecords/Entries/QMWebRevision.h"
#include "QMCore/WebRecords/Entries/QMWebSteps.h"
#include "QMCore/WebRecords/Records/QMWebTemplate.h"
#include "QMCore/WebRecords/Moments/QMWebThumbnailInfo.h"
#include "QMCore/WebRecords/Account/QMWebUserKey.h"
#include "QMCore/WebRecords/Records/QMWebVisit.h"
#include "QMCore/WebRecords/Records/QMWebVisitDevice.h"
#include "QMCore/WebRecords/Entries/QMWebWeather.h"

#include <gtest/gtest.h>

namespace qm_json_field_checks {

// The field types of the key records, beside the plain ones.
template <> struct Sample<QMWebFingerprint> {
    // A Sample specialisation has to be declared before the code that first instantiates it, which
    // is why these stand ahead of the test and its table.
    static QMWebFingerprint make() { return QMWebFingerprint(QStringLiteral("ab12cd")); }
};
template <> struct Sample<QMWebLockedKey> {
    static QMWebLockedKey make()
    {
        QMWebLockedKey key;
        // Reuses the plain byte array sample, so the two cannot drift apart. Only the data is set
        // here; whatever else the key holds keeps its default.
        key.data = Sample<QByteArray>::make();
        return key;
    }
};
template <> struct Sample<QMWebSignature> {
    static QMWebSignature make()
    {
        QMWebSignature signature;
        // The length of 4 counts the three letters and the byte 0x80. That byte is not valid UTF-8
        // by itself, so the value comes back unchanged only if the record treats it as binary data
        // and not as text.
        signature.setData(QByteArray("sig\x80", 4));
        return signature;
    }
};

} // namespace qm_json_field_checks

namespace {

using qm_json_field_checks::checkRecord;

// The checking itself is done by checkRecord, a template instantiated for each record type; this
// test only walks the table and hands each instantiation its name. A record type without a row is
// not checked here, so a new record that declares its fields needs one.
TEST(QMWebRecordFields, every_declared_record_round_trips_and_refuses_missing_and_mistyped_fields)
{
    // Each instantiation has the same signature whatever its record type, so plain function
    // pointers let unrelated types share one array. The name is typed by hand and the compiler
    // does not tie it to the type beside it: change both when copying a row, or a failure is
    // reported under another record's name. Nested types such as QMWebRegion::Coordinate have rows
    // of their own beside the record that contains them.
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
    // A GoogleTest assertion that fails inside a check ends at most that call, so by default the
    // records after it are still tested.
    for (const auto& [name, check] : records)
        check(name);
}

} // namespace
