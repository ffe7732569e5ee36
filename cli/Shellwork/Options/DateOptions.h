#pragma once
// Options for when an entry was written: a free-form date, an ISO 8601 date
// in UTC, and the time zone of the entry.

#include "Shellwork/Options/Option.h"

#include <QDateTime>
#include <QTimeZone>

namespace shellwork {

// A name of the system's time-zone database ("America/Anchorage", also a
// link such as "Australia/Victoria") or a GMT offset ("GMT-0700"); none for
// any other word, a POSIX rule or a path included.
std::optional<QTimeZone> timeZoneWithIdentifier(const QString& identifier);
// "yyyy-MM-ddTHH:mm:ssZ" exactly, read as UTC in the Gregorian calendar.
std::optional<QDateTime> parseISODate(const QString& text);

class OptionTimeZone : public OptionSingular<QTimeZone> {
public:
    using OptionSingular::OptionSingular;
    bool acceptValues(const QStringList& words) override;
};

// Reads the first word with the process's shared date detector (system time
// zone, relative to now). When the detector cannot be made the tool cannot
// go on: it says so on standard output and exits with status 70.
class OptionDateDetector : public OptionSingular<QDateTime> {
public:
    using OptionSingular::OptionSingular;
    bool acceptValues(const QStringList& words) override;
};

class OptionDateISO : public OptionSingular<QDateTime> {
public:
    using OptionSingular::OptionSingular;
    bool acceptValues(const QStringList& words) override;
};

// Latitude then longitude, read as command-line numbers; claims two words.
class OptionCoordinate : public Option {
public:
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
    };
    using Option::Option;
    const std::optional<Coordinate>& value() const { return m_value; }
    bool acceptValues(const QStringList& words) override;
    int claimedValuesCount() const override { return m_value ? 2 : 0; }
    bool wasSet() const override { return m_value.has_value(); }

private:
    std::optional<Coordinate> m_value;
};

} // namespace shellwork
