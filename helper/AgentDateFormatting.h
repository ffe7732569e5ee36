#pragma once
// The helper's date texts: the day said relatively where it is yesterday,
// today or tomorrow ("Tomorrow, 9:00 AM"), else the short date, then the
// short time, in the user's locale and the machine's current zone.

#include <QDateTime>
#include <QLocale>
#include <QString>

QString agentRelativeShortDateTime(
    const QDateTime& date, const QDateTime& now, const QLocale& locale = QLocale::system());
