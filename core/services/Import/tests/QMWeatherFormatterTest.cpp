// Weather, step-count, byte-count and count-phrase texts.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMByteCountFormatter.h"
#include "core/services/Import/QMStepCountFormatter.h"
#include "core/services/Import/QMStrings.h"
#include "core/services/Import/QMWeatherFormatter.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Sets the default locale for one test and puts the previous one back.
class LocaleScope {
public:
    // By the time this body runs, m_previous has already been default-constructed and so holds the
    // old default. Setting the new locale in an earlier initializer would lose it.
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// Delivers what is already queued for this thread and returns without waiting for more. The tests
// call it after changing a preference, so that a formatter following that preference has caught up
// before its text is read.
void runMainQueue()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Runs each test with the Fahrenheit preference off and restores it afterwards. The preferences
// object is shared by the whole process, so a value left behind would reach other tests.
class QMWeatherFormatterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installs test preferences only if none are shared yet; later tests reuse the same
        // object.
        if (!QMPrefs::sharedPrefs()) {
            QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
            ASSERT_TRUE(prefs.ok());
            QMPrefs::setSharedPrefs(*prefs);
        }
        // Read before the next line overwrites it, as TearDown needs the original value.
        savedFahrenheit = QMPrefs::shared().shouldShowFahrenheit();
        QMPrefs::shared().setShouldShowFahrenheit(false);
        // Anything queued by this change is handled now and can't arrive in the middle of a test.
        runMainQueue();
    }
    void TearDown() override
    {
        QMPrefs::shared().setShouldShowFahrenheit(savedFahrenheit);
        runMainQueue();
    }

    // Makes a weather object with only the parts given. A missing temperature is left unset, which
    // is not the same as 0.0: the formatter writes "0°C" for zero but leaves an unset temperature
    // out.
    QMWeather* weather(std::optional<float> celsius, const char* conditions = nullptr)
    {
        QMWeather* made = QMWeather::insertInManagedObjectContext(&store.mainContext());
        if (celsius)
            made->setTemperatureCelsiusValue(*celsius);
        if (conditions)
            made->setConditionsDescription(QString::fromUtf8(conditions));
        return made;
    }

    QMTestStore store;
    bool savedFahrenheit = false;
};

// The row for -0.5 settles the rounding rule: rounding half up or half to even would both give 0,
// not -1. Fahrenheit is rounded after conversion: 37 × 9/5 + 32 = 98.6, shown as 99. A scale that
// is neither of the two named ones, here 7, gives the rounded number without a unit. Grouping
// follows the locale, so 1832 has a comma in en_US and a point in de_DE.
TEST_F(QMWeatherFormatterTest, temperatures_round_half_away_from_zero_in_each_scale_and_locale)
{
    const struct {
        const char* locale;
        qint64 scale;
        float celsius;
        const char* expected;
    } cases[] = {
        { "en_US", QMWeatherFormatter::celsius, 21.5f, "22°C" },
        { "en_US", QMWeatherFormatter::celsius, -0.5f, "-1°C" },
        { "en_US", QMWeatherFormatter::celsius, 21.4f, "21°C" },
        { "en_US", QMWeatherFormatter::celsius, 0.0f, "0°C" },
        { "en_US", QMWeatherFormatter::fahrenheit, 20.0f, "68°F" },
        { "en_US", QMWeatherFormatter::fahrenheit, -40.0f, "-40°F" },
        { "en_US", QMWeatherFormatter::fahrenheit, 37.0f, "99°F" }, // 98.6
        { "en_US", 7, 21.5f, "22" },
        { "en_US", QMWeatherFormatter::fahrenheit, 1000.0f, "1,832°F" },
        { "de_DE", QMWeatherFormatter::fahrenheit, 1000.0f, "1.832°F" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        SCOPED_TRACE(c.celsius);
        // Lives for one pass of the loop, so each row starts from the original default. It is set
        // before the formatter is built.
        const LocaleScope locale { QLocale(QString::fromLatin1(c.locale)) };
        const QMWeatherFormatter formatter(c.scale);
        EXPECT_EQ(formatter.temperatureStringFromWeather(weather(c.celsius)), QString::fromUtf8(c.expected));
    }
}

TEST_F(QMWeatherFormatterTest, weather_text_joins_the_parts_it_has)
{
    const LocaleScope locale { QLocale(QStringLiteral("en_US")) };
    const QMWeatherFormatter formatter(QMWeatherFormatter::celsius);
    // The four rows cover each combination of present and missing parts. The space belongs to the
    // join, so a lone part has none before or after it.
    const struct {
        std::optional<float> celsius;
        const char* conditions;
        const char* expected;
    } cases[] = {
        { 18.0f, "Partly Cloudy", "18°C Partly Cloudy" },
        { std::nullopt, "Fog", "Fog" },
        { 18.0f, nullptr, "18°C" },
        { std::nullopt, nullptr, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatter.stringFromWeather(weather(c.celsius, c.conditions)), QString::fromUtf8(c.expected));
    QMWeather* one = weather(18.0f, "Fog");
    // The generic entry point gives the same joined text as stringFromWeather.
    EXPECT_EQ(formatter.stringForObjectValue(one), QStringLiteral("18°C Fog"));
    QMEntry* notWeather = QMEntry::insertInManagedObjectContext(&store.mainContext());
    // An object of another kind gives a null string, which is stricter than an empty one.
    EXPECT_TRUE(formatter.stringForObjectValue(notWeather).isNull());
}

TEST_F(QMWeatherFormatterTest, a_plain_formatter_follows_the_preference_until_its_scale_is_set)
{
    const LocaleScope locale { QLocale(QStringLiteral("en_US")) };
    // Built without a scale, so it takes the preference, which SetUp has turned off: 20 degrees
    // stay Celsius.
    QMWeatherFormatter formatter;
    QMWeather* warm = weather(20.0f);
    EXPECT_EQ(formatter.temperatureStringFromWeather(warm), QStringLiteral("20°C"));

    QMPrefs::shared().setShouldShowFahrenheit(true);
    runMainQueue();
    // The same formatter object changes its text, 20 × 9/5 + 32 = 68, without being rebuilt or
    // told directly.
    EXPECT_EQ(formatter.temperatureStringFromWeather(warm), QStringLiteral("68°F"));

    // Choosing a scale by hand ends the link to the preference for good in this test, whatever the
    // preference does next.
    formatter.setScale(QMWeatherFormatter::celsius);
    EXPECT_FALSE(formatter.followsPreference());
    // The preference is already on here, so it is turned off first; otherwise turning it on would
    // be no change and would prove nothing.
    QMPrefs::shared().setShouldShowFahrenheit(false);
    runMainQueue();
    QMPrefs::shared().setShouldShowFahrenheit(true);
    runMainQueue();
    EXPECT_EQ(formatter.temperatureStringFromWeather(warm), QStringLiteral("20°C"));

    // A fixed scale never follows.
    QMWeatherFormatter fixed(QMWeatherFormatter::celsius);
    EXPECT_FALSE(fixed.followsPreference());
    // Even a direct request to update leaves the scale alone, although the preference now says
    // Fahrenheit.
    fixed.updateScaleFromPrefs();
    EXPECT_EQ(fixed.scale(), QMWeatherFormatter::celsius);
}

// The 1,262 steps that make 1.0001 km imply about 0.7925 m a step. So 10,000 steps are 7.925 km,
// shown as 7.9, or 4.92 miles, shown as 4.9. The locale picks the unit and both separators, while
// the word "steps" stays English even in de_DE. Capitalization type 1 puts the word and the unit
// in upper case.
TEST(QMStepCountFormatter, steps_with_the_distance_in_the_locales_unit)
{
    const struct {
        const char* locale;
        qint64 steps;
        qint32 capitalization;
        const char* expected;
    } cases[] = {
        { "en_AU", 10000, 0, "10,000 steps / 7.9 km" }, { "en_US", 10000, 0, "10,000 steps / 4.9 mi" },
        { "en_US", 10000, 1, "10,000 STEPS / 4.9 MI" }, { "de_DE", 10000, 0, "10.000 steps / 7,9 km" },
        { "en_AU", 0, 0, "0 steps / 0 km" }, { "en_AU", 1262, 0, "1,262 steps / 1 km" }, // 1.0001 km shows no fraction
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const LocaleScope locale { QLocale(QString::fromLatin1(c.locale)) };
        QMStepCountFormatter formatter;
        formatter.setCapitalizationType(c.capitalization);
        EXPECT_EQ(formatter.stringForObjectValue(QVariant::fromValue(c.steps)), QString::fromUtf8(c.expected));
    }
    QMStepCountFormatter formatter;
    // A value that is not a number comes back as its own text. No number is formatted, so the
    // default locale in force here doesn't matter.
    EXPECT_EQ(formatter.stringForObjectValue(QStringLiteral("many")), QStringLiteral("many"));
}

// The style decides the size of a unit: 1000 bytes are 1 KB for file but still "1,000 bytes" for
// memory, which counts in 1024s. Precision grows with the unit: 1,536,000 bytes show one decimal
// as 1.5 MB, and 1,234,567,890 show two as 1.23 GB. Zero is spelled out, and one byte takes the
// singular.
TEST(QMByteCountFormatter, byte_counts_by_count_style)
{
    const LocaleScope locale { QLocale(QStringLiteral("en_US")) };
    const struct {
        qint64 bytes;
        qint32 style;
        const char* expected;
    } cases[] = {
        { 0, QMByteCountFormatter::file, "Zero KB" },
        { 1, QMByteCountFormatter::file, "1 byte" },
        { 999, QMByteCountFormatter::file, "999 bytes" },
        { 1000, QMByteCountFormatter::file, "1 KB" },
        { 1000, QMByteCountFormatter::memory, "1,000 bytes" },
        { 1024, QMByteCountFormatter::binary, "1 KB" },
        { 1536000, QMByteCountFormatter::decimal, "1.5 MB" },
        { 3 * 1024 * 1024, QMByteCountFormatter::memory, "3 MB" },
        { 1234567890, QMByteCountFormatter::file, "1.23 GB" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMByteCountFormatter::stringFromByteCount(c.bytes, c.style), QString::fromUtf8(c.expected))
            << c.bytes << " / " << c.style;
        // The overload without a style must use the one set on the formatter and agree with the
        // static call above.
        QMByteCountFormatter formatter;
        formatter.setCountStyle(c.style);
        EXPECT_EQ(formatter.stringFromByteCount(c.bytes), QString::fromUtf8(c.expected));
    }
    // Text is refused with a null string even when it reads as a number, unlike the step
    // formatter, which hands text back.
    EXPECT_TRUE(QMByteCountFormatter().stringForObjectValue(QStringLiteral("12")).isNull());
}

TEST(QMStrings, count_phrases_fall_back_to_the_english_plural)
{
    const LocaleScope locale { QLocale(QStringLiteral("en_US")) };
    EXPECT_EQ(QMStrings::nYearsAgo(3), QStringLiteral("3 Years Ago"));
    // The number is grouped by the locale before it goes into the phrase.
    EXPECT_EQ(QMStrings::nEntries(1200), QStringLiteral("1,200 entries"));
    EXPECT_EQ(QMStrings::nDays(2), QStringLiteral("2 Days"));
}

// Only a count of exactly 1 is singular. The rows for 11 and 21 rule out a choice by last digit,
// as some languages make, and 0 takes the plural as well.
TEST(QMStrings, a_count_of_one_takes_the_singular_and_every_other_count_the_plural)
{
    const LocaleScope locale { QLocale(QStringLiteral("en_US")) };
    struct Case {
        qint64 count;
        const char* days;
        const char* yearsAgo;
        const char* entries;
    };
    const Case cases[] = {
        { 0, "0 Days", "0 Years Ago", "0 entries" },
        { 1, "1 Day", "1 Year Ago", "1 entry" },
        { 2, "2 Days", "2 Years Ago", "2 entries" },
        { 11, "11 Days", "11 Years Ago", "11 entries" },
        { 21, "21 Days", "21 Years Ago", "21 entries" },
        { 1000, "1,000 Days", "1,000 Years Ago", "1,000 entries" },
    };
    for (const Case& c : cases) {
        // Names the count in a failure message, since the three checks below share one row.
        SCOPED_TRACE(c.count);
        EXPECT_EQ(QMStrings::nDays(c.count), QString::fromUtf8(c.days));
        EXPECT_EQ(QMStrings::nYearsAgo(c.count), QString::fromUtf8(c.yearsAgo));
        EXPECT_EQ(QMStrings::nEntries(c.count), QString::fromUtf8(c.entries));
    }
}

} // namespace
