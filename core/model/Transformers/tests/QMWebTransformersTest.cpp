// The web service's wire forms: the registered names, each direction's
// conversions and what none of them can convert.

#include "core/model/Transformers/QMWebTransformers.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/model/Transformers/QMArchivedValues.h"
#include "core/model/Transformers/QMWebNumberToStringTransformer.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <typeinfo>

namespace web_transformers_test {

namespace {

// Runs the web transformers through the shared registry: each table row names a transformer, and
// expectConversions() looks it up, applies it in one direction and compares the result. Two tables
// cover the two directions, mixing good input with input that must give no value. The other tests
// check the registry itself, a chain of two transformers and the log message of an identifier that
// cannot be read. utc() pins expected dates to UTC, whatever the time zone of the machine.
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int millisecond = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millisecond), Qt::UTC);
}

// Null when nothing is registered under the name, as the scratch test relies on; otherwise it
// shares the registry's own instance, so comparing two results compares instances.
std::shared_ptr<const QMValueTransformer> registered(const QString& name)
{
    return QMValueTransformer::valueTransformerForName(name);
}

struct Conversion {
    const char* name;
    QString transformer;
    QVariant input;
    QVariant expected; // null: no value
};

// Returns void because ASSERT_NE needs it: an unregistered name ends this function and skips the
// rows after it, while the calling test goes on.
void expectConversions(const QList<Conversion>& cases, bool reverse)
{
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<const QMValueTransformer> transformer = registered(c.transformer);
        ASSERT_NE(transformer, nullptr) << c.transformer.toStdString();
        const QVariant result
            = reverse ? transformer->reverseTransformedObject(c.input) : transformer->transformedObject(c.input);
        // Validity comes first, since a row that expects no value has no type or content to
        // compare. A variant holding an empty QString is still valid, so it does not pass for no
        // value.
        EXPECT_EQ(result.isValid(), c.expected.isValid()) << result.toString().toStdString();
        if (c.expected.isValid()) {
            // QVariant compares numbers of different types by value, so 100.0 as a double would
            // equal the expected 100.0f; this check is what tells float from double.
            EXPECT_EQ(result.typeId(), c.expected.typeId()) << result.typeName();
            EXPECT_EQ(result, c.expected) << result.toString().toStdString();
        }
    }
}

} // namespace

TEST(QMWebTransformers, the_ten_are_registered_by_their_names_when_the_core_loads)
{
    const QStringList names = QMWebTransformers::names();
    // List equality includes the order, so moving a name within names() fails here as well as
    // adding or dropping one.
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("QMWebDateToString"), QStringLiteral("QMWebDataToBase64"),
            QStringLiteral("QMWebNumberToString"), QStringLiteral("QMWebURLToString"),
            QStringLiteral("QMWebFahrenheitToCelsius"), QStringLiteral("QMWebDateToTimestampNumber"),
            QStringLiteral("QMUUIDToString"), QStringLiteral("QMWebTimeZoneToString"),
            QStringLiteral("QMWebDictToRegion"), QStringLiteral("QMWebDateToISO8601String") }));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const std::shared_ptr<const QMValueTransformer> transformer = registered(name);
        ASSERT_NE(transformer, nullptr);
        EXPECT_TRUE(transformer->allowsReverseTransformation());
    }
    // The name alone does not show which class answers to it, so the cast checks the concrete
    // type. The shared pointer from registered() lives until the comparison is done, which keeps
    // the raw pointer valid.
    EXPECT_NE(
        dynamic_cast<const QMWebNumberToStringTransformer*>(registered(QStringLiteral("QMWebNumberToString")).get()),
        nullptr);
    EXPECT_NE(
        dynamic_cast<const QMWebUUIDToStringTransformer*>(registered(QStringLiteral("QMUUIDToString")).get()), nullptr);
    // Registering again keeps the instances registered first.
    const std::shared_ptr<const QMValueTransformer> before = registered(QStringLiteral("QMWebDateToString"));
    // The comparison after this is by pointer: a second registration that put a new transformer of
    // the same class under the name would fail.
    QMWebTransformers::registerTransformers();
    EXPECT_EQ(registered(QStringLiteral("QMWebDateToString")), before);
}

TEST(QMWebTransformers, the_registry_replaces_and_removes_by_name)
{
    // A name of its own keeps the test away from the real transformers. The registry outlives the
    // test, so the entry must be gone at the end, or the first expectation would fail when the
    // test is repeated in the same process.
    const QString name = QStringLiteral("QMWebTransformersTest.scratch");
    EXPECT_EQ(registered(name), nullptr);
    auto first = std::make_shared<QMWebURLToStringTransformer>();
    auto second = std::make_shared<QMWebDataToBase64Transformer>();
    QMValueTransformer::setValueTransformer(first, name);
    EXPECT_EQ(registered(name), first);
    // Setting a name that is taken replaces its transformer, unlike registerTransformers(), which
    // leaves existing entries alone.
    QMValueTransformer::setValueTransformer(second, name);
    EXPECT_EQ(registered(name), second);
    QMValueTransformer::setValueTransformer(nullptr, name);
    EXPECT_EQ(registered(name), nullptr);
}

TEST(QMWebTransformers, values_become_their_wire_forms)
{
    // The dereference requires that the text parses. Its dashes and lower case do not survive: a
    // QMUUID goes out as 32 upper-case digits, while the QUuid row keeps its dashes.
    const QMUUID identifier = *QMUUID::initWithUUIDString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    const QVariantMap home { { QStringLiteral("center"),
                                 QVariantMap {
                                     { QStringLiteral("latitude"), 51.5 }, { QStringLiteral("longitude"), -0.25 } } },
        { QStringLiteral("radius"), 120 } };
    QVariantMap withoutRadius = home;
    withoutRadius.remove(QStringLiteral("radius"));
    // Assigning a new center replaces the whole inner map and leaves only the latitude in it; half
    // a coordinate gives no region.
    QVariantMap withoutLongitude = home;
    withoutLongitude[QStringLiteral("center")] = QVariantMap { { QStringLiteral("latitude"), 51.5 } };
    // Berlin is one hour ahead of UTC on this day, so 10:04:05.678 goes out as 09:04:05.
    // QMWebDateToString drops the 678 milliseconds and QMWebDateToISO8601String keeps them.
    const QDateTime berlin(QDate(2024, 3, 5), QTime(10, 4, 5, 678), QTimeZone("Europe/Berlin"));
    // A hundred bytes make 136 base64 characters, long enough for an encoder that wraps lines to
    // show it. The bytes ff fe give //4=, which pins the standard alphabet with its slash and
    // padding. For temperatures, 212 gives (212 - 32) * 5 / 9 = 100, and the 98.6f row calculates
    // in double before narrowing to float, because the comparison is exact. The 2024 timestamp
    // does not fit 32 bits.
    expectConversions(
        {
            { "date in GMT", QStringLiteral("QMWebDateToString"), berlin, QStringLiteral("2024-03-05T09:04:05+00:00") },
            { "date from text", QStringLiteral("QMWebDateToString"), QStringLiteral("2024"), QVariant() },
            { "bytes", QStringLiteral("QMWebDataToBase64"), QByteArray(100, 'x'),
                QString::fromLatin1(QByteArray(100, 'x').toBase64()) },
            { "no line breaks", QStringLiteral("QMWebDataToBase64"), QByteArray("\xff\xfe", 2),
                QStringLiteral("//4=") },
            { "base64 of text", QStringLiteral("QMWebDataToBase64"), QStringLiteral("abc"), QVariant() },
            { "number", QStringLiteral("QMWebNumberToString"), 1.5, QStringLiteral("1.5") },
            { "url", QStringLiteral("QMWebURLToString"), QUrl(QStringLiteral("https://example.com/a b?q=1")),
                QStringLiteral("https://example.com/a%20b?q=1") },
            { "no url", QStringLiteral("QMWebURLToString"), QUrl(), QVariant() },
            { "boiling", QStringLiteral("QMWebFahrenheitToCelsius"), 212.0f, 100.0f },
            { "freezing", QStringLiteral("QMWebFahrenheitToCelsius"), 32, 0.0f },
            { "body heat", QStringLiteral("QMWebFahrenheitToCelsius"), 98.6f,
                float((double(98.6f) - 32.0) * 0.5555555555555556) },
            { "temperature of text", QStringLiteral("QMWebFahrenheitToCelsius"), QStringLiteral("50"), QVariant() },
            { "timestamp", QStringLiteral("QMWebDateToTimestampNumber"), utc(1970, 1, 1, 0, 0, 0, 123),
                QVariant(qint64(123)) },
            { "timestamp of 2024", QStringLiteral("QMWebDateToTimestampNumber"), utc(2024, 1, 2, 3, 4, 5, 6),
                QVariant(qint64(1704164645006)) },
            { "no date", QStringLiteral("QMWebDateToTimestampNumber"), QVariant(), QVariant() },
            { "QMUUID", QStringLiteral("QMUUIDToString"), QVariant::fromValue(identifier),
                QStringLiteral("0F8FAD5BD9CB469FA16570867728950E") },
            { "QUuid", QStringLiteral("QMUUIDToString"), QUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")),
                QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E") },
            { "time zone", QStringLiteral("QMWebTimeZoneToString"), QVariant::fromValue(QTimeZone("America/New_York")),
                QStringLiteral("America/New_York") },
            { "region", QStringLiteral("QMWebDictToRegion"), home,
                QVariant::fromValue(CLCircularRegion(51.5, -0.25, 120, QString())) },
            { "region without radius", QStringLiteral("QMWebDictToRegion"), withoutRadius, QVariant() },
            { "region without longitude", QStringLiteral("QMWebDictToRegion"), withoutLongitude, QVariant() },
            { "ISO 8601", QStringLiteral("QMWebDateToISO8601String"), berlin,
                QStringLiteral("2024-03-05T09:04:05.678Z") },
            { "ISO 8601 of a whole second", QStringLiteral("QMWebDateToISO8601String"), utc(2024, 3, 5, 9, 4, 5),
                QStringLiteral("2024-03-05T09:04:05.000Z") },
        },
        false);
}

// The reverse table is no mirror of the forward one: reading accepts more spellings than writing
// produces, such as a date with Z or another offset, so some rows would not come back as the same
// text.
TEST(QMWebTransformers, wire_forms_become_values)
{
    const QVariantMap home { { QStringLiteral("center"),
                                 QVariantMap {
                                     { QStringLiteral("latitude"), 51.5 }, { QStringLiteral("longitude"), -0.25 } } },
        { QStringLiteral("radius"), 120.0 } };
    // Offsets are taken off to reach GMT: 11:04:05+02:00 and 04:04:05-0500 both mean 09:04:05.
    // Base64 reading skips the line break and the star, leaving aGVsbG8, which decodes to hello
    // even without its padding. The number 1500 is one and a half seconds after the epoch, but the
    // text 1500 is refused. The region's identifier has no place in the dictionary and is dropped.
    expectConversions(
        {
            { "date in GMT", QStringLiteral("QMWebDateToString"), QStringLiteral("2024-03-05T09:04:05+00:00"),
                utc(2024, 3, 5, 9, 4, 5) },
            { "date with Z", QStringLiteral("QMWebDateToString"), QStringLiteral("2024-03-05T09:04:05Z"),
                utc(2024, 3, 5, 9, 4, 5) },
            { "date with an offset", QStringLiteral("QMWebDateToString"), QStringLiteral("2024-03-05T11:04:05+02:00"),
                utc(2024, 3, 5, 9, 4, 5) },
            { "date west of GMT", QStringLiteral("QMWebDateToString"), QStringLiteral("2024-03-05T04:04:05-0500"),
                utc(2024, 3, 5, 9, 4, 5) },
            { "date without offset", QStringLiteral("QMWebDateToString"), QStringLiteral("2024-03-05T09:04:05"),
                QVariant() },
            { "date with fraction", QStringLiteral("QMWebDateToString"), QStringLiteral("2024-03-05T09:04:05.1Z"),
                QVariant() },
            { "no such day", QStringLiteral("QMWebDateToString"), QStringLiteral("2024-02-30T09:04:05Z"), QVariant() },
            { "base64", QStringLiteral("QMWebDataToBase64"), QStringLiteral("//4="), QByteArray("\xff\xfe", 2) },
            { "base64 with breaks and stray characters", QStringLiteral("QMWebDataToBase64"),
                QStringLiteral("aGVs\r\nbG8*"), QByteArray("hello") },
            { "no base64", QStringLiteral("QMWebDataToBase64"), QVariant(), QVariant() },
            { "number", QStringLiteral("QMWebNumberToString"), QStringLiteral("1.5"), 1.5 },
            { "url", QStringLiteral("QMWebURLToString"), QStringLiteral("https://example.com/a%20b"),
                QUrl(QStringLiteral("https://example.com/a%20b")) },
            { "empty url", QStringLiteral("QMWebURLToString"), QString(), QVariant() },
            { "Celsius to Fahrenheit", QStringLiteral("QMWebFahrenheitToCelsius"), 0.0f, 32.0f },
            { "boiling back", QStringLiteral("QMWebFahrenheitToCelsius"), 100, 212.0f },
            { "milliseconds", QStringLiteral("QMWebDateToTimestampNumber"), 1500, utc(1970, 1, 1, 0, 0, 1, 500) },
            { "milliseconds as a 64-bit number", QStringLiteral("QMWebDateToTimestampNumber"),
                QVariant(qint64(1704164645006)), utc(2024, 1, 2, 3, 4, 5, 6) },
            { "timestamp of text", QStringLiteral("QMWebDateToTimestampNumber"), QStringLiteral("1500"), QVariant() },
            { "no timestamp", QStringLiteral("QMWebDateToTimestampNumber"), QVariant(), QVariant() },
            { "time zone", QStringLiteral("QMWebTimeZoneToString"), QStringLiteral("Europe/Berlin"),
                QVariant::fromValue(QTimeZone("Europe/Berlin")) },
            { "no such time zone", QStringLiteral("QMWebTimeZoneToString"), QStringLiteral("Mars/Olympus"),
                QVariant() },
            { "region", QStringLiteral("QMWebDictToRegion"),
                QVariant::fromValue(CLCircularRegion(51.5, -0.25, 120, QStringLiteral("ignored"))), home },
            { "ISO 8601", QStringLiteral("QMWebDateToISO8601String"), QStringLiteral("2024-03-05T09:04:05.678Z"),
                utc(2024, 3, 5, 9, 4, 5, 678) },
            { "ISO 8601 to the millisecond", QStringLiteral("QMWebDateToISO8601String"),
                QStringLiteral("1970-01-01T00:00:00.1234Z"), utc(1970, 1, 1, 0, 0, 0, 123) },
            { "ISO 8601 without fraction", QStringLiteral("QMWebDateToISO8601String"),
                QStringLiteral("2024-03-05T09:04:05Z"), QVariant() },
            { "no ISO 8601", QStringLiteral("QMWebDateToISO8601String"), QVariant(), QVariant() },
        },
        true);
}

TEST(QMWebTransformers, an_iso_date_reaches_its_timestamp_through_both)
{
    // The fraction .1234 is cut to 123 milliseconds on reading, so the date already holds what the
    // timestamp expects. QMWebDateToString would give no date here, since it refuses a fraction.
    const QVariant date = registered(QStringLiteral("QMWebDateToISO8601String"))
                              ->reverseTransformedObject(QStringLiteral("1970-01-01T00:00:00.1234Z"));
    EXPECT_EQ(registered(QStringLiteral("QMWebDateToTimestampNumber"))->transformedObject(date), QVariant(qint64(123)));
}

TEST(QMWebTransformers, identifiers_read_in_either_form_and_a_bad_one_is_logged)
{
    const std::shared_ptr<const QMValueTransformer> transformer = registered(QStringLiteral("QMUUIDToString"));
    const QMUUID expected = *QMUUID::initWithUUIDString(QStringLiteral("0F8FAD5BD9CB469FA16570867728950E"));
    for (const QString& text : { QStringLiteral("0F8FAD5BD9CB469FA16570867728950E"),
             QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e") }) {
        const QVariant read = transformer->reverseTransformedObject(text);
        // value<QMUUID>() gives a default-constructed identifier when the type does not match, so
        // the type is asserted before the value is read.
        ASSERT_EQ(read.typeId(), QMetaType::fromType<QMUUID>().id()) << text.toStdString();
        EXPECT_EQ(read.value<QMUUID>(), expected);
    }
    // The capture has to exist before the failing conversion, or the message would be gone by the
    // time it is looked for.
    storeside::LogCapture log;
    EXPECT_FALSE(transformer->reverseTransformedObject(QStringLiteral("not-an-id")).isValid());
    // contains() matches a whole message, not a part of one, so the wording is fixed to the
    // letter.
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Unable to convert web id not-an-id into QMUUID")))
        << log.messages().join(u'\n').toStdString();
}

} // namespace web_transformers_test
