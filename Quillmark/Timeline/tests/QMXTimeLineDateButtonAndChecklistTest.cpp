// The timeline's date button reads its day of the month and weekday aloud
// (a missing field as empty text) with its hint; the checklist badge stays
// hidden until a total above zero, then shows "completed / total" and
// keeps it when a total of zero follows.

#include "Quillmark/Timeline/QMXChecklistProgressView.h"
#include "Quillmark/Timeline/QMXTimeLineDateButton.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(QMXTimeLineDateButton, reads_the_day_then_the_weekday_with_its_hint)
{
    QMXTimeLineDateButton button;
    QLabel day;
    QLabel weekday;
    button.setDayOfMonthTextField(&day);
    button.setDayOfWeekTextField(&weekday);
    button.setDayTexts(QStringLiteral("05"), QStringLiteral("TUE"));
    EXPECT_EQ(day.text(), QStringLiteral("05"));
    EXPECT_EQ(weekday.text(), QStringLiteral("TUE"));
    EXPECT_EQ(button.accessibilityLabel(), QStringLiteral("05 TUE"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("05 TUE"));
    EXPECT_EQ(button.accessibilityHelp(), QStringLiteral("Click to select all entries on this day"));
    EXPECT_EQ(button.accessibleDescription(), button.accessibilityHelp());

    // Without a weekday field: the day and one blank.
    QMXTimeLineDateButton half;
    QLabel only(QStringLiteral("31"));
    half.setDayOfMonthTextField(&only);
    EXPECT_EQ(half.accessibilityLabel(), QStringLiteral("31 "));
    // An entry without a date clears both.
    button.setDayTexts(QString(), QString());
    EXPECT_EQ(button.accessibleName(), QStringLiteral(" "));
}

TEST(QMXChecklistProgressView, hidden_until_a_total_then_keeps_its_count)
{
    QWidget host;
    auto* badge = new QMXChecklistProgressView(&host);
    host.show();
    EXPECT_TRUE(badge->isHidden());
    EXPECT_EQ(badge->cornerRadius(), 2);
    badge->updateCountWithCompleted(0, 0);
    EXPECT_TRUE(badge->isHidden()) << "a total of 0 shows nothing";
    badge->updateCountWithCompleted(2, 4);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->totalCompleteLabel()->text(), QStringLiteral("2 / 4"));
    badge->updateCountWithCompleted(3, 0);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->totalCompleteLabel()->text(), QStringLiteral("2 / 4")) << "a later total of 0 changes nothing";
    // The picture is as tall as the count and square, and drawn.
    const QLabel* image = badge->imageView();
    EXPECT_EQ(image->width(), image->height());
    EXPECT_EQ(image->height(), badge->totalCompleteLabel()->fontMetrics().height());
    EXPECT_FALSE(image->pixmap().isNull());
    EXPECT_GE(badge->sizeHint().width(),
        badge->totalCompleteLabel()->fontMetrics().horizontalAdvance(QStringLiteral("2 / 4")) + image->width() + 12)
        << "the count is never cut";
}
