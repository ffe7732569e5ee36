// ISO-8601 texts: each shape reads its own forms only, writers give UTC, and written texts read
// back.
#include "core/foundation/Support/QMISO8601.h"

#include <gtest/gtest.h>

namespace {

// One text read under every shape: the instant it names in UTC
// ("yyyy-MM-dd HH:mm:ss.zzz"), or "" where the shape refuses it.
struct ShapeCase {
    const char* text;
    const char* internet;
    const char* anyFraction;
    const char* milliseconds;
    const char* millisecondsOffset;
    const char* hoursMinutes;
};

QString readAs(const char* text, const QMISO8601Shape& shape)
{
    const std::optional<QDateTime> date = QMISO8601Parse(QString::fromUtf8(text), shape);
    if (!date)
        return QString();
    EXPECT_EQ(date->timeSpec(), Qt::UTC) << text;
    return date->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QDateTime utc(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

} // namespace

TEST(QMISO8601, each_shape_reads_its_own_forms_and_refuses_the_others)
{
    const char* const noon = "2024-03-05 12:00:00.000";
    const ShapeCase cases[] = {
        // Zones.
        { "2024-03-05T12:00:00Z", noon, noon, "", "", "" },
        { "2024-03-05T13:30:00+01:30", "2024-03-05 12:00:00.000", "2024-03-05 12:00:00.000", "", "", "" },
        { "2024-03-05T13:30:00+0130", "", "2024-03-05 12:00:00.000", "", "", "" },
        { "2024-03-05T06:30:00-05:30", noon, noon, "", "", "" },
        { "2024-03-05T12:00:00", "", "", "", "", "" },
        { "2024-03-05T12:00:00z", "", "", "", "", "" },
        { "2024-03-05T12:00:00+01", "", "", "", "", "" },
        { "2024-03-05T12:00:00+1:00", "", "", "", "", "" },
        // Fractions.
        { "2024-03-05T12:00:00.123Z", "2024-03-05 12:00:00.123", "2024-03-05 12:00:00.123", "2024-03-05 12:00:00.123",
            "", "" },
        { "2024-03-05T12:00:00.123+0000", "", "2024-03-05 12:00:00.123", "2024-03-05 12:00:00.123",
            "2024-03-05 12:00:00.123", "" },
        { "2024-03-05T12:00:00.123-0530", "", "2024-03-05 17:30:00.123", "2024-03-05 17:30:00.123",
            "2024-03-05 17:30:00.123", "" },
        { "2024-03-05T12:00:00.123+05:30", "2024-03-05 06:30:00.123", "2024-03-05 06:30:00.123",
            "2024-03-05 06:30:00.123", "", "" },
        { "2024-03-05T12:00:00.5Z", "2024-03-05 12:00:00.500", "2024-03-05 12:00:00.500", "", "", "" },
        { "2024-03-05T12:00:00.123456789Z", "2024-03-05 12:00:00.123", "2024-03-05 12:00:00.123", "", "", "" },
        { "2024-03-05T12:00:00.1234567891Z", "", "2024-03-05 12:00:00.123", "", "", "" },
        { "2024-03-05T12:00:00.Z", "", "", "", "", "" },
        { "2024-03-05T12:00:00.12+0000", "", "2024-03-05 12:00:00.120", "", "", "" },
        { "2024-03-05T12:00:00.1234+0000", "", "2024-03-05 12:00:00.123", "", "", "" },
        // Hours and minutes only.
        { "2024-03-05T12:00", "", "", "", "", noon },
        { "2024-03-05T12:00Z", "", "", "", "", "" },
        // Fields out of range.
        { "2024-13-05T12:00:00.000+0000", "", "", "", "", "" },
        { "2024-02-30T12:00:00.000+0000", "", "", "", "", "" },
        { "2024-02-29T12:00:00.000+0000", "", "2024-02-29 12:00:00.000", "2024-02-29 12:00:00.000",
            "2024-02-29 12:00:00.000", "" },
        { "2023-02-29T12:00", "", "", "", "", "" },
        { "2024-03-05T24:00:00.000+0000", "", "", "", "", "" },
        { "2024-03-05T12:60:00.000+0000", "", "", "", "", "" },
        { "2024-03-05T12:00:60.000+0000", "", "", "", "", "" },
        { "2024-03-05T12:00:00.000+2400", "", "", "", "", "" },
        { "2024-03-05T12:00:00.000+0060", "", "", "", "", "" },
        { "2024-03-05T12:00:00.000+2359", "", "2024-03-04 12:01:00.000", "2024-03-04 12:01:00.000",
            "2024-03-04 12:01:00.000", "" },
        // Anything around or inside the form.
        { "", "", "", "", "", "" },
        { "2024-03-05 12:00:00Z", "", "", "", "", "" },
        { "2024-03-05t12:00:00Z", "", "", "", "", "" },
        { " 2024-03-05T12:00:00Z", "", "", "", "", "" },
        { "2024-03-05T12:00:00Z ", "", "", "", "", "" },
        { "2024-03-05T12:00:00Z\n", "", "", "", "", "" },
        { "2024-03-05T12:00\n", "", "", "", "", "" },
        { "2024-03-05T12:00:00.000+0000\n", "", "", "", "", "" },
        { "24-03-05T12:00:00Z", "", "", "", "", "" },
        { "2024-3-05T12:00:00Z", "", "", "", "", "" },
        { "+2024-03-05T12:00:00Z", "", "", "", "", "" },
        { "2024-03-05T12:00:00ZZ", "", "", "", "", "" },
        { "14/11/2023", "", "", "", "", "" },
        { "2024-03-05", "", "", "", "", "" },
        // Digits other than ASCII (Arabic-Indic 2).
        { "\xd9\xa2"
          "024-03-05T12:00:00Z",
            "", "", "", "", "" },
    };
    for (const ShapeCase& c : cases) {
        EXPECT_EQ(readAs(c.text, QMISO8601InternetDateTime), QString::fromLatin1(c.internet)) << c.text;
        EXPECT_EQ(readAs(c.text, QMISO8601AnyFraction), QString::fromLatin1(c.anyFraction)) << c.text;
        EXPECT_EQ(readAs(c.text, QMISO8601Milliseconds), QString::fromLatin1(c.milliseconds)) << c.text;
        EXPECT_EQ(readAs(c.text, QMISO8601MillisecondsOffset), QString::fromLatin1(c.millisecondsOffset)) << c.text;
        EXPECT_EQ(readAs(c.text, QMISO8601HoursMinutes), QString::fromLatin1(c.hoursMinutes)) << c.text;
    }
}

TEST(QMISO8601, the_writers_give_utc_in_their_forms)
{
    const QDateTime instant = utc(2024, 3, 5, 7, 8, 9, 123);
    const QDateTime elsewhere = instant.toOffsetFromUtc(-5 * 3600 - 30 * 60);
    const struct {
        QDateTime date;
        QString milliseconds;
        QString seconds;
        QString hoursMinutes;
    } cases[] = {
        { instant, "2024-03-05T07:08:09.123+0000", "2024-03-05T07:08:09Z", "2024-03-05T07:08" },
        { elsewhere, "2024-03-05T07:08:09.123+0000", "2024-03-05T07:08:09Z", "2024-03-05T07:08" },
        { utc(1999, 12, 31, 23, 59, 59, 999), "1999-12-31T23:59:59.999+0000", "1999-12-31T23:59:59Z",
            "1999-12-31T23:59" },
        { utc(2024, 1, 2, 3, 4, 5), "2024-01-02T03:04:05.000+0000", "2024-01-02T03:04:05Z", "2024-01-02T03:04" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMISO8601MillisecondsString(c.date), c.milliseconds);
        EXPECT_EQ(QMISO8601SecondsString(c.date), c.seconds);
        EXPECT_EQ(QMISO8601HoursMinutesString(c.date), c.hoursMinutes);
    }
}

TEST(QMISO8601, what_a_writer_writes_its_shape_reads_back)
{
    const QDateTime instant = utc(2023, 11, 14, 22, 13, 20, 456);
    EXPECT_EQ(QMISO8601Parse(QMISO8601MillisecondsString(instant), QMISO8601MillisecondsOffset), instant);
    EXPECT_EQ(QMISO8601Parse(QMISO8601MillisecondsString(instant), QMISO8601Milliseconds), instant);
    EXPECT_EQ(QMISO8601Parse(QMISO8601SecondsString(instant), QMISO8601AnyFraction), utc(2023, 11, 14, 22, 13, 20));
    EXPECT_EQ(
        QMISO8601Parse(QMISO8601HoursMinutesString(instant), QMISO8601HoursMinutes), utc(2023, 11, 14, 22, 13, 0));
}
