// The metadata line of entries: pieces, their colours, the single-entry and
// multi-entry joins (an empty piece leaves no separator behind), relative
// dates on an injected clock, and the time-zone template.

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Import/QMEntryMetadataFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/text/TextValues.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

using platform::AttributedString;
namespace Name = platform::AttributeName;

namespace {

// The two masks shared by several tests. The second has no Date bit, which lets a case show that
// the multi-entry line adds the date by itself.
constexpr QMEntryMetadataComponents timeAndDate = QMEntryMetadataComponentTime | QMEntryMetadataComponentDate;
constexpr QMEntryMetadataComponents multiEntry = QMEntryMetadataComponentTags | QMEntryMetadataComponentTime
    | QMEntryMetadataComponentLocality | QMEntryMetadataComponentWeather;

// Gives each test a store stack and fixed display settings, then puts the process-wide ones back.
// Tests build an entry with the helpers, hand it to a formatter and compare the text or its
// attributes. The locale and both preferences affect the expected strings, so they are pinned
// before any entry is formatted.
class QMEntryMetadataFormatterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Month names, field order and the AM marker in the expected strings are those of US
        // English, whatever locale the machine runs in.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // Shared preferences may already exist from an earlier test in the same process; they are
        // created once and then reused.
        if (!QMPrefs::sharedPrefs()) {
            QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
            ASSERT_TRUE(prefs.ok());
            QMPrefs::setSharedPrefs(*prefs);
        }
        // The old values must be read before the two setters below overwrite them, since TearDown
        // writes them back.
        savedTimezone = QMPrefs::shared().showTimezone();
        savedFahrenheit = QMPrefs::shared().shouldShowFahrenheit();
        QMPrefs::shared().setShowTimezone(false);
        QMPrefs::shared().setShouldShowFahrenheit(false);
    }
    void TearDown() override
    {
        QMPrefs::shared().setShowTimezone(savedTimezone);
        QMPrefs::shared().setShouldShowFahrenheit(savedFahrenheit);
        QLocale::setDefault(previousLocale);
        // One test stores a named region, so the lookup is reset after each test to keep that
        // region from naming places in the next.
        QMNamedRegion::resetRegionLookup();
    }

    platform::ManagedObjectContext& context() { return stack->mainContext(); }

    // Created Tuesday 2 March 2021, 09:41 in UTC, in a red journal.
    QMEntry* entry()
    {
        // Each call inserts a new entry and a new journal, so a loop over cases does not carry
        // changes from one entry to the next.
        QMEntry* made = QMEntry::insertInManagedObjectContext(&context());
        made->setCreationDate(QDateTime(QDate(2021, 3, 2), QTime(9, 41), QTimeZone::utc()));
        // The entry has its own time zone besides the date's. With both in UTC the expected clock
        // time is 9:41, and the zone name, when shown, is UTC.
        made->setTimeZone(QTimeZone::utc());
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(QStringLiteral("Travel"));
        journal->setColor(QColor(0xFF, 0, 0));
        made->setJournal(journal);
        return made;
    }
    // Attaches a location to the entry. A null name leaves that attribute unset, which differs
    // from setting an empty string; the coordinate is set in every case, so a place without names
    // still exists as a location.
    QMLocation* place(QMEntry* owner, const char* placeName, const char* locality, const char* area,
        QMLocationCoordinate2D at = { 48.85, 2.35 })
    {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
        location->setLatitudeValue(at.latitude);
        location->setLongitudeValue(at.longitude);
        if (placeName)
            location->setPlaceName(QString::fromUtf8(placeName));
        if (locality)
            location->setLocalityName(QString::fromUtf8(locality));
        if (area)
            location->setAdministrativeArea(QString::fromUtf8(area));
        owner->setLocation(location);
        return location;
    }
    // The temperature is given in Celsius and appears as such in the expected strings, because
    // SetUp turns the Fahrenheit preference off.
    void weather(QMEntry* owner, float celsius, const char* conditions)
    {
        QMWeather* made = QMWeather::insertInManagedObjectContext(&context());
        made->setTemperatureCelsiusValue(celsius);
        made->setConditionsDescription(QString::fromUtf8(conditions));
        owner->setWeather(made);
    }

    QMSharedTestStoreStack shared;
    // Initialised from the member above, so the two must stay in this order.
    const std::shared_ptr<QMTestStoreStack> stack = shared.stack;
    // Default construction takes the current default locale. The fixture is constructed before
    // SetUp runs, so this holds the locale from before the change to en_US.
    QLocale previousLocale;
    bool savedTimezone = false;
    bool savedFahrenheit = false;
};

TEST_F(QMEntryMetadataFormatterTest, lines_join_the_pieces_they_have_without_a_dangling_separator)
{
    enum class Setup { full, emptyPlace, noPlaceBits, allDay, threeTags, noCreationDate, trashedWithoutJournal };
    // Each case formats one entry both ways with the same components. Either the Time or the Date
    // bit brings both time and date into the multi-entry line; with neither, as in "Travel • 18°C
    // Clear", no date appears. An all-day entry drops the clock time from both lines.
    const struct {
        const char* label;
        Setup setup;
        QMEntryMetadataComponents components;
        // With the limit on, two tags are still named but three become "3 Tags"; with it off, all
        // three names are listed.
        bool limitTags;
        // Pieces are joined by a comma and two spaces, while the parts inside a piece use a comma
        // and one space. That is how "Food, Paris,  Tue" shows where the tags end. The place here
        // is the place name and locality.
        const char* single;
        // Pieces are joined by bullets, and each tag stands as a piece of its own. The place comes
        // last and is made of locality and administrative area. The space before AM is U+202F, a
        // narrow no-break space; an ordinary space there would fail the comparison.
        const char* multi;
    } cases[] = {
        { "everything", Setup::full, 127, true,
            "Travel,  Food, Paris,  Tue, Mar 2, 2021, 9:41\u202FAM,  Louvre, Paris,  18°C Clear",
            "9:41\u202FAM • Tuesday, March 2, 2021 • Travel • Food • Paris • 18°C Clear • Paris, Île-de-France" },
        { "headers show time and date", Setup::full, timeAndDate, true, "Tue, Mar 2, 2021, 9:41\u202FAM",
            "9:41\u202FAM • Tuesday, March 2, 2021" },
        { "an empty place hides nothing behind it", Setup::emptyPlace,
            QMEntryMetadataComponentDate | QMEntryMetadataComponentPlaceName | QMEntryMetadataComponentWeather, true,
            "Tue, Mar 2, 2021,  18°C Clear", "9:41\u202FAM • Tuesday, March 2, 2021 • 18°C Clear" },
        { "components without place bits show no place", Setup::full,
            QMEntryMetadataComponentJournal | QMEntryMetadataComponentWeather, true, "Travel,  18°C Clear",
            "Travel • 18°C Clear" },
        { "an all-day entry with only the time", Setup::allDay, QMEntryMetadataComponentTime, true, "",
            "Tuesday, March 2, 2021" },
        { "an all-day entry with the date", Setup::allDay, timeAndDate, true, "Tuesday, March 2, 2021",
            "Tuesday, March 2, 2021" },
        { "three tags as a count", Setup::threeTags, QMEntryMetadataComponentTags, true, "3 Tags", "3 Tags" },
        { "three tags named", Setup::threeTags, QMEntryMetadataComponentTags, false, "Art, Food, Zoo",
            "Art • Food • Zoo" },
        { "no creation date, no date", Setup::noCreationDate, timeAndDate | QMEntryMetadataComponentJournal, true,
            "Travel", "Travel" },
        // The Trash journal's stored name is an identifier, never shown.
        { "in the Trash with no journal to go back to", Setup::trashedWithoutJournal,
            QMEntryMetadataComponentJournal | QMEntryMetadataComponentWeather, true, "Trash,  18°C Clear",
            "Trash • 18°C Clear" },
        // The multi-entry line always shows the full date; the single line only
        // the template's fields.
        { "multi-entry components", Setup::full, multiEntry, true, "Food, Paris,  9:41\u202FAM,  Paris,  18°C Clear",
            "9:41\u202FAM • Tuesday, March 2, 2021 • Food • Paris • 18°C Clear • Paris, Île-de-France" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QMEntry* made = entry();
        switch (c.setup) {
        case Setup::full:
            // The names are added out of order on purpose of the check: both lines must list them
            // alphabetically, Food before Paris.
            made->addTagsWithTagNames({ QStringLiteral("Paris"), QStringLiteral("Food") });
            place(made, "Louvre", "Paris", "Île-de-France");
            break;
        case Setup::emptyPlace:
            // The location exists but has no names, so the place piece comes out empty and the
            // weather must follow the date directly.
            place(made, nullptr, nullptr, nullptr);
            break;
        case Setup::noPlaceBits:
            break;
        case Setup::allDay:
            made->setIsAllDayValue(true);
            break;
        case Setup::threeTags:
            made->addTagsWithTagNames({ QStringLiteral("Zoo"), QStringLiteral("Art"), QStringLiteral("Food") });
            break;
        case Setup::noCreationDate:
            // A default-constructed QDateTime is invalid and stands for no date. Both lines then
            // leave out time and date and show the journal alone.
            made->setCreationDate(QDateTime());
            break;
        case Setup::trashedWithoutJournal: {
            QMJournal* trash = QMJournal::insertInManagedObjectContext(&context());
            trash->setName(QStringLiteral("46CB8ABC-1D2E-4F60-8A9B-0C1D2E3F4A5B"));
            trash->setIsTrashJournalValue(true);
            trash->setHiddenValue(true);
            // Replaces the Travel journal that entry() set, so its name must not appear in either
            // line.
            made->setJournal(trash);
            // The move remembers the journal left; this entry has none.
            made->setRestorationJournal(nullptr);
            break;
        }
        }
        // Added for every setup, so cases without the weather component also show that data alone
        // does not bring a piece into the line.
        weather(made, 18, "Clear");
        QMEntryMetadataFormatter formatter(c.components);
        formatter.setLimitTags(c.limitTags);
        // string() drops the attributes; this test compares text alone, and colours and fonts are
        // checked in the next one.
        EXPECT_EQ(formatter.metadataString(*made).string(), QString::fromUtf8(c.single));
        EXPECT_EQ(formatter.multiEntryMetadataString(*made).string(), QString::fromUtf8(c.multi));
    }
}

TEST_F(QMEntryMetadataFormatterTest, pieces_carry_their_colours_and_the_single_line_its_font)
{
    QMEntry* made = entry();
    made->addTagsWithTagNames({ QStringLiteral("Food") });
    place(made, "Louvre", "Paris", "Île-de-France");
    QMEntryMetadataFormatter formatter(127);
    formatter.setTextColor(Qt::black);
    formatter.setSecondaryTextColor(Qt::gray);

    const QMFormattedEntryFields fields = formatter.metadataAttributes(*made);
    // Stops the test here if a piece is absent, since the lines below dereference these optionals.
    ASSERT_TRUE(fields.journal && fields.tags && fields.date && fields.place);
    // The single line has no separate time piece: the clock time is part of the date piece, as in
    // "Tue, Mar 2, 2021, 9:41 AM".
    EXPECT_FALSE(fields.time.has_value());
    EXPECT_FALSE(fields.share.has_value());
    EXPECT_EQ(fields.journal->attribute(Name::foregroundColor, 0).value<QColor>(), QColor(0xFF, 0, 0));
    QColor tagColor(0xFF, 0, 0);
    // Tags take the journal's red at 69 percent opacity. QColor compares alpha too and stores it
    // in 16 bits, so the expected colour is built with setAlphaF; an 8-bit alpha such as 176 would
    // not be equal.
    tagColor.setAlphaF(0.69f);
    EXPECT_EQ(fields.tags->attribute(Name::foregroundColor, 0).value<QColor>(), tagColor);
    EXPECT_EQ(fields.date->attribute(Name::foregroundColor, 0).value<QColor>(), QColor(Qt::black));

    const QFont font(QStringLiteral("Sans"), 17);
    const AttributedString single = formatter.metadataString(*made, font);
    // Reading the last character shows that the font reaches the end of the joined line, not just
    // its first piece.
    EXPECT_EQ(single.attribute(Name::font, single.length() - 1).value<QFont>().pointSize(), 17);

    const AttributedString multi = formatter.multiEntryMetadataString(*made, font);
    // The same font is passed in here, but the multi-entry line carries no font attribute at all.
    EXPECT_FALSE(multi.containsAttribute(Name::font));
    // Both lines are one line each, cut at the end when too long.
    for (const AttributedString* line : { &single, &multi }) {
        // Read at the last character, so the paragraph style must cover the end of the line as
        // well.
        const auto style = line->attribute(Name::paragraphStyle, line->length() - 1).value<platform::ParagraphStyle>();
        EXPECT_EQ(style.lineBreakMode, platform::LineBreakMode::ByTruncatingTail);
        EXPECT_FALSE(style.allowsDefaultTighteningForTruncation);
    }
    // The place of the multi-entry line is all in the secondary colour, the
    // date too; the time stays in the text colour.
    EXPECT_EQ(multi.attribute(Name::foregroundColor, multi.length() - 1).value<QColor>(), QColor(Qt::gray));
    // Index 0 is the "9" of the time, the first piece of this line.
    EXPECT_EQ(multi.attribute(Name::foregroundColor, 0).value<QColor>(), QColor(Qt::black));

    // Without a journal there is no journal piece and the tags take the
    // brand blue.
    made->setJournal(nullptr);
    // The same formatter is asked again after the entry changed, so the pieces must be built from
    // the entry's present state and not from the first call.
    const QMFormattedEntryFields unfiled = formatter.metadataAttributes(*made);
    EXPECT_FALSE(unfiled.journal.has_value());
    ASSERT_TRUE(unfiled.tags.has_value());
    QColor blue = qmi_quillmarkBlueColor();
    // The opacity is the same as with a journal; just the base colour changes.
    blue.setAlphaF(0.69f);
    EXPECT_EQ(unfiled.tags->attribute(Name::foregroundColor, 0).value<QColor>(), blue);
}

TEST_F(QMEntryMetadataFormatterTest, a_named_region_names_the_multi_entry_place)
{
    const QMLocationCoordinate2D louvre { 48.8606, 2.3376 };
    QMNamedRegion::insert(context(), QStringLiteral("Museum"), louvre);
    // The region is saved before the entry is formatted, so that the lookup can find it in the
    // store.
    QMTestStore::save(context());
    QMEntry* made = entry();
    // The entry sits at exactly the region's coordinate and still has its own names. Without the
    // region the line would read "Paris, Île-de-France"; the region's name replaces that whole
    // text.
    place(made, "Louvre", "Paris", "Île-de-France", louvre);
    QMEntryMetadataFormatter formatter(QMEntryMetadataComponentLocality);
    EXPECT_EQ(formatter.multiEntryMetadataString(*made).string(), QStringLiteral("Museum"));
}

TEST_F(QMEntryMetadataFormatterTest, relative_dates_on_the_injected_clock)
{
    // A fixed present keeps the results the same whenever the test runs.
    const QDateTime now(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());
    const struct {
        // Positive values lie in the past and negative ones in the future: -600 gives a modified
        // date of 12:10, ten minutes after the clock, and still reads "Just Now". 2 * 3600 gives
        // 10:00.
        std::optional<qint64> modifiedSecondsAgo;
        const char* expected; // nullptr: no date piece
    } cases[] = {
        { 30, "Just Now" },
        { -600, "Just Now" },
        { 2 * 3600, "2 Hours Ago" },
        { std::nullopt, nullptr },
    };
    for (const auto& c : cases) {
        QMEntry* made = entry();
        // The relative date follows the modified date. The creation date in 2021 is still set, but
        // with an invalid modified date it is not used as a fallback, and no date piece is made.
        made->setModifiedDate(c.modifiedSecondsAgo ? now.addSecs(-*c.modifiedSecondsAgo) : QDateTime());
        QMEntryMetadataFormatter formatter(timeAndDate);
        formatter.setShowDateAsRelative(true);
        // The clock is captured by value, so the formatter holds its own copy of it.
        formatter.setNowProvider([now] { return now; });
        const QMFormattedEntryFields fields = formatter.formattedFields(*made, false);
        // The mask asks for the time as well, yet a relative date stands alone without a time
        // piece.
        EXPECT_FALSE(fields.time.has_value());
        if (c.expected) {
            ASSERT_TRUE(fields.date.has_value());
            EXPECT_EQ(fields.date->string(), QString::fromUtf8(c.expected));
        } else {
            EXPECT_FALSE(fields.date.has_value());
        }
    }
}

TEST_F(QMEntryMetadataFormatterTest, the_time_zone_preference_reaches_the_single_line_at_its_next_call)
{
    QMEntry* made = entry();
    QMEntryMetadataFormatter formatter(timeAndDate);
    EXPECT_FALSE(formatter.dateAndTimeFormat().contains(QLatin1Char('z')));
    // The formatter already exists at this point. Changing the preference does not touch its
    // template, as the next check shows; TearDown restores the preference.
    QMPrefs::shared().setShowTimezone(true);
    EXPECT_FALSE(formatter.dateAndTimeFormat().contains(QLatin1Char('z')));
    // The multi-entry line keeps the template it was made with.
    formatter.multiEntryMetadataString(*made);
    EXPECT_FALSE(formatter.dateAndTimeFormat().contains(QLatin1Char('z')));
    // This call picks up the preference before it formats, so the zone is in this very result and
    // not just in the following one. The order matters: the checks above must come first, because
    // from here on the template contains the zone.
    EXPECT_EQ(formatter.metadataString(*made).string(), QStringLiteral("Tue, Mar 2, 2021, 9:41\u202FAM UTC"));
    EXPECT_TRUE(formatter.dateAndTimeFormat().contains(QLatin1Char('z')));
}

} // namespace
