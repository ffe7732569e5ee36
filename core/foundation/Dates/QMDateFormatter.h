#pragma once
// Fixed-pattern date formatting and parsing in the Gregorian calendar.

#include "qmcorefoundation_export.h"
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

class QMCOREFOUNDATION_EXPORT QMDateFormatter {
public:
    // `pattern` uses the Unicode date-field symbols ("yyyy-MM-dd"). Without a
    // time zone the system's current zone at the time of use applies.
    QMDateFormatter(QString pattern, QString localeIdentifier, std::optional<QTimeZone> timeZone = std::nullopt);

    const QString& dateFormat() const { return m_pattern; }
    void setDateFormat(const QString& pattern) { m_pattern = pattern; }
    const QString& localeIdentifier() const { return m_locale; }
    void setLocaleIdentifier(const QString& identifier) { m_locale = identifier; }
    const std::optional<QTimeZone>& timeZone() const { return m_timeZone; }
    void setTimeZone(std::optional<QTimeZone> zone) { m_timeZone = std::move(zone); }

    // Empty for an invalid date.
    QString stringFromDate(const QDateTime& date) const;
    // The instant the whole of `text` names; nothing when it does not match
    // the pattern exactly.
    std::optional<QDateTime> dateFromString(const QString& text) const;

private:
    QString m_pattern;
    QString m_locale;
    std::optional<QTimeZone> m_timeZone;
};

// "yyyy:MM:dd HH:mm:ss", en_US_POSIX, the system's current zone: photo
// capture dates. A new formatter on every call.
QMCOREFOUNDATION_EXPORT QMDateFormatter EXIFDateFormatter();
// "yyyy-MM-dd'T'HH:mm:ss'Z'", en_US_POSIX, GMT: UTC timestamps without
// fractional seconds. A new formatter on every call.
QMCOREFOUNDATION_EXPORT QMDateFormatter JSONDateFormatter();

// The short time style of `locale` as a pattern for QMDateFormatter: hours
// and minutes (with the day period where the locale uses one), no seconds.
// "HH:mm" when the locale has no such style.
QMCOREFOUNDATION_EXPORT QString shortTimePattern(const QLocale& locale);
