#pragma once
// Options for when an entry was written: a free-form date, an ISO 8601 date
// in UTC, and the time zone of the entry.

#include "shellwork_export.h"
#include "Shellwork/Options/Option.h"

#include <QDateTime>
#include <QTimeZone>

namespace shellwork {

// A name of the system's time-zone database ("America/Anchorage", also a
// link such as "Australia/Victoria") or a GMT offset ("GMT-0700"); none for
// any other word, a POSIX rule or a path included.
SHELLWORK_TESTING_EXPORT std::optional<QTimeZone> timeZoneWithIdentifier(const QString& identifier);
// "yyyy-MM-ddTHH:mm:ssZ" exactly, read as UTC in the Gregorian calendar.
SHELLWORK_TESTING_EXPORT std::optional<QDateTime> parseISODate(const QString& text);

class SHELLWORK_TESTING_EXPORT OptionTimeZone : public OptionSingular<QTimeZone> {
public:
    using OptionSingular::OptionSingular;
    bool acceptValues(const QStringList& words) override;
};

// Reads the first word with the process's shared date detector (system time
// zone, relative to now). When the detector cannot be made the tool cannot
// go on: it says so on standard output and exits with status 70.
class SHELLWORK_TESTING_EXPORT OptionDateDetector : public OptionSingular<QDateTime> {
public:
    using OptionSingular::OptionSingular;
    bool acceptValues(const QStringList& words) override;
    // A date refused for a time the clocks skip says so.
    std::optional<QString> refusal() const override { return m_refusal; }

private:
    std::optional<QString> m_refusal;
};

class SHELLWORK_TESTING_EXPORT OptionDateISO : public OptionSingular<QDateTime> {
public:
    using OptionSingular::OptionSingular;
    bool acceptValues(const QStringList& words) override;
};

// Latitude then longitude, read as command-line numbers; claims two words.
class SHELLWORK_TESTING_EXPORT OptionCoordinate : public Option {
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
