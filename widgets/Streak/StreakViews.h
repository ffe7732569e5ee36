#pragma once
// The Streak widget's face: the title, the streak as a count of days, the
// logo, and a row of day columns (three in the small family, six in the
// medium one), oldest on the left and the entry's own day on the right.
// A written day shows a white disc with a checkmark, a missed one a faint
// disc in a dashed ring with its weekday; each column links to its day.
//
// Main thread only; the colour scheme is read from the parent's palette
// when a view is made.

#include "qmwidgets_export.h"
#include "widgets/QMWidgetFamily.h"
#include "widgets/Streak/StreakProvider.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QWidget>

// The widget: the entry for a family.
QMWIDGETS_TESTING_EXPORT QWidget* StreakView(const StreakEntry& entry, QMWidgetFamily family, QWidget* parent);

// The shown days: the first `count` of the entry's (6 medium, 3 otherwise),
// reversed so the row runs from the oldest to the entry's day.
QMWIDGETS_TESTING_EXPORT QList<StreakDay> StreakDisplayedDays(
    const QList<StreakDay>& journaledDays, QMWidgetFamily family);
// 42 points for the medium family, 38 otherwise.
QMWIDGETS_TESTING_EXPORT double StreakDayIconSize(QMWidgetFamily family);

// The link of a day: its date (or, without one, `now`) as yyyy-MM-dd in the
// user's zone, with the source "streakWidget".
QMWIDGETS_TESTING_EXPORT QString StreakDayLink(
    const StreakDay& day, const QDateTime& now = QMClock::currentDateLocal());
// The abbreviated weekday and the day of the month in the user's locale;
// empty without a date.
QMWIDGETS_TESTING_EXPORT QString StreakDayWeekday(const StreakDay& day);
QMWIDGETS_TESTING_EXPORT QString StreakDayNumber(const StreakDay& day);

// A day's icon, drawn at its size: the written or the missed form.
class QMWIDGETS_TESTING_EXPORT StreakDayIcon : public QWidget {
    Q_OBJECT
public:
    StreakDayIcon(const StreakDay& day, double iconSize, bool dark, QWidget* parent = nullptr);
    bool isCompleted() const { return m_completed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintMissed(QPainter& painter);
    void paintCompleted(QPainter& painter);

    bool m_completed;
    QString m_weekday;
    double m_iconSize;
    bool m_dark;
};
