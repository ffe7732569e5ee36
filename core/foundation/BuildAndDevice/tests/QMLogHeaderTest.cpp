// The log header shows one instant in local and Denver time and starts with the User-Agent.
#include "core/foundation/BuildAndDevice/QMLogHeader.h"
#include "core/foundation/BuildAndDevice/QMRequestHeaders.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

// Each row gives one UTC instant and the text expected for a local zone and for Denver. Noon and
// five seconds in January is 13:00:05 in Berlin (+1) and 05:00:05 in Denver (-7). The July row
// covers daylight time, and in the Tokyo row the two dates fall in different years.
TEST(QMLogHeader, same_instant_in_local_and_denver_time)
{
    const struct {
        QDateTime instant;
        const char* zone;
        const char* expected;
    } cases[] = {
        { QDateTime(QDate(2024, 1, 15), QTime(12, 0, 5), Qt::UTC), "Europe/Berlin",
            "UA/1 <01/15/2024 13:00:05 GMT+1(+0100)> <01/15/2024 05:00:05 MST(-0700)>" },
        { QDateTime(QDate(2024, 7, 4), QTime(23, 30), Qt::UTC), "America/New_York",
            "UA/1 <07/04/2024 19:30:00 EDT(-0400)> <07/04/2024 17:30:00 MDT(-0600)>" },
        { QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::UTC), "Asia/Tokyo",
            "UA/1 <01/01/2024 08:59:59 GMT+9(+0900)> <12/31/2023 16:59:59 MST(-0700)>" },
        { QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2), Qt::UTC), "UTC",
            "UA/1 <03/07/2024 09:05:02 UTC(+0000)> <03/07/2024 02:05:02 MST(-0700)>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMLogHeaderMessageForInstant(QStringLiteral("UA/1"), c.instant, QByteArray(c.zone)),
            QString::fromLatin1(c.expected))
            << c.zone;
}

TEST(QMLogHeader, current_header_starts_with_the_user_agent)
{
    const QString header = QMLogHeaderMessage();
    const QString agent = QMUserAgent();
    ASSERT_TRUE(header.startsWith(agent + QStringLiteral(" <"))) << header.toStdString();
    // The local zone's name depends on the machine, so any text without "(" is accepted. Denver is
    // fixed to MST or MDT with -0700 or -0600, whichever the season gives.
    const QRegularExpression times(QStringLiteral(
        R"(^ <\d\d/\d\d/\d{4} \d\d:\d\d:\d\d [^(]+\([+-]\d{4}\)> <\d\d/\d\d/\d{4} \d\d:\d\d:\d\d M[SD]T\(-0[67]00\)>$)"));
    // Cutting off the User-Agent lets the pattern be anchored at both ends without escaping the
    // agent's own parentheses.
    EXPECT_TRUE(times.match(header.mid(agent.size())).hasMatch()) << header.toStdString();
}
