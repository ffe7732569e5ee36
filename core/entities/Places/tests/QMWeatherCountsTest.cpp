// How many entries' weather carries each condition, day and night merged.

#include "core/entities/Places/Weather/QMWeather.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include <gtest/gtest.h>

namespace {

// Builds journals whose entries carry weather in a test store, then checks the condition counts
// per journal and for the whole context. addEntries fills the store's main context without saving,
// so a test saves once after its last insert and then asks for the counts.
class QMWeatherCountsTest : public testing::Test {
protected:
    QMTestStore store;

    void addEntries(QMJournal* journal, const QString& code, int count)
    {
        // Gives each entry a weather object of its own, so the number of entries and the number of
        // weather records agree.
        for (int i = 0; i < count; ++i) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
            entry->setJournal(journal);
            QMWeather* weather = QMWeather::insertInManagedObjectContext(&store.mainContext());
            weather->setWeatherCode(code);
            entry->setWeather(weather);
        }
    }
};

} // namespace

TEST_F(QMWeatherCountsTest, day_and_night_count_together_per_journal)
{
    QMJournal* travel = QMJournal::insertInManagedObjectContext(&store.mainContext());
    QMJournal* home = QMJournal::insertInManagedObjectContext(&store.mainContext());
    addEntries(travel, QMWeatherCodeClear, 3);
    addEntries(travel, QMWeatherCodeClearNight, 2);
    addEntries(travel, QString(), 2); // no code: not counted
    // A night code on its own, without a day partner, must still be reported under the day name
    // "rain-snow".
    addEntries(home, QMWeatherCodeRainSnowNight, 1);
    addEntries(home, QMWeatherCodeClear, 4);
    // Weather of no entry is left out.
    QMWeather::insertInManagedObjectContext(&store.mainContext())->setWeatherCode(QMWeatherCodeClear);
    // Saved before the queries, so the counts are checked against stored records.
    QMTestStore::save(store.mainContext());

    using Counts = QMap<QMWeatherCode, qint64>;
    // 3 clear and 2 clear-night make 5. The maps are compared whole, so an extra key for the two
    // entries without a code would fail too.
    EXPECT_EQ(QMWeather::uniqueWeatherConditionsAndCountsInJournal(travel, store.mainContext()),
        (Counts { { QStringLiteral("clear"), 5 } }));
    EXPECT_EQ(QMWeather::uniqueWeatherConditionsAndCountsInJournal(home, store.mainContext()),
        (Counts { { QStringLiteral("clear"), 4 }, { QStringLiteral("rain-snow"), 1 } }));
    // 5 from travel and 4 from home make 9; counting the weather without an entry would give 10.
    EXPECT_EQ(QMWeather::uniqueWeatherConditionsAndCountsInContext(store.mainContext()),
        (Counts { { QStringLiteral("clear"), 9 }, { QStringLiteral("rain-snow"), 1 } }));
}
