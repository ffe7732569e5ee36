// The option values: numbers, coordinates, ISO dates, time zones, dates found in text, and
// attachment paths.
#include "Shellwork/Options/DateDetector.h"
#include "Shellwork/Options/DateOptions.h"
#include "Shellwork/Options/NumberReading.h"
#include "Shellwork/Options/StoreOptions.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace shellwork {

namespace {

// Expected instants are built in UTC, so no comparison depends on the time zone of the machine
// running the tests.
QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// The options here get their words straight through acceptValues, so one fixed pair of names
// serves all of them and no test checks it.
OptionNames optionTestNames()
{
    return { QStringLiteral("x"), QStringLiteral("xx"), {}, {} };
}

} // namespace

TEST(CommandLineNumber, reads_only_a_minus_digits_and_one_separator)
{
    const struct {
        const char* word;
        std::optional<double> value;
    } cases[] = {
        { "32.513", 32.513 },
        { "-33.86", -33.86 },
        { "7", 7.0 },
        { "-5", -5.0 },
        { "+1", std::nullopt },
        { "1e2", std::nullopt },
        { "1 ", std::nullopt },
        { "-", std::nullopt },
        { "1.2.3", std::nullopt },
        { "", std::nullopt },
        { "--5", std::nullopt },
        { "5-", std::nullopt },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.word);
        const std::optional<double> read = readCommandLineNumber(QString::fromUtf8(entry.word), QLatin1Char('.'));
        // Must be an ASSERT: if a refused word were read after all, the lines below would
        // dereference the empty entry.value.
        ASSERT_EQ(read.has_value(), entry.value.has_value());
        if (read) {
            EXPECT_DOUBLE_EQ(*read, *entry.value);
        }
    }
    // A locale with a decimal comma reads the comma, not the point.
    EXPECT_DOUBLE_EQ(readCommandLineNumber(QStringLiteral("1,5"), QLatin1Char(',')).value_or(0), 1.5);
    // The result is empty, not 1 or 15: with a comma as separator, the point is neither a place to
    // stop reading nor a group separator to skip.
    EXPECT_FALSE(readCommandLineNumber(QStringLiteral("1.5"), QLatin1Char(',')));
}

// Both limits belong to the range: 90 and -180 are taken, 91 and 180.5 are not. Words after the
// second are left alone, so { "-33.86", "151.21", "new" } is accepted with 2 words claimed and
// "new" remains for the rest of the command line.
TEST(OptionCoordinateValues, latitude_then_longitude_within_range)
{
    const struct {
        QStringList words;
        bool accepted;
        double latitude, longitude;
    } cases[] = {
        { { "32.513", "35.621" }, true, 32.513, 35.621 },
        { { "-33.86", "151.21", "new" }, true, -33.86, 151.21 },
        { { "90", "-180" }, true, 90, -180 },
        { { "91", "0" }, false, 0, 0 },
        { { "0", "180.5" }, false, 0, 0 },
        { { "1e2", "0" }, false, 0, 0 },
        { { "32.513" }, false, 0, 0 },
        { {}, false, 0, 0 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.words.join(QLatin1Char(' ')).toStdString());
        OptionCoordinate option(optionTestNames(), false, {});
        ASSERT_EQ(option.acceptValues(entry.words), entry.accepted);
        // A refused list must leave no trace: the option stays unset and claims 0 words, even
        // where the first word alone was a good latitude, as in { "32.513" }.
        EXPECT_EQ(option.wasSet(), entry.accepted);
        EXPECT_EQ(option.claimedValuesCount(), entry.accepted ? 2 : 0);
        // Only accepted rows have a value to dereference; the zeros in the refused rows fill the
        // struct and are never compared.
        if (entry.accepted) {
            EXPECT_DOUBLE_EQ(option.value()->latitude, entry.latitude);
            EXPECT_DOUBLE_EQ(option.value()->longitude, entry.longitude);
        }
    }
}

// Each refused row breaks one part of the form: an offset in place of Z, no time, a fraction of a
// second, hour 24, a day February lacks, a two-digit year. 2016-02-29 is taken because 2016 is a
// leap year.
TEST(OptionDateISOValues, only_the_full_utc_form_is_read)
{
    const struct {
        const char* word;
        std::optional<QDateTime> instant;
    } cases[] = {
        { "2015-06-01T15:53:10Z", utc(2015, 6, 1, 15, 53, 10) },
        { "2016-02-29T00:00:00Z", utc(2016, 2, 29, 0, 0, 0) },
        { "2015-06-01T15:53:10+02:00", std::nullopt },
        { "2015-06-01", std::nullopt },
        { "2015-06-01T15:53:10.5Z", std::nullopt },
        { "2015-06-01T24:00:00Z", std::nullopt },
        { "2015-02-30T10:00:00Z", std::nullopt },
        { "15-06-01T15:53:10Z", std::nullopt },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.word);
        OptionDateISO option(optionTestNames(), false, {});
        // The extra word "new" shows that the option reads the first word only; the claimed count
        // of 1 below confirms that "new" is left over.
        ASSERT_EQ(
            option.acceptValues({ QString::fromUtf8(entry.word), QStringLiteral("new") }), entry.instant.has_value());
        if (entry.instant) {
            EXPECT_EQ(option.value()->toMSecsSinceEpoch(), entry.instant->toMSecsSinceEpoch());
            EXPECT_EQ(option.claimedValuesCount(), 1);
        }
    }
}

// The sign of an offset depends on the kind of name. "GMT-0700" is seven hours behind UTC as
// written, while "Etc/GMT+7" is also seven hours behind, because the database's Etc names count
// hours west as positive. "GMT+5:30" gives 5 * 3600 + 1800 = 19800 seconds.
TEST(OptionTimeZoneValues, names_and_gmt_offsets_of_the_zone_database)
{
    const struct {
        const char* word;
        bool accepted;
        int julyOffsetSeconds;
    } cases[] = {
        { "America/Anchorage", true, -8 * 3600 },
        { "Australia/Victoria", true, 10 * 3600 },
        { "GMT-0700", true, -7 * 3600 },
        { "UTC", true, 0 },
        { "EST5EDT", true, -4 * 3600 },
        { "Etc/GMT+7", true, -7 * 3600 },
        { "GMT+5:30", true, 5 * 3600 + 1800 },
        { "Mars/Olympus_Mons", false, 0 },
        // Words the database does not list: a POSIX rule, a name in the
        // wrong letter case, and paths to zone files.
        { "AAAA", false, 0 },
        { "EST5", false, 0 },
        { "utc", false, 0 },
        { "../zoneinfo/UTC", false, 0 },
        { "/usr/share/zoneinfo/UTC", false, 0 },
        { "", false, 0 },
    };
    // The date decides the expected offsets. In July Anchorage and EST5EDT are on summer time (-8
    // and -4 hours), while Victoria is in its winter at +10; a January date would need other
    // numbers.
    const QDateTime july = utc(2020, 7, 1, 12, 0, 0);
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.word);
        OptionTimeZone option(optionTestNames(), false, {});
        ASSERT_EQ(option.acceptValues({ QString::fromUtf8(entry.word) }), entry.accepted);
        if (entry.accepted) {
            EXPECT_EQ(option.value()->offsetFromUtc(july), entry.julyOffsetSeconds);
        }
    }
    // An empty list is a different case from the empty word in the table: here there is no first
    // word to look at.
    OptionTimeZone empty(optionTestNames(), false, {});
    EXPECT_FALSE(empty.acceptValues({}));
}

// A date without a time means noon in the zone: "2015-06-01" is 12:00 at UTC-4, so 16:00 UTC, and
// "12/30/2016" is 12:00 at UTC-5, so 17:00 UTC. Slashed dates put the month first, which is why
// "13/01/2015" finds nothing. A bad time such as 25:00 spoils its date instead of falling back to
// noon, but an impossible date is passed over for a later one.
TEST(DateDetectorText, finds_the_first_date_in_the_zones_wall_clock)
{
    QMResult<std::shared_ptr<DateDetector>> detector = DateDetector::createInZone(QStringLiteral("America/New_York"));
    ASSERT_TRUE(detector) << detector.error().description().toStdString();
    // Wednesday 3 June 2015, 10:00 in New York.
    const QDateTime now = utc(2015, 6, 3, 14, 0, 0);
    // Relative weekdays exclude today. The reference day is a Wednesday, so "last wednesday" goes
    // back a full week to 27 May, while "Last Tuesday" is simply the day before, 2 June.
    const struct {
        const char* text;
        std::optional<QDateTime> instant;
    } cases[] = {
        { "2015-06-01 15:53:10", utc(2015, 6, 1, 19, 53, 10) },
        { "2015-06-01 15:53", utc(2015, 6, 1, 19, 53, 0) },
        { "2015-06-01 3:53 PM", utc(2015, 6, 1, 19, 53, 0) },
        { "2015-06-01 12:10 am", utc(2015, 6, 1, 4, 10, 0) },
        { "2015-06-01", utc(2015, 6, 1, 16, 0, 0) },
        { "12/30/2016", utc(2016, 12, 30, 17, 0, 0) },
        { "lunch on 2015-06-01 at 1:15 pm with Sam", utc(2015, 6, 1, 17, 15, 0) },
        { "Last Tuesday", utc(2015, 6, 2, 16, 0, 0) },
        { "last wednesday", utc(2015, 5, 27, 16, 0, 0) },
        { "next Monday at 9:30", utc(2015, 6, 8, 13, 30, 0) },
        { "yesterday", utc(2015, 6, 2, 16, 0, 0) },
        { "tomorrow 08:00", utc(2015, 6, 4, 12, 0, 0) },
        { "now", now },
        { "2015-02-30 then 2015-03-01", utc(2015, 3, 1, 17, 0, 0) },
        { "2015-06-01 25:00", std::nullopt },
        { "13/01/2015", std::nullopt },
        { "no date here", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        // The current moment is passed in, so "yesterday" and "next Monday" give the same answers
        // whenever the test runs.
        const std::optional<QDateTime> found = (*detector)->firstDate(QString::fromUtf8(entry.text), now);
        ASSERT_EQ(found.has_value(), entry.instant.has_value())
            << (found ? found->toString(Qt::ISODate).toStdString() : "");
        if (found) {
            EXPECT_EQ(found->toMSecsSinceEpoch(), entry.instant->toMSecsSinceEpoch())
                << found->toString(Qt::ISODate).toStdString();
        }
    }
    // An unknown zone makes creation fail; the detector does not fall back to the local zone or
    // UTC.
    EXPECT_FALSE(DateDetector::createInZone(QStringLiteral("Nowhere/Special")));
}

TEST(DateDetectorText, a_time_the_clocks_skip_is_refused_and_said_why)
{
    QMResult<std::shared_ptr<DateDetector>> detector = DateDetector::createInZone(QStringLiteral("America/New_York"));
    ASSERT_TRUE(detector) << detector.error().description().toStdString();
    // Every text below spells out its full date, so this only has to be some fixed moment.
    const QDateTime now = utc(2027, 3, 1, 12, 0, 0);
    // New York moves its clocks from 2:00 to 3:00 on 14 March 2027 and back
    // from 2:00 to 1:00 on 7 November.
    const QString skipped = QStringLiteral(" does not exist in time zone America/New_York: the clocks skip it");
    // The rows stand on both sides of the gap: 01:59 is still UTC-5 and gives 06:59 UTC, 03:30 is
    // already UTC-4 and gives 07:30 UTC, and 2:00 itself is skipped. A skipped time does not end
    // the search: with a second date in the text, that date is returned, at noon.
    const struct {
        const char* text;
        std::optional<QDateTime> instant;
        const char* refusedText; // nullptr: no reason given
    } cases[] = {
        { "2027-03-14 02:30", std::nullopt, "2027-03-14 02:30" },
        { "2027-03-14 2:30 am", std::nullopt, "2027-03-14 2:30 am" },
        { "breakfast 2027-03-14 at 2:00", std::nullopt, "2027-03-14 at 2:00" },
        { "2027-03-14 03:30", utc(2027, 3, 14, 7, 30, 0), nullptr },
        { "2027-03-14 01:59", utc(2027, 3, 14, 6, 59, 0), nullptr },
        // Shown twice that night: the second time, as ICU reads it.
        { "2027-11-07 01:30", utc(2027, 11, 7, 6, 30, 0), nullptr },
        { "2027-03-14 02:30 then 2027-03-15", utc(2027, 3, 15, 16, 0, 0), nullptr },
        { "2015-02-30", std::nullopt, nullptr },
        { "2015-06-01 25:00", std::nullopt, nullptr },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        // Declared inside the loop so that a reason from one row cannot satisfy the next.
        QString refusal;
        const std::optional<QDateTime> found = (*detector)->firstDate(QString::fromUtf8(entry.text), now, &refusal);
        ASSERT_EQ(found.has_value(), entry.instant.has_value())
            << (found ? found->toString(Qt::ISODate).toStdString() : "");
        if (found) {
            EXPECT_EQ(found->toMSecsSinceEpoch(), entry.instant->toMSecsSinceEpoch())
                << found->toString(Qt::ISODate).toStdString();
        } else {
            // The reason quotes the matched part as it was typed, without the words around it:
            // "breakfast" is dropped and "at 2:00" is kept. An impossible date or hour gives no
            // reason, so the string stays empty.
            EXPECT_EQ(refusal, entry.refusedText ? QString::fromUtf8(entry.refusedText) + skipped : QString());
        }
    }
}

TEST(OptionAttachmentsValues, existing_paths_up_to_ten)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("attachments"));
    QStringList ten;
    for (int index = 0; index < 11; ++index) {
        const QString path = folder + QStringLiteral("/file%1.jpg").arg(index);
        QFile file(path);
        // Opening for writing is what creates the file; it stays empty, since only its existence
        // matters.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ten.append(path);
    }
    // The eleventh path exists as well, so when all eleven are refused below, their number is the
    // only possible cause.
    const QString eleventh = ten.takeLast();

    OptionAttachments accepted(optionTestNames(), false, {});
    ASSERT_TRUE(accepted.acceptValues(ten));
    EXPECT_EQ(accepted.claimedValuesCount(), 10);
    // The value holds file URLs in the order of the words, which the first and last entries check.
    EXPECT_EQ(accepted.value()->first(), QUrl::fromLocalFile(ten.first()));
    EXPECT_EQ(accepted.value()->last(), QUrl::fromLocalFile(ten.last()));

    const struct {
        const char* name;
        QStringList words;
    } refused[] = {
        { "eleven existing paths", ten + QStringList { eleventh } },
        { "a missing path", { ten.first(), folder + QStringLiteral("/missing.jpg") } },
        { "a command word taken for a path", { ten.first(), QStringLiteral("new") } },
        { "no path", {} },
    };
    // One bad word refuses the whole list, including the good path before it. The word "new" is
    // looked up in the working folder, so that row needs a working folder without a file of that
    // name.
    for (const auto& entry : refused) {
        SCOPED_TRACE(entry.name);
        OptionAttachments option(optionTestNames(), false, {});
        EXPECT_FALSE(option.acceptValues(entry.words));
        EXPECT_FALSE(option.wasSet());
    }

    // A relative path is taken from the working folder; a folder counts as existing.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    OptionAttachments relative(optionTestNames(), false, {});
    EXPECT_TRUE(relative.acceptValues({ QStringLiteral("file0.jpg"), QStringLiteral(".") }));
    // Restored before the ASSERT below, which would leave the test on failure and keep the changed
    // folder for every later test in the process. The check before it is an EXPECT for the same
    // reason.
    QDir::setCurrent(previous);
    ASSERT_TRUE(relative.wasSet());
    // The working folder is back to the previous one by now, so the path must have been made
    // absolute while acceptValues ran.
    EXPECT_EQ(relative.value()->first(), QUrl::fromLocalFile(folder + QStringLiteral("/file0.jpg")));
}

// Only a tilde at the very start counts, and an unknown user's path comes back unchanged. The
// "~root" row needs a system where root's home folder is /root, as is usual on Linux.
TEST(TildeExpansion, home_folders_replace_a_leading_tilde)
{
    const struct {
        QString path;
        QString expanded;
    } cases[] = {
        { QStringLiteral("~"), QDir::homePath() },
        { QStringLiteral("~/Documents/a.jpg"), QDir::homePath() + QStringLiteral("/Documents/a.jpg") },
        { QStringLiteral("~root/a.jpg"), QStringLiteral("/root/a.jpg") },
        { QStringLiteral("~no-such-user-here/a.jpg"), QStringLiteral("~no-such-user-here/a.jpg") },
        { QStringLiteral("a/~/b"), QStringLiteral("a/~/b") },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.path.toStdString());
        EXPECT_EQ(expandTildeInPath(entry.path), entry.expanded);
    }
}

} // namespace shellwork
