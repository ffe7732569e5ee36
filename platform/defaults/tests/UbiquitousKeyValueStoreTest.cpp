// The key-value store's values round-trip and live in one hidden file of the preferences directory.
#include "platform/defaults/UbiquitousKeyValueStore.h"
#include "platform/defaults/tests/HelperProcess.h"
#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Archives/PropertyList.h"

#include <QDir>
#include <QPoint>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Takes one key through being set, read back, saved, refused a bad value and removed in two ways,
// checking the store's answers and, after synchronize, the file itself.
TEST(UbiquitousKeyValueStore, values_round_trip_and_live_in_one_hidden_file_of_the_preferences_directory)
{
    auto& store = UbiquitousKeyValueStore::defaultStore();
    EXPECT_EQ(&store, &UbiquitousKeyValueStore::defaultStore());
    // The store is one object for the whole process, so a unique key keeps this test apart from
    // others that use it.
    const QString key = defaults_test::uniqueSuiteName(QStringLiteral("kvs"));
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1690000000000, Qt::UTC);

    store.setObjectForKey(when, key);
    EXPECT_EQ(store.objectForKey(key).toDateTime(), when);
    EXPECT_EQ(store.dictionaryRepresentation().value(key).toDateTime(), when);
    EXPECT_TRUE(store.synchronize());

    // Reads past the store, which shows that the date is on disk as a date and not just held in
    // memory.
    auto file = PropertyList::readDictionaryFile(
        QDir(Container::preferencesDirectory().value()).filePath(QStringLiteral(".ubiquitous-kvs.plist")));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.value().value(key).toDateTime(), when);

    store.setObjectForKey(QPoint(1, 1), key); // refused: not a property-list value
    // A refused value must leave the old one in place; it does not act as a removal.
    EXPECT_EQ(store.objectForKey(key).toDateTime(), when);

    store.removeObjectForKey(key);
    EXPECT_FALSE(store.objectForKey(key).isValid());
    // Puts a value back first, so that the invalid QVariant has something to remove; otherwise the
    // last check would pass even if that call did nothing.
    store.setObjectForKey(QStringLiteral("x"), key);
    store.setObjectForKey(QVariant(), key);
    EXPECT_FALSE(store.dictionaryRepresentation().contains(key));
}

} // namespace
