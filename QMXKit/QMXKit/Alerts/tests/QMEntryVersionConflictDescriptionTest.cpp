// The conflict notice's line about the other version's last edit.

#include "QMXKit/Alerts/QMEntryVersionConflictDescription.h"

#include <gtest/gtest.h>

// The sentence has one slot for the date and one for the time, and the device name goes in only
// beside a real date. Without a date both slots are filled with nothing and the fixed words
// remain, which is why the expected text has two spaces in the middle and one at the end.
TEST(QMEntryVersionConflictDescription, names_the_device_only_together_with_a_date)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QTimeZone utc = QTimeZone::utc();
    const QDateTime edited(QDate(2025, 3, 4), QTime(17, 6), Qt::UTC);
    // Formatted by QLocale instead of typed out, because the short formats come from Qt's locale
    // data and may differ between Qt versions.
    const QString date = us.toString(QDate(2025, 3, 4), QLocale::ShortFormat);
    const QString time = us.toString(QTime(17, 6), QLocale::ShortFormat);
    const struct {
        const char* label;
        std::optional<QString> device;
        std::optional<QDateTime> date;
        QString expected;
    } cases[] = {
        { "device and date", QStringLiteral("Ada's Laptop"), edited,
            QStringLiteral("Entry last edited on Ada's Laptop on %1 at %2").arg(date, time) },
        { "date only", std::nullopt, edited, QStringLiteral("Entry last edited on %1 at %2").arg(date, time) },
        { "device without date", QStringLiteral("Ada's Laptop"), std::nullopt,
            QStringLiteral("Entry last edited on  at ") },
        { "neither", std::nullopt, std::nullopt, QStringLiteral("Entry last edited on  at ") },
    };
    for (const auto& c : cases)
        EXPECT_EQ((QMEntryVersionConflictDescription { c.device, c.date }.text(us, utc)), c.expected) << c.label;
}

// 23:30 UTC on 4 March is 08:30 on 5 March in Tokyo (UTC+9), so this case fails if only the time,
// or only the date, is converted.
TEST(QMEntryVersionConflictDescription, the_date_and_time_are_those_of_the_given_zone)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime edited(QDate(2025, 3, 4), QTime(23, 30), Qt::UTC);
    const QTimeZone tokyo("Asia/Tokyo");
    ASSERT_TRUE(tokyo.isValid());
    const QString text = QMEntryVersionConflictDescription { std::nullopt, edited }.text(us, tokyo);
    EXPECT_EQ(text,
        QStringLiteral("Entry last edited on %1 at %2")
            .arg(
                us.toString(QDate(2025, 3, 5), QLocale::ShortFormat), us.toString(QTime(8, 30), QLocale::ShortFormat)));
}
