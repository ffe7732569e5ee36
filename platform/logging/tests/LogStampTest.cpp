// Log dates written and read without the locale: the same text as Qt's
// own formatting, and only well-formed stamps read back.

#include "platform/logging/LogStamp.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(LogStamp, writes_what_the_date_formatting_of_qt_writes)
{
    const QDateTime times[] = {
        QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(2021, 3, 28), QTime(2, 30, 0, 7), Qt::UTC),
        QDateTime(QDate(987, 1, 2), QTime(0, 0, 0, 0), Qt::UTC),
    };
    const char16_t* shapes[] = { u"yyyy-MM-dd--HH-mm-ss-zzz", u"yyyy-MM-dd HH:mm:ss:zzz", u"-MM-dd HH:mm:ss:zzz" };
    for (const QDateTime& time : times) {
        for (const char16_t* shape : shapes) {
            const QString qtShape = QString::fromUtf16(shape);
            EXPECT_EQ(log_stamp::format(time, qtShape), time.toString(qtShape)) << qtShape.toStdString();
        }
        // One y: the year as it is, without leading zeros.
        EXPECT_EQ(log_stamp::format(time, u"y-MM"), QString::number(time.date().year()) + time.toString(u"-MM"));
    }
}

TEST(LogStamp, reads_back_only_a_stamp_of_its_shape_that_names_a_real_time)
{
    const QStringView shape = u"yyyy-MM-dd--HH-mm-ss-zzz";
    const struct {
        const char* text;
        bool read;
    } cases[] = {
        { "2026-12-31--23-59-59-999", true },
        { "2024-02-29--00-00-00-000", true },
        { "2023-02-29--00-00-00-000", false }, // no such day
        { "2026-13-01--00-00-00-000", false },
        { "2026-12-31--24-00-00-000", false },
        { "2026-12-31 -23-59-59-999", false }, // a separator out of place
        { "2026-12-3a--23-59-59-999", false },
        { "2026-12-31--23-59-59-99", false }, // too short
        { "2026-12-31--23-59-59-9999", false }, // too long
        { "+026-12-31--23-59-59-999", false },
        { "", false },
    };
    for (const auto& c : cases) {
        const std::optional<QDateTime> read = log_stamp::parse(QString::fromLatin1(c.text), shape, Qt::UTC);
        EXPECT_EQ(read.has_value(), c.read) << c.text;
        if (read) {
            EXPECT_EQ(log_stamp::format(*read, shape), QString::fromLatin1(c.text)) << c.text;
        }
    }
    const std::optional<QDateTime> read = log_stamp::parse(u"2021-03-28--02-30-00-007", shape, Qt::UTC);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, QDateTime(QDate(2021, 3, 28), QTime(2, 30, 0, 7), Qt::UTC));
}
