/*
 * Builds small iCalendar texts for the calendar tests. calendarLines() wraps event lines in a
 * VCALENDAR; the result is either written to a folder from makeCalendarFolder() or joined by the
 * test and parsed directly. utc() and local() give the instants to query and compare with.
 */
#pragma once
// A scratch calendar folder with .ics files written by the tests.

#include "platform/testsupport/TestHome.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace calendartest {

inline QString makeCalendarFolder()
{
    const QDir scratch(testsupport::makeScratchDirectory(QStringLiteral("calendar")));
    const QString folder = scratch.filePath(QStringLiteral("Calendars"));
    QDir().mkpath(folder);
    return folder;
}

// Lines joined with CRLF, as iCalendar writes them.
inline void writeCalendarFile(const QString& path, const QStringList& lines)
{
    // The parent folders are made first, so a path such as family/home.ICS needs no preparation.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
}

inline QStringList calendarLines(const QStringList& body, const QString& name = {})
{
    QStringList lines { QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//Quillmark tests//EN") };
    // An empty name leaves X-WR-CALNAME out altogether, which is how tests reach the fallback
    // title.
    if (!name.isEmpty())
        lines.append(QStringLiteral("X-WR-CALNAME:") + name);
    lines.append(body);
    lines.append(QStringLiteral("END:VCALENDAR"));
    return lines;
}

inline QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// Follows the zone of the machine, so expectations for all-day and floating times hold wherever
// the tests run.
inline QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::systemTimeZone());
}

} // namespace calendartest
