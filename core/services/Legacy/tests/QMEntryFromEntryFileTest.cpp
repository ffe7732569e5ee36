// What the entities take from a legacy entry file: an entry's values (its
// identifier kept only while no other entry has it), the photo's bytes in
// storage, and an activity only with a name or ignored steps.

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMMusic.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/services/Legacy/QMEntryFileRecords.h"
#include "core/services/Legacy/QMEntryFileWeather.h"
#include "core/services/Legacy/QMJournalEntryFile.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Support/tests/QMTestImages.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

// GoogleTest builds a new fixture object for each test, so each one has its own store. The
// identifier test relies on this: an entry left by another test could already hold the legacy ID.
class QMEntryFromEntryFileTest : public ::testing::Test {
protected:
    QMEntry* newEntry()
    {
        // Registers the transformers before an entry is inserted. It runs again for each entry, so
        // registering has to be repeatable.
        QMRegisterValueTransformers();
        return QMEntry::insertInManagedObjectContext(&store.mainContext());
    }
    platform::ManagedObjectContext& context() { return store.mainContext(); }

    QMTestStore store;
};

TEST_F(QMEntryFromEntryFileTest, legacy_values_keep_an_identifier_in_use)
{
    const QString legacy = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    QMJournalEntryFile file;
    file.setCreationDate(QDateTime(QDate(2015, 3, 4), QTime(10, 0), QTimeZone(QByteArray("UTC"))));
    file.setIsStarred(true);
    file.setString(QStringLiteral("old text"));
    file.setUuid(legacy);
    file.setTags(QStringList { QStringLiteral("a"), QStringLiteral("b") });
    QMEntryFileWeather weather;
    // No ".png" here, unlike the names in the icon table; the entry's weather is still expected to
    // get the code "sunny".
    weather.iconName = QStringLiteral("sunny");
    file.setWeather(weather);
    // Kept in a variable because the stored photo is compared byte for byte later on; decoding and
    // encoding the picture again would fail that check.
    const QByteArray photoBytes = QMTestJPEG(Qt::red);
    file.setContentOfAttachment(photoBytes, QStringLiteral("photo"));

    QMEntry* first = newEntry();
    // No entry in this store holds the legacy identifier yet, so the first entry gives up its own
    // and takes it.
    first->applyValuesFromEntryFile(file);
    EXPECT_EQ(first->uuid(), legacy);
    EXPECT_EQ(first->markdownText(), QStringLiteral("old text"));
    EXPECT_TRUE(first->starredValue());
    EXPECT_EQ(first->creationDate(), file.creationDate());
    EXPECT_EQ(first->tags().size(), 2);
    ASSERT_NE(first->weather(), nullptr);
    EXPECT_EQ(first->weather()->weatherCode(), QStringLiteral("sunny"));
    ASSERT_EQ(first->attachments().size(), 1);
    // The attachments are held by their base type, so the cast also checks that a photo was made
    // and not another kind of attachment.
    auto* photo = dynamic_cast<QMPhoto*>(first->attachments().first());
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->photoData(), photoBytes) << "the legacy photo's bytes are in storage";

    QMEntry* second = newEntry();
    // Taken before the values are applied, while it is certainly the entry's own. Applying the
    // same file must then leave it alone, because `first` already has the legacy identifier.
    const QString own = second->uuid();
    second->applyValuesFromEntryFile(file);
    EXPECT_EQ(second->uuid(), own) << "the converted identifier already exists";
}

TEST_F(QMEntryFromEntryFileTest, legacy_files_give_an_activity_only_with_a_name_or_ignored_steps)
{
    // An activity is made when there is a name or when the steps are to be ignored. The step count
    // alone never decides: 500 steps without either give none, while a name with 0 steps gives
    // one.
    const struct {
        const char* what;
        QString name;
        qint64 steps;
        bool ignoreSteps;
        bool made;
    } cases[] = {
        { "name and no steps", QStringLiteral("Running"), 0, false, true },
        { "ignored steps without a name", QString(), 800, true, true },
        { "steps alone", QString(), 500, false, false },
        { "nothing", QString(), 0, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMJournalEntryFile file;
        file.setActivity(c.name);
        file.setStepCount(c.steps);
        file.setIgnoreStepCount(c.ignoreSteps);
        QMUserActivity* activity = QMUserActivity::userActivityFromEntryFile(file, context());
        // Compares both ways, so an activity that shouldn't exist fails as well as a missing one.
        // The rows that expect none then skip the checks below, which need the object.
        ASSERT_EQ(activity != nullptr, c.made);
        if (!activity)
            continue;
        EXPECT_EQ(activity->activityName(), c.name);
        // A missing name has to stay null and not become empty, which the comparison above
        // wouldn't notice.
        EXPECT_EQ(activity->activityName().isNull(), c.name.isNull());
        EXPECT_EQ(activity->stepCountValue(), c.steps);
        EXPECT_EQ(activity->ignoreStepCountValue(), c.ignoreSteps);
    }
    EXPECT_EQ(QMUserActivity::userActivityFromEntryFile(QMJournalEntryFile {}, context()), nullptr);
}

TEST_F(QMEntryFromEntryFileTest, stored_weather_and_music_give_legacy_records)
{
    QMWeather* weather = QMWeather::insertInManagedObjectContext(&context());
    // Only Celsius is set; the record derives Fahrenheit from it: 20 × 9 / 5 + 32 = 68. Both are
    // written as text without a decimal part.
    weather->setTemperatureCelsius(20.0f);
    weather->setWeatherCode(QStringLiteral("partly-cloudy-night"));
    weather->setPressureMB(1013.0f);
    weather->setWeatherServiceName(QStringLiteral("Weather Service"));
    const QMEntryFileWeather record = QMEntryFileWeather::fromWeather(*weather);
    EXPECT_EQ(record.temperatureCelsius, QStringLiteral("20"));
    EXPECT_EQ(record.temperatureFahrenheit, QStringLiteral("68"));
    // Going through the icon name loses the night, as "pcloudy.png" serves both partly cloudy
    // codes.
    EXPECT_EQ(record.iconName, QStringLiteral("pcloudy.png"));
    EXPECT_EQ(record.pressureMB.toDouble(), 1013.0);
    // The bearing was never set on the stored weather, and it must not appear in the record as 0.
    EXPECT_FALSE(record.windBearing.isValid());
    EXPECT_EQ(record.service, QStringLiteral("Weather Service"));

    // With no Celsius value there must be no Fahrenheit either; taking the missing value as 0
    // would give 32.
    weather->setTemperatureCelsius(std::nullopt);
    EXPECT_TRUE(QMEntryFileWeather::fromWeather(*weather).temperatureFahrenheit.isNull()) << "nothing to convert";

    QMMusic* music = QMMusic::insertInManagedObjectContext(&context());
    music->setArtist(QStringLiteral("Band"));
    // The entity keeps the year as a number, the legacy record as text. A missing year must give
    // null text, as the last check shows, and not "0".
    music->setAlbumYear(qint16(1999));
    const QMEntryFileMusic legacy = QMEntryFileMusic::fromMusic(*music);
    EXPECT_EQ(legacy.artist, QStringLiteral("Band"));
    EXPECT_EQ(legacy.albumYear, QStringLiteral("1999"));
    music->setAlbumYear(std::nullopt);
    EXPECT_TRUE(QMEntryFileMusic::fromMusic(*music).albumYear.isNull());
}

} // namespace
