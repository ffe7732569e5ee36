// Relative phrases, the short time style and the ICU locale behind them.

#include "core/foundation/Dates/QMCalendar.h"
#include "core/foundation/Dates/QMDateFormatter.h"
#include "core/foundation/Dates/QMRelativeDateFormatting.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Checks the localized wording of dates: relative phrases, word capitals and the short time
// pattern. A table row supplies a locale, and this function wraps it in a Gregorian UTC calendar,
// so that the phrase tests vary the language but never the zone. The reference instant is passed
// in, not read from the clock. The time style test chains three steps, from locale to pattern, to
// formatter, to text.
QMCalendar utcCalendar(const QLocale& locale)
{
    return QMCalendar(QCalendar::System::Gregorian, locale, QTimeZone::utc());
}

} // namespace

TEST(QMRelativeDateFormatting, phrases_pick_the_largest_unit_and_the_locales_plural)
{
    // A month with 30 days, so 30 days back is exactly one month.
    const QDateTime now(QDate(2024, 7, 1), QTime(12, 0), QTimeZone::utc());
    struct Case {
        QLocale locale;
        QDateTime date;
        QString expected;
    };
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // The largest unit that fits at least once is used and the rest is dropped: 29 days are 4
    // weeks and a day, so "4 weeks ago", and 90 seconds ahead are "in 1 minute". Russian needs
    // three plural forms, hence the rows for 1, 2 and 5 minutes.
    const QList<Case> cases {
        { c, now.addSecs(-59), QStringLiteral("59 seconds ago") },
        { c, now.addSecs(-60), QStringLiteral("1 minute ago") },
        { c, now.addSecs(-120), QStringLiteral("2 minutes ago") },
        { c, now.addSecs(-3600), QStringLiteral("1 hour ago") },
        { c, now.addDays(-1), QStringLiteral("1 day ago") },
        { c, now.addDays(-29), QStringLiteral("4 weeks ago") },
        { c, now.addDays(-30), QStringLiteral("1 month ago") },
        { c, now.addSecs(90), QStringLiteral("in 1 minute") },
        { german, now.addSecs(-60), QStringLiteral("vor 1 Minute") },
        { german, now.addSecs(-120), QStringLiteral("vor 2 Minuten") },
        { russian, now.addSecs(-60), QStringLiteral("1 минуту назад") },
        { russian, now.addSecs(-120), QStringLiteral("2 минуты назад") },
        { russian, now.addSecs(-300), QStringLiteral("5 минут назад") },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE((test.locale.name() + QLatin1Char(' ') + test.date.toString(Qt::ISODate)).toStdString());
        EXPECT_EQ(relativeDateTimePhrase(utcCalendar(test.locale), test.date, now), test.expected);
    }
}

TEST(QMRelativeDateFormatting, the_c_locale_is_english_to_icu)
{
    // QLocale::c() has the name "C"; it is mapped to an English identifier so that the phrases and
    // capitals for it come out in English.
    EXPECT_EQ(icuLocaleIdentifier(QLocale::c()), QByteArray("en_US_POSIX"));
    EXPECT_EQ(icuLocaleIdentifier(QLocale(QLocale::German, QLocale::Germany)), QByteArray("de_DE"));
    EXPECT_EQ(capitalizedWords(QStringLiteral("1 minute ago"), QLocale::c()), QStringLiteral("1 Minute Ago"));
}

TEST(QMRelativeDateFormatting, the_short_time_style_has_hours_and_minutes_only)
{
    const QTimeZone tokyo("Asia/Tokyo");
    // 12:07:45 UTC, 21:07:45 in Tokyo.
    const QDateTime instant(QDate(2024, 1, 2), QTime(12, 7, 45), QTimeZone::utc());
    struct Case {
        QLocale locale;
        QString expected;
    };
    const QList<Case> cases {
        { QLocale(QLocale::German, QLocale::Germany), QStringLiteral("21:07") },
        { QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("21:07") },
        { QLocale::c(), QStringLiteral("9:07 PM") },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.locale.name().toStdString());
        const QString pattern = shortTimePattern(test.locale);
        // The pattern itself is checked for a seconds field, apart from the text, where a stray 45
        // would show up as well.
        EXPECT_FALSE(pattern.contains(QLatin1Char('s'))) << pattern.toStdString();
        // The pattern and the formatter get the same locale, because the pattern decides between
        // 12 and 24 hours and the locale supplies the word for the day period.
        const QString text = QMDateFormatter(pattern, QString::fromUtf8(icuLocaleIdentifier(test.locale)), tokyo)
                                 .stringFromDate(instant);
        // ICU may put a narrow no-break space before the day period.
        EXPECT_EQ(QString(text).replace(QChar(0x202F), QLatin1Char(' ')), test.expected);
    }
}
