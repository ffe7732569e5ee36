// The feature enrollment's wire form and the registered text-message number.

#include <nlohmann/json.hpp>

#include "core/sync/WebRecords/Account/QMWebFeatureEnrollment.h"
#include "core/sync/WebRecords/Account/QMWebRegisteredSMSNumber.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Users/QMFeatureEnrollment.h"

#include <gtest/gtest.h>

namespace account_side_records_test {

// These tests pin the JSON form of two account records and, for enrollments, the passage between
// that form and stored objects. JSON is decoded into a record, checked field by field and encoded
// again through one shared helper, so that reading and writing are held to the same key names and
// key order. The store test adds the way back: a stored object becomes a record, the record is
// written to the context, and the result is read out again.
QByteArray encoded(const auto& value)
{
    // A failed encoding yields "!", which matches none of the expected JSON texts, so the failure
    // shows up as an unequal comparison.
    return QMJSONEncoder::basaltRecordEncoder().encode(value).valueOr("!");
}

TEST(QMWebFeatureEnrollment, reads_strictly_and_writes_only_present_keys)
{
    const QMJSONDecoder& decoder = QMJSONDecoder::basaltRecordDecoder();
    const QByteArray full = R"({"id":7,"feature":"beta","isActive":true,"statusMessage":"on"})";
    QMResult<QMWebFeatureEnrollment> read = decoder.decode<QMWebFeatureEnrollment>(full);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->enrollmentID, 7);
    EXPECT_EQ(read->statusMessage, QStringLiteral("on"));
    EXPECT_EQ(encoded(*read), full);

    // Only isActive is required. The other three keys may be missing and then stay out of the
    // output as well, rather than appearing as null.
    QMResult<QMWebFeatureEnrollment> bare = decoder.decode<QMWebFeatureEnrollment>(QByteArray(R"({"isActive":false})"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->enrollmentID || bare->feature || bare->statusMessage);
    EXPECT_EQ(encoded(*bare), QByteArray(R"({"isActive":false})"));

    // The first case lacks isActive and the others hold a wrong type. A wrongly typed optional key
    // fails the whole read and is not treated as absent.
    for (const QByteArray& json : { QByteArray(R"({"id":7,"feature":"beta"})"), QByteArray(R"({"isActive":"yes"})"),
             QByteArray(R"({"isActive":true,"id":"7"})"), QByteArray(R"({"isActive":true,"feature":3})") })
        EXPECT_FALSE(decoder.decode<QMWebFeatureEnrollment>(json)) << json.toStdString();
}

TEST(QMWebFeatureEnrollment, equality_counts_absent_values)
{
    QMWebFeatureEnrollment a;
    a.feature = QStringLiteral("beta");
    QMWebFeatureEnrollment b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // A null QString still counts as a present value, so it differs from the unset message in a.
    b.statusMessage = QString();
    EXPECT_NE(a, b);
    b = a;
    // Zero is likewise a present identifier. Equality and hash both have to tell it from no
    // identifier.
    b.enrollmentID = 0;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(QMWebFeatureEnrollment, round_trip_through_the_store)
{
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();
    QMFeatureEnrollment* local = QMFeatureEnrollment::insertInManagedObjectContext(&context);
    local->setFeature(QStringLiteral("beta"));
    local->setIsActiveValue(true);
    QMWebFeatureEnrollment wire = QMWebFeatureEnrollment::fromEnrollment(*local);
    EXPECT_EQ(encoded(wire), QByteArray(R"({"feature":"beta","isActive":true})"));

    // No identifier: nothing is written.
    EXPECT_EQ(wire.updateOrInsertEnrollmentInContext(context), nullptr);

    // With identifier 9 and feature "beta" the record now has both parts of the key it is stored
    // under.
    wire.enrollmentID = 9;
    wire.statusMessage = QStringLiteral("waiting");
    QMFeatureEnrollment* stored = wire.updateOrInsertEnrollmentInContext(context);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->statusMessage(), QStringLiteral("waiting"));
    // The same identifier and feature update it; an absent message clears it.
    wire.statusMessage.reset();
    wire.isActive = false;
    EXPECT_EQ(wire.updateOrInsertEnrollmentInContext(context), stored);
    EXPECT_TRUE(stored->statusMessage().isEmpty());
    EXPECT_FALSE(stored->isActiveValue());
    // The cleared message must come back as absent and not as a present empty string, or this
    // comparison would fail.
    EXPECT_EQ(QMWebFeatureEnrollment::fromEnrollment(*stored), wire);
}

TEST(QMWebRegisteredSMSNumber, new_numbers_and_wire_form)
{
    const QMWebRegisteredSMSNumber made
        = QMWebRegisteredSMSNumber::make(QStringLiteral("N1"), QStringLiteral("Phone"), QStringLiteral("+15550100"));
    // A new number starts enabled, with entry confirmation on and a batching time of zero. It has
    // no journal yet, so data_target is left out.
    EXPECT_EQ(encoded(made),
        QByteArray(R"({"id":"N1","name":"Phone","enabled":true,"batching_time":"00:00:00",)"
                   R"("assigned_number":"+15550100","entry_confirmation":true})"));

    const QMJSONDecoder plain;
    const QByteArray full = R"({"id":"N2","name":"Work","data_target":"J1","enabled":false,"batching_time":"01:00:00",)"
                            R"("assigned_number":"+15550101","entry_confirmation":false,"current_balance":3})";
    // The key names belong to the record itself, so a default-made decoder must read the same text
    // as the shared preset.
    for (const QMJSONDecoder* decoder : { &QMJSONDecoder::basaltRecordDecoder(), &plain }) {
        QMResult<QMWebRegisteredSMSNumber> read = decoder->decode<QMWebRegisteredSMSNumber>(full);
        ASSERT_TRUE(read) << read.error().description().toStdString();
        EXPECT_EQ(read->journalID, QStringLiteral("J1"));
        EXPECT_FALSE(read->enabled);
        EXPECT_EQ(read->batchingTime, QStringLiteral("01:00:00"));
    }
    // data_target is not in this list because a number without a journal is valid, as the new one
    // above shows.
    for (const char* key : { "id", "name", "enabled", "batching_time", "assigned_number", "entry_confirmation" }) {
        // Parsing afresh in each pass means that exactly one key is missing at a time.
        nlohmann::json json = nlohmann::json::parse(full.toStdString());
        json.erase(key);
        EXPECT_FALSE(QMJSONDecoder::basaltRecordDecoder().decode<QMWebRegisteredSMSNumber>(json)) << key;
    }
}

} // namespace account_side_records_test
