// The print service's records on the wire: what decodes and what fails the
// whole reply, what is written back, absent against 0 or empty, the kebab
// keys of the limits, dates in milliseconds, and equality and hashing.

#include "core/sync/WebRecords/Print/QMWebPrintRecords.h"

#include <gtest/gtest.h>

#include <functional>

namespace web_print_records_test {

// Puts the print service's records through decoding, encoding, equality and hashing, mostly in
// tables of small JSON texts. The templates here fix the decoder and encoder used, and a round
// trip chains them: bytes are decoded as a record type and that value is written again. Tables
// that mix record types store each row's work as a std::function and run it later in a loop under
// the row's name. Single tests then cover the limits' key names, dates, absent amounts and the
// order states.
template <typename T> QMResult<T> decoded(const QByteArray& json)
{
    return QMJSONDecoder::basaltRecordDecoder().decode<T>(json);
}

// A failed encoding yields "!", which is not JSON and so matches none of the expected texts. The
// failure then shows up as an ordinary mismatch instead of a dereference of a missing value.
template <typename T> QByteArray encoded(const T& value)
{
    return QMJSONEncoder::basaltRecordEncoder().encode(value).valueOr("!");
}

// Decodes `json` as T and writes it back.
template <typename T> QByteArray roundTrip(const QByteArray& json)
{
    const QMResult<T> value = decoded<T>(json);
    // The error text is returned in place of the JSON, so a failed decode appears with its reason
    // in the comparison that the caller makes.
    if (!value)
        return "decoding failed: " + value.error().description().toUtf8();
    return encoded(*value);
}

TEST(QMWebPrintRecords, a_wrong_type_or_a_missing_required_value_fails_the_whole_reply)
{
    // The record type differs from row to row, so it is hidden behind a function without
    // arguments. That lets one array hold all of them.
    struct Case {
        const char* name;
        std::function<bool()> decodes;
    };
    // The type arrives as an empty std::type_identity value and is recovered with decltype, which
    // lets a row name its record type by passing an ordinary argument. Nothing is decoded while
    // the table is built.
    const auto as = [](auto type, const char* json) {
        using T = typename decltype(type)::type;
        // Only the pointer is captured. The rows pass string literals, which live as long as the
        // program, so the pointer still holds when the loop runs the function.
        return [json] { return bool(decoded<T>(QByteArray(json))); };
    };
    using Limits = std::type_identity<QMWebPrintLimits>;
    using Status = std::type_identity<QMWebPrintShippingStatus>;
    using Shipping = std::type_identity<QMWebPrintShipping>;
    using Item = std::type_identity<QMWebPrintOrderItem>;
    using Price = std::type_identity<QMWebPrintPrice>;
    using Charge = std::type_identity<QMWebPrintChargeInfo>;
    using Confirmation = std::type_identity<QMWebPrintOrderConfirmation>;
    using Order = std::type_identity<QMWebPrintOrder>;
    using Parameters = std::type_identity<QMWebPrintOrderParameters>;
    // Rows aim at one fault each, many of them deep inside a record, to show that the error
    // travels up to the outermost one. In the row with a bad item, the first item {} is fine and
    // the second has a Boolean as its file's URL, and the order fails. Amounts must be whole JSON
    // numbers: 12.5 and "12" are both refused. For a required Boolean, null is as bad as a missing
    // key.
    const std::vector<Case> cases = {
        { "limits: quantity as a string", as(Limits(), R"({"max-quantity":"5"})") },
        { "limits: prices not an object", as(Limits(), R"({"USD":[25]})") },
        { "limits: a country that is no text", as(Limits(), R"({"shipping-countries":["US",1]})") },
        { "status: date as text", as(Status(), R"({"dateShipped":"2023-11-14T22:13:20Z"})") },
        { "shipping: postal code as a number", as(Shipping(), R"({"postalCode":12345})") },
        { "shipping: city as an array", as(Shipping(), R"({"city":["Oslo"]})") },
        { "shipping: postage of its status as text", as(Shipping(), R"({"status":{"postage":"7"}})") },
        { "item: page count as a string", as(Item(), R"({"pageCount":"12"})") },
        { "item: digest of a file as a number", as(Item(), R"({"coverFile":{"md5":5}})") },
        { "price: fractional total", as(Price(), R"({"total":12.5})") },
        { "price: total as digits", as(Price(), R"({"total":"12"})") },
        { "price: quantity as a Boolean",
            as(Price(), R"({"parameters":{"isHardcover":true,"isColorContent":false,"quantity":true}})") },
        { "price: parameters without isColorContent",
            as(Price(), R"({"parameters":{"isHardcover":false,"currency":"USD","quantity":1}})") },
        { "price: isHardcover null", as(Price(), R"({"parameters":{"isHardcover":null,"isColorContent":false}})") },
        { "price: null inside pageCounts",
            as(Price(), R"({"parameters":{"isHardcover":false,"isColorContent":false,"pageCounts":[100,null]}})") },
        { "price: a bad volume", as(Price(), R"({"calculation":{"perVolumeCosts":[{"base":1},{"base":"2"}]}})") },
        { "charge: no refunded", as(Charge(), R"({"amount":100})") },
        { "charge: created as ISO text", as(Charge(), R"({"refunded":false,"created":"2023-11-14T22:13:20Z"})") },
        { "charge: fractional amount", as(Charge(), R"({"refunded":false,"amount":1.5})") },
        { "confirmation: charge without refunded",
            as(Confirmation(), R"({"orderId":"P1","chargeInfo":{"amount":1}})") },
        { "confirmation: secret as a number", as(Confirmation(), R"({"clientSecret":42})") },
        { "order: status as a number", as(Order(), R"({"status":5})") },
        { "order: a bad shipping block", as(Order(), R"({"shipping":{"postalCode":12345}})") },
        { "order: a bad price", as(Order(), R"({"priceDetail":{"total":"1"}})") },
        { "order: a charge without refunded", as(Order(), R"({"chargeInfo":{}})") },
        { "order: a bad item", as(Order(), R"({"items":[{},{"bodyFile":{"url":true}}]})") },
        { "order: items not a list", as(Order(), R"({"items":{}})") },
        { "parameters: quantity as a string",
            as(Parameters(),
                R"({"coverMd5":[],"bodyMd5":[],"quantity":"1","isColorContent":false,"pageCount":[],"isHardcover":false})") },
        { "parameters: no isHardcover",
            as(Parameters(), R"({"coverMd5":[],"bodyMd5":[],"quantity":1,"isColorContent":false,"pageCount":[]})") },
    };
    for (const Case& c : cases) {
        // Each failure carries the row's name, and since the check below does not stop the test,
        // the remaining rows still run.
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.decodes());
    }
}

TEST(QMWebPrintRecords, replies_are_written_back_with_only_what_they_held_in_declaration_order)
{
    // The function is an instance of the roundTrip template for the row's type; json goes in and
    // written is what must come out, byte for byte.
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray&)> roundTrip;
        QByteArray json;
        QByteArray written;
    };
    // The output follows the order of declaration, not that of the input: USD is sent first in the
    // limits and comes out last. Null values and unknown keys such as "tip" disappear, while an
    // empty list and a 0 that were sent are kept. A date of 1700000000123.9 loses its fraction and
    // becomes 1700000000123, unlike an amount, where a fraction is an error. A state without a
    // named constant, "on-hold", survives unchanged.
    const std::vector<Case> cases = {
        { "empty limits", roundTrip<QMWebPrintLimits>, "{}", "{}" },
        { "limits", roundTrip<QMWebPrintLimits>,
            R"({"USD":{"per-page-cost":25},"max-page-count":400,"shipping-countries":["US","CA"]})",
            R"({"max-page-count":400,"shipping-countries":["US","CA"],"USD":{"per-page-cost":25}})" },
        { "shipping status", roundTrip<QMWebPrintShippingStatus>,
            R"({"postage":799,"dateShipped":1700000000123,"trackingNumber":"1Z"})",
            R"({"trackingNumber":"1Z","dateShipped":1700000000123,"postage":799})" },
        { "shipping with a null status", roundTrip<QMWebPrintShipping>, R"({"status":null,"city":"Oslo"})",
            R"({"city":"Oslo"})" },
        { "empty item", roundTrip<QMWebPrintOrderItem>, R"({"pageCount":null})", "{}" },
        { "file with only a URL", roundTrip<QMWebPrintOrderItem>, R"({"bodyFile":{"url":"https://s/b.pdf"}})",
            R"({"bodyFile":{"url":"https://s/b.pdf"}})" },
        { "empty quote", roundTrip<QMWebPrintPrice>, "{}", "{}" },
        { "quote with an unknown key", roundTrip<QMWebPrintPrice>,
            R"({"total":5,"tip":1,"parameters":{"isColorContent":false,"isHardcover":true,"pageCounts":[]}})",
            R"({"parameters":{"isHardcover":true,"isColorContent":false,"pageCounts":[]},"total":5})" },
        { "quote with volumes", roundTrip<QMWebPrintPrice>,
            R"({"calculation":{"subtotal":900,"perVolumeCosts":[{"quantity":2,"base":450}]},"salesTax":0})",
            R"({"calculation":{"perVolumeCosts":[{"base":450,"quantity":2}],"subtotal":900},"salesTax":0})" },
        { "charge with only refunded", roundTrip<QMWebPrintChargeInfo>, R"({"refunded":false})",
            R"({"refunded":false})" },
        { "charge created with a fraction of a millisecond", roundTrip<QMWebPrintChargeInfo>,
            R"({"refunded":true,"created":1700000000123.9})", R"({"created":1700000000123,"refunded":true})" },
        { "empty confirmation", roundTrip<QMWebPrintOrderConfirmation>, "{}", "{}" },
        { "empty order", roundTrip<QMWebPrintOrder>, R"({"status":null})", "{}" },
        { "order in a state of the future", roundTrip<QMWebPrintOrder>, R"({"status":"on-hold","orderId":"P1"})",
            R"({"orderId":"P1","status":"on-hold"})" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.roundTrip(c.json), c.written);
    }
}

TEST(QMWebPrintRecords, the_limits_read_their_keys_exactly_as_written)
{
    const QMResult<QMWebPrintLimits> limits
        = decoded<QMWebPrintLimits>(R"({"max-page-count":400,"USD":{"per-page-cost":25}})");
    ASSERT_TRUE(limits) << limits.error().description().toStdString();
    EXPECT_EQ(limits->maxPageCount, 400);
    EXPECT_FALSE(limits->maxQuantity);
    ASSERT_TRUE(limits->printLimitPricing);
    // The first value is the cost per page and the other two were not sent. The extra parentheses
    // are needed because the macro would otherwise split its arguments at the commas inside the
    // braces.
    EXPECT_EQ(*limits->printLimitPricing, (QMWebPrintLimitPricing { 25, std::nullopt, std::nullopt }));

    // Near misses in a key are not errors. Another letter case, the member's own name and the
    // camel-case form are all ignored like any unknown key, so the reply decodes with the limits
    // unset. A caller that sees no limit cannot tell a misspelt key from a missing one. Null for
    // USD has the same result.
    for (const char* json : { R"({"usd":{"per-page-cost":25}})", R"({"printLimitPricing":{"per-page-cost":25}})",
             R"({"maxPageCount":400})", R"({"USD":null})" }) {
        SCOPED_TRACE(json);
        const QMResult<QMWebPrintLimits> other = decoded<QMWebPrintLimits>(QByteArray(json));
        ASSERT_TRUE(other);
        EXPECT_FALSE(other->printLimitPricing);
        EXPECT_FALSE(other->maxPageCount);
    }
    // Going the other way, the one field that is set is written under its kebab-case key and the
    // unset ones leave no trace.
    QMWebPrintLimits countries;
    countries.shippingCountries = QList<QString> { "US", "CA" };
    EXPECT_EQ(encoded(countries), QByteArray(R"({"shipping-countries":["US","CA"]})"));
}

TEST(QMWebPrintRecords, dates_are_milliseconds_since_1970)
{
    // This moment is 1700000000123 milliseconds after the epoch, the number in the JSON below. It
    // is given in UTC because a local time would make the result depend on the machine's time
    // zone.
    const QDateTime shipped(QDate(2023, 11, 14), QTime(22, 13, 20, 123), Qt::UTC);
    const QMResult<QMWebPrintShippingStatus> status
        = decoded<QMWebPrintShippingStatus>(R"({"dateShipped":1700000000123})");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->dateShipped, shipped);

    QMWebPrintChargeInfo charge;
    // One millisecond more must give a number ending in 124, which shows that the encoder does not
    // round to seconds.
    charge.created = shipped.addMSecs(1);
    EXPECT_EQ(encoded(charge), QByteArray(R"({"created":1700000000124,"refunded":false})"));
    // A creation date of 0 is the epoch itself and must not be mistaken for an absent date.
    const QMResult<QMWebPrintChargeInfo> epoch = decoded<QMWebPrintChargeInfo>(R"({"refunded":false,"created":0})");
    ASSERT_TRUE(epoch);
    EXPECT_EQ(epoch->created, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
}

TEST(QMWebPrintRecords, absent_amounts_are_not_zero)
{
    // A price made in code starts with its five amounts at 0, and these zeros are written. The
    // parameters start unset and are left out.
    const QMWebPrintPrice made;
    EXPECT_EQ(made.total, 0);
    EXPECT_FALSE(made.parameters);
    EXPECT_EQ(encoded(made),
        QByteArray(R"({"total":0,"salesTax":0,"discountedSubtotal":0,"discountedShipping":0,"discountedSalesTax":0})"));

    // Decoding does not keep those zeros: a key that is missing from the reply leaves its amount
    // absent. A decoded {} and a default price are therefore different values, and only the
    // default one writes amounts.
    const QMResult<QMWebPrintPrice> empty = decoded<QMWebPrintPrice>("{}");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->total);
    EXPECT_FALSE(empty->salesTax);
    EXPECT_NE(*empty, made);

    // Null has the same effect as a missing key, even for an amount whose default is 0.
    const QMResult<QMWebPrintPrice> nullTotal = decoded<QMWebPrintPrice>(R"({"total":null,"salesTax":0})");
    ASSERT_TRUE(nullTotal);
    EXPECT_FALSE(nullTotal->total);
    EXPECT_EQ(nullTotal->salesTax, 0);
    // Here total is 0 and the sales tax is absent, the reverse of nullTotal. Both records hold
    // exactly one zero, so equality has to compare presence field by field to tell them apart.
    QMWebPrintPrice swapped = *empty;
    swapped.total = 0;
    EXPECT_NE(*nullTotal, swapped);

    const QMResult<QMWebPrintChargeInfo> charge = decoded<QMWebPrintChargeInfo>(R"({"refunded":false})");
    ASSERT_TRUE(charge);
    // Unlike a price, a default charge has no preset amounts, so it equals a decoded one that held
    // nothing but refunded.
    EXPECT_EQ(*charge, QMWebPrintChargeInfo {});
}

TEST(QMWebPrintRecords, equality_covers_every_field_and_equal_records_hash_alike)
{
    struct Case {
        const char* name;
        std::function<bool()> equal;
    };
    // The function it returns gives true when the two records are equal, and the loop below
    // expects false from every row.
    const auto differ = [](auto type, const char* first, const char* second) {
        using T = typename decltype(type)::type;
        return [first, second] {
            const QMResult<T> a = decoded<T>(QByteArray(first));
            const QMResult<T> b = decoded<T>(QByteArray(second));
            // Without this check a text that fails to decode would also return false, and the row
            // would pass as if the records had been found different.
            EXPECT_TRUE(a && b);
            return a && b && *a == *b;
        };
    };
    // Several rows set an absent value against an empty one: a missing cover file against {}, a
    // missing second address line against "", missing page counts against []. Merging such pairs
    // would change what is written back. The others alter a single value, some of them nested,
    // like the base cost of the second volume.
    const std::vector<Case> cases = {
        { "confirmations differing only in the secret",
            differ(std::type_identity<QMWebPrintOrderConfirmation>(), R"({"orderId":"P1","clientSecret":"a"})",
                R"({"orderId":"P1","clientSecret":"b"})") },
        { "an empty cover file and a file with nothing set",
            differ(std::type_identity<QMWebPrintOrderItem>(), "{}", R"({"coverFile":{}})") },
        { "no second address line and an empty one",
            differ(std::type_identity<QMWebPrintShipping>(), R"({"city":"Oslo"})",
                R"({"city":"Oslo","addressLine2":""})") },
        { "shipping statuses differing in postage",
            differ(std::type_identity<QMWebPrintShippingStatus>(), R"({"postage":1})", R"({"postage":2})") },
        { "quotes differing in one volume",
            differ(std::type_identity<QMWebPrintPrice>(),
                R"({"calculation":{"perVolumeCosts":[{"base":1},{"base":2}]}})",
                R"({"calculation":{"perVolumeCosts":[{"base":1},{"base":3}]}})") },
        { "empty page counts and none",
            differ(std::type_identity<QMWebPrintPriceParameters>(), R"({"isHardcover":false,"isColorContent":false})",
                R"({"isHardcover":false,"isColorContent":false,"pageCounts":[]})") },
        { "orders whose shipping statuses differ",
            differ(std::type_identity<QMWebPrintOrder>(), R"({"shipping":{"status":{"carrier":"A"}}})",
                R"({"shipping":{"status":{"carrier":"B"}}})") },
        { "orders in states of another letter case",
            differ(std::type_identity<QMWebPrintOrder>(), R"({"status":"placed"})", R"({"status":"Placed"})") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.equal());
    }

    const QByteArray order = R"({"userId":"U1","orderId":"P1","status":"shipped",
        "items":[{"coverFile":{"md5":"c","path":"P1/c.pdf","url":"https://s/c"},"pageCount":120}],
        "chargeInfo":{"amount":4200,"created":1700000000123,"refunded":false},
        "shipping":{"city":"Oslo","status":{"dateShipped":1700000000123,"postage":799}},
        "priceDetail":{"parameters":{"isHardcover":true,"isColorContent":false,"pageCounts":[120]},"total":4200}})";
    const QMResult<QMWebPrintOrder> first = decoded<QMWebPrintOrder>(order);
    const QMResult<QMWebPrintOrder> second = decoded<QMWebPrintOrder>(order);
    // The error is only asked for when the first decode failed, since a successful result has none
    // to describe.
    ASSERT_TRUE(first && second) << (first ? "" : first.error().description().toStdString());
    EXPECT_EQ(*first, *second);
    // Hashes are comparable only under the same seed, so both calls pass 7. Equal records with
    // different hashes would break lookups in a QHash or QSet.
    EXPECT_EQ(qHash(*first, 7), qHash(*second, 7));
    EXPECT_EQ(first->status, QMBookOrderStatusShipped);
    QMWebPrintOrder changed = *first;
    // The change sits two optional levels down, 799 to 800, and is made on a copy. Equality has to
    // follow the shipping block and its status to notice it.
    changed.shipping->status->postage = 800;
    EXPECT_NE(changed, *first);
}

TEST(QMBookOrderStatus, the_named_states_hold_the_service_words)
{
    // These words go over the wire, so changing one of them breaks the exchange with the service
    // even though the code would still compile.
    const std::vector<std::pair<QMBookOrderStatus, const char*>> cases = { { QMBookOrderStatusDraft, "draft" },
        { QMBookOrderStatusPending, "pending" }, { QMBookOrderStatusInitial, "initial" },
        { QMBookOrderStatusUploaded, "uploaded" }, { QMBookOrderStatusCharged, "charged" },
        { QMBookOrderStatusPlaced, "placed" }, { QMBookOrderStatusPrinting, "printing" },
        { QMBookOrderStatusShipped, "shipped" }, { QMBookOrderStatusCancelled, "cancelled" } };
    for (const auto& [status, word] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(status.rawValue, QLatin1String(word));
        // A state is a bare JSON string such as "draft", not an object wrapped around one.
        EXPECT_EQ(encoded(status), QByteArray("\"") + word + "\"");
        EXPECT_EQ(decoded<QMBookOrderStatus>(QByteArray("\"") + word + "\"").valueOr({}), status);
    }
}

} // namespace web_print_records_test
