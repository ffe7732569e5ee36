// The descriptors read and write any stored object; these tests store the
// shipped model's Location and Entry, by entity and key name, through the
// base class.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/ManagedObjects/QMJSONProp.h"
#include "core/model/ManagedObjects/QMJSONPropManaged.h"
#include "core/model/ManagedObjects/QMManagedObject.h"
#include "core/model/Store/tests/LogCapture.h"

#include "platform/objectstore/codegen/GeneratedAccessors.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTimeZone>
#include <QUrl>

#include <cmath>
#include <ctime>
#include <limits>

namespace {

class QMJSONPropTest : public ::testing::Test {
protected:
    // Keys of the shipped Location and Entry.
    static inline const QString placeName = QStringLiteral("placeName");
    static inline const QString latitude = QStringLiteral("latitude");
    static inline const QString manual = QStringLiteral("userSetManually");
    static inline const QString creationDate = QStringLiteral("creationDate");
    static inline const QString timeZone = QStringLiteral("timeZone");
    static inline const QString publishURL = QStringLiteral("publishURL");
    static inline const QString locationKey = QStringLiteral("location");

    static QMManagedObject* insertStored(platform::ManagedObjectContext& context, const QString& entity)
    {
        auto* object = dynamic_cast<QMManagedObject*>(context.insertNewObjectForEntityForName(entity));
        EXPECT_NE(object, nullptr) << entity.toStdString();
        return object;
    }
    QMManagedObject* newLocation() { return insertStored(store.mainContext(), QStringLiteral("Location")); }
    QMManagedObject* newEntry() { return insertStored(store.mainContext(), QStringLiteral("Entry")); }
    qint64 locationCount()
    {
        platform::FetchRequest request;
        request.entityName = QStringLiteral("Location");
        return *store.mainContext().countForFetchRequest(request);
    }

    QMTestStore store;
};

struct ExportCase {
    const char* name;
    QVariant stored;
    std::shared_ptr<const QMJSONProp> prop;
    std::optional<QVariant> expected;
};

TEST_F(QMJSONPropTest, export_values_follow_the_descriptor_kind)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ExportCase cases[] = {
        { "empty string left out", QString(""), QMJSONPropStr::propWithKeyPath(placeName), std::nullopt },
        { "missing string left out", QVariant(), QMJSONPropStr::propWithKeyPath(placeName), std::nullopt },
        { "string", QStringLiteral("Home"), QMJSONPropStr::propWithKeyPath(placeName), QStringLiteral("Home") },
        { "NaN left out", nan, QMJSONPropNum::propWithKeyPath(latitude), std::nullopt },
        { "infinity left out", inf, QMJSONPropNum::propWithKeyPath(latitude), std::nullopt },
        { "-infinity left out", -inf, QMJSONPropNum::propWithKeyPath(latitude), std::nullopt },
        { "finite number", 1.5, QMJSONPropNum::propWithKeyPath(latitude), 1.5 },
        { "missing Boolean is false", QVariant(), QMJSONPropBool::propWithKeyPath(manual), false },
        { "true Boolean", true, QMJSONPropBool::propWithKeyPath(manual), true },
        { "string under a number descriptor", QStringLiteral("x"), QMJSONPropNum::propWithKeyPath(placeName),
            std::nullopt },
        { "string under a date descriptor", QStringLiteral("x"), QMJSONPropDate::propWithKeyPath(placeName),
            std::nullopt },
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        QMManagedObject* location = newLocation();
        const QString key = c.prop->valueKeyPath();
        location->setValueForKey(key, c.stored);
        const std::optional<QVariant> exported = c.prop->jsonExportValueFromObj(location);
        ASSERT_EQ(exported.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(*exported, *c.expected);
        }
    }
}

TEST_F(QMJSONPropTest, dates_round_trip_in_utc_without_fractions)
{
    QMManagedObject* entry = newEntry();
    const QDateTime local(QDate(2024, 3, 5), QTime(18, 4, 9, 750), QTimeZone("Europe/Berlin"));
    entry->setValueForKey(creationDate, local);
    const auto prop = QMJSONPropDate::propWithKeyPath(creationDate);

    const std::optional<QVariant> exported = prop->jsonExportValueFromObj(entry);
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->toString(), QStringLiteral("2024-03-05T17:04:09Z"));

    prop->jsonImportIntoObj(entry, *exported);
    EXPECT_EQ(entry->valueForKey(creationDate).toDateTime().toMSecsSinceEpoch(), local.toMSecsSinceEpoch() - 750);
}

// The wire form is read as UTC, whatever the machine's zone: a table of
// forms, made-up times of two centuries, and times that fall into or
// repeat in a local clock change of the zone the process runs in.
TEST_F(QMJSONPropTest, wire_dates_read_as_utc_in_any_local_zone)
{
    const QByteArray savedZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // A zone with clock changes, so local-time readings would show.
    qputenv("TZ", "Europe/Paris");
    tzset();
    struct Case {
        const char* text;
        QDateTime expected; // invalid: none
    };
    const auto utc = [](int y, int mo, int d, int h, int mi, int s) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
    };
    const Case cases[] = {
        { "2021-07-04T18:05:09Z", utc(2021, 7, 4, 18, 5, 9) },
        { "2020-02-29T00:00:00Z", utc(2020, 2, 29, 0, 0, 0) },
        { "1999-12-31T23:59:59Z", utc(1999, 12, 31, 23, 59, 59) },
        // Paris moves from 02:00 to 03:00 on this day and from 03:00 back to 02:00 on the other.
        { "2021-03-28T02:30:00Z", utc(2021, 3, 28, 2, 30, 0) },
        { "2021-10-31T02:30:00Z", utc(2021, 10, 31, 2, 30, 0) },
        { "2021-02-29T10:00:00Z", {} },
        { "2021-13-04T18:05:09Z", {} },
        { "2021-07-04T24:00:00Z", {} },
        { "2021-07-04T18:05:60Z", {} },
        { "2021-07-04T18:05:09", {} },
        { "2021-07-04 18:05:09Z", {} },
        { "2021-07-04T18:05:09.5Z", {} },
        { "2021-7-04T18:05:09Z", {} },
        { "+021-07-04T18:05:09Z", {} },
        { "junk", {} },
        { "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime read = QMJSONProp::dateFromString(QString::fromLatin1(c.text));
        EXPECT_EQ(read.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(read, c.expected);
            EXPECT_EQ(read.timeZone(), QTimeZone::utc());
            EXPECT_EQ(read.date(), c.expected.date());
            EXPECT_EQ(read.time(), c.expected.time());
        }
    }
    QRandomGenerator random(6803);
    const qint64 first = utc(1900, 1, 1, 0, 0, 0).toSecsSinceEpoch();
    const qint64 last = utc(2100, 1, 1, 0, 0, 0).toSecsSinceEpoch();
    for (int round = 0; round < 2000; ++round) {
        const QDateTime when
            = QDateTime::fromSecsSinceEpoch(first + qint64(random.bounded(quint64(last - first))), QTimeZone::utc());
        const QString text = when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        ASSERT_EQ(QMJSONProp::dateFromString(text), when) << text.toStdString();
    }
    if (hadZone)
        qputenv("TZ", savedZone);
    else
        qunsetenv("TZ");
    tzset();
}

struct ImportCase {
    const char* name;
    std::shared_ptr<const QMJSONProp> prop;
    QVariant json;
    QVariant expected; // invalid: none
};

TEST_F(QMJSONPropTest, import_converts_or_writes_none)
{
    const QVariant null = QVariant::fromValue(nullptr);
    const ImportCase cases[] = {
        { "null string", QMJSONPropStr::propWithKeyPath(placeName), null, QVariant() },
        { "number into string", QMJSONPropStr::propWithKeyPath(placeName), 42, QStringLiteral("42") },
        { "fraction into string", QMJSONPropStr::propWithKeyPath(placeName), 2.5, QStringLiteral("2.5") },
        { "array into string", QMJSONPropStr::propWithKeyPath(placeName), QVariantList { 1 }, QVariant() },
        { "string into number", QMJSONPropNum::propWithKeyPath(latitude), QStringLiteral("3"), QVariant() },
        { "null into number", QMJSONPropNum::propWithKeyPath(latitude), null, QVariant() },
        { "number", QMJSONPropNum::propWithKeyPath(latitude), 3.25, 3.25 },
        { "yes text into Boolean", QMJSONPropBool::propWithKeyPath(manual), QStringLiteral(" Yes"), true },
        { "zero text into Boolean", QMJSONPropBool::propWithKeyPath(manual), QStringLiteral("000"), false },
        { "null into Boolean", QMJSONPropBool::propWithKeyPath(manual), null, QVariant() },
        { "null through the base descriptor", QMJSONProp::propWithKeyPath(placeName), null, QVariant() },
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        QMManagedObject* location = newLocation();
        const QString key = c.prop->valueKeyPath();
        location->setValueForKey(key, key == placeName ? QVariant(QStringLiteral("before")) : QVariant(7.0));
        if (key == manual)
            location->setValueForKey(key, false);
        c.prop->jsonImportIntoObj(location, c.json);
        const QVariant stored = location->valueForKey(key);
        if (!c.expected.isValid()) {
            EXPECT_TRUE(stored.isNull()) << stored.toString().toStdString();
        } else {
            EXPECT_EQ(stored.toString(), c.expected.toString());
        }
    }
}

TEST_F(QMJSONPropTest, time_zone_url_and_date_null_import_as_none)
{
    QMManagedObject* entry = newEntry();
    entry->setValueForKey(timeZone, platform::generated::toValue(QTimeZone("Europe/Paris")));
    entry->setValueForKey(publishURL, platform::generated::toValue(QUrl(QStringLiteral("https://example.org/a"))));
    const auto zone = QMJSONPropTimezone::propWithKeyPath(timeZone);
    const auto url = QMJSONPropURL::propWithKeyPath(publishURL);
    EXPECT_EQ(zone->jsonExportValueFromObj(entry), QVariant(QStringLiteral("Europe/Paris")));
    EXPECT_EQ(url->jsonExportValueFromObj(entry), QVariant(QStringLiteral("https://example.org/a")));

    zone->jsonImportIntoObj(entry, QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(platform::generated::fromValue<QTimeZone>(entry->valueForKey(timeZone)).id(), QByteArray("Asia/Tokyo"));
    zone->jsonImportIntoObj(entry, QVariant::fromValue(nullptr));
    EXPECT_FALSE(platform::generated::fromValue<QTimeZone>(entry->valueForKey(timeZone)).isValid());
    url->jsonImportIntoObj(entry, QVariant::fromValue(nullptr));
    EXPECT_TRUE(platform::generated::fromValue<QUrl>(entry->valueForKey(publishURL)).isEmpty());
}

TEST_F(QMJSONPropTest, read_only_and_block_descriptors)
{
    QMManagedObject* location = newLocation();
    location->setValueForKey(placeName, QStringLiteral("kept"));
    QMJSONProp::propWithReadOnlyKeyPath(placeName)->jsonImportIntoObj(location, QStringLiteral("x"));
    EXPECT_EQ(location->valueForKey(placeName).toString(), QStringLiteral("kept"));

    auto block = QMJSONPropBlock::propWithKeyPath(placeName);
    EXPECT_FALSE(block->jsonExportValueFromObj(location));
    block->realValueBlock = [](const QVariant& v) { return QVariant(v.toString().toUpper()); };
    block->jsonImportIntoObj(location, QStringLiteral("abc"));
    EXPECT_EQ(location->valueForKey(placeName).toString(), QStringLiteral("ABC"));
    int calls = 0;
    block->importBlock = [&](platform::ManagedObject*, const QVariant&) { ++calls; };
    block->jsonImportIntoObj(location, QStringLiteral("zzz"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(location->valueForKey(placeName).toString(), QStringLiteral("ABC"));
}

TEST_F(QMJSONPropTest, detached_value_equal_to_the_stored_object_keeps_it)
{
    QMManagedObject* entry = newEntry();
    QMManagedObject* stored = newLocation();
    stored->setValueForKey(placeName, QStringLiteral("Home"));
    stored->setValueForKey(latitude, 1.0);
    entry->setValueForKey(locationKey, QVariant::fromValue<platform::ManagedObject*>(stored));
    QMTestStore::save(store.mainContext());
    ASSERT_EQ(locationCount(), 1);

    QMDetachedObject same = stored->copy();
    EXPECT_EQ(same->managedObjectContext(), nullptr);
    entry->setPossiblyDetachedValue(QVariant::fromValue(same), locationKey);
    EXPECT_EQ(entry->valueForKey(locationKey).value<platform::ManagedObject*>(), stored);
    EXPECT_EQ(locationCount(), 1);

    QMDetachedObject other = stored->copy();
    other->setValueForKey(placeName, QStringLiteral("Work"));
    entry->setPossiblyDetachedValue(QVariant::fromValue(other), locationKey);
    auto* now = entry->valueForKey(locationKey).value<platform::ManagedObject*>();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, stored);
    EXPECT_EQ(now->managedObjectContext(), &store.mainContext());
    EXPECT_EQ(now->valueForKey(placeName).toString(), QStringLiteral("Work"));
    EXPECT_EQ(locationCount(), 2);
}

TEST_F(QMJSONPropTest, object_of_another_context_is_not_set)
{
    QMManagedObject* entry = newEntry();
    std::unique_ptr<QMManagedObjectContext> other = store.newPrivateContext();
    QMManagedObject* foreign = nullptr;
    other->performAndWait([&] { foreign = insertStored(*other, QStringLiteral("Location")); });
    ASSERT_NE(foreign, nullptr);
    entry->setPossiblyDetachedValue(foreign, locationKey);
    EXPECT_EQ(entry->objectForKey(locationKey), nullptr);
}

TEST_F(QMJSONPropTest, managed_descriptors_import_objects_and_reject_wrong_shapes)
{
    QMManagedObject* entry = newEntry();
    const auto detachable = QMJSONPropManaged::propWithKeyPath(locationKey, QStringLiteral("Location"));
    detachable->jsonImportIntoObj(entry, QVariantMap {});
    ASSERT_NE(entry->objectForKey(locationKey), nullptr);
    EXPECT_EQ(entry->objectForKey(locationKey)->managedObjectContext(), &store.mainContext());
    platform::ManagedObject* first = entry->objectForKey(locationKey);
    // An empty dictionary is equal (all attributes none) to the new empty location.
    detachable->jsonImportIntoObj(entry, QVariantMap {});
    EXPECT_EQ(entry->objectForKey(locationKey), first);
    EXPECT_EQ(locationCount(), 1);

    const auto attached = QMJSONPropManaged::propWithKeyPath(locationKey, QStringLiteral("Location"), false);
    attached->jsonImportIntoObj(entry, QStringLiteral("not a dictionary"));
    ASSERT_NE(entry->objectForKey(locationKey), nullptr);
    EXPECT_NE(entry->objectForKey(locationKey), first);
    EXPECT_EQ(locationCount(), 2);

    const auto set = QMJSONPropManagedSet::propWithKeyPath(locationKey, QStringLiteral("Location"));
    EXPECT_FALSE(set->realValueFromJSONValue(QVariantMap {}, entry).isValid());
    EXPECT_FALSE(set->jsonExportValueFromObj(entry)) << "a to-one value is no set";
    EXPECT_EQ(detachable->jsonExportValueFromObj(entry), QVariant(QVariantMap {}));
}

TEST_F(QMJSONPropTest, a_value_of_the_wrong_shape_is_logged_short_however_deep_or_long)
{
    // Nested deeper than a log line follows, and a list longer than it shows.
    QVariant deep = QVariantList { QStringLiteral("bottom") };
    for (int i = 0; i < 2000; ++i)
        deep = QVariantList { deep };
    QVariantList wide;
    for (int i = 0; i < 100000; ++i)
        wide.append(i);
    const QVariant longText = QString(100000, u'x');
    const auto prop = QMJSONPropManaged::propWithKeyPath(locationKey, QStringLiteral("Location"));
    for (const QVariant& value : { deep, QVariant(wide), longText }) {
        storeside::LogCapture log;
        prop->jsonImportIntoObj(newEntry(), value);
        const QStringList messages = log.messages().filter(QStringLiteral("While importing JSON"));
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').left(2000).toStdString();
        for (const QString& message : messages) {
            EXPECT_LT(message.size(), 1000) << message.left(2000).toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("\u2026"))) << message.left(2000).toStdString();
        }
    }
}

TEST_F(QMJSONPropTest, persistent_values_are_the_last_saved_ones)
{
    QMManagedObject* location = newLocation();
    location->setValueForKey(placeName, QStringLiteral("saved"));
    EXPECT_FALSE(location->qm_persistentValues()) << "never saved";
    QMTestStore::save(store.mainContext());
    location->setValueForKey(placeName, QStringLiteral("edited"));
    const std::optional<QVariantMap> values = location->qm_persistentValues();
    ASSERT_TRUE(values);
    EXPECT_EQ(values->value(placeName).toString(), QStringLiteral("saved"));
    store.mainContext().deleteObject(location);
    EXPECT_FALSE(location->qm_persistentValues()) << "deleted";
}

TEST_F(QMJSONPropTest, export_leaves_out_missing_values_and_import_ignores_unknown_keys)
{
    QMManagedObject* location = newLocation();
    location->setValueForKey(placeName, QStringLiteral("x"));
    // The base class has no descriptors: nothing out, nothing in.
    EXPECT_TRUE(location->QMManagedObject::jsonProps().isEmpty());
    const QMJSONPropRef byClass = QMJSONPropClass<QMJSONPropStr>();
    const auto normalized = QMManagedObject::jsonPropNormalized(byClass, QStringLiteral("placeName"));
    ASSERT_TRUE(normalized);
    EXPECT_EQ(normalized->valueKeyPath(), QStringLiteral("placeName"));
    EXPECT_TRUE(dynamic_cast<const QMJSONPropStr*>(normalized.get()));
}

} // namespace
