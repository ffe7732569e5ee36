#pragma once
// The in-app links the widgets open. Each carries the query item "source"
// naming the widget it came from, appended after the link's own items.
// Links are handed on as text: the application's dispatcher compares the
// action as written, and a parsed URL would fold "recentPrompts" to lower
// case.

#include "qmwidgets_export.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <optional>

inline const QString QMWidgetSourceToday = QStringLiteral("todayWidget");
inline const QString QMWidgetSourceStreak = QStringLiteral("streakWidget");
inline const QString QMWidgetSourceOnThisDay = QStringLiteral("otdWidget");
inline const QString QMWidgetSourceDailyPrompt = QStringLiteral("dailyPromptWidget");

// A copy of `url` with the item "source" = `source` after its query items;
// `url` unchanged when it does not decompose or recompose.
QMWIDGETS_TESTING_EXPORT QUrl QMURLAddSource(const QUrl& url, const QString& source);
// The same on a link's text; the text unchanged when it is no URL.
QMWIDGETS_TESTING_EXPORT QString QMLinkAddSource(const QString& link, const QString& source);

// "quillmark://open?date=today&source=todayWidget".
QMWIDGETS_TESTING_EXPORT QString QMTodayWidgetLink();
// "quillmark://open?date=<yyyy-MM-dd>&source=streakWidget", the day read in
// `zone`; a day without a date takes `now`.
QMWIDGETS_TESTING_EXPORT QString QMStreakWidgetDayLink(
    const std::optional<QDateTime>& day, const QDateTime& now, const QTimeZone& zone);
// "quillmark://open?day=<MM-dd>&entryId=<id>": the link to an on-this-day
// photo's entry; an entry without identifier gives the bare item name
// "entryId".
QMWIDGETS_TESTING_EXPORT QString QMOnThisDayEntryLink(const QDate& wallClockDay, const std::optional<QString>& entryId);
// The same with "&source=otdWidget".
QMWIDGETS_TESTING_EXPORT QString QMOnThisDayWidgetLink(
    const QDate& wallClockDay, const std::optional<QString>& entryId);
// "quillmark://new/daily-prompt?source=dailyPromptWidget".
QMWIDGETS_TESTING_EXPORT QString QMDailyPromptWidgetLink();
// A prompt row: answered ones open the recent prompts, others a new entry
// for the prompt ("promptId" empty when the schedule has none). None when
// the identifier makes no URL.
QMWIDGETS_TESTING_EXPORT std::optional<QString> QMDailyPromptRowLink(
    bool answered, const std::optional<QString>& promptId);
