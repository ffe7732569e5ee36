/*
 * Converts an entry's source to its stored "<type name>-<identifier>" text and back. One name
 * table serves both directions, so a name written by one is understood by the other.
 */
#include "QMCore/EntryContext/QMEntrySource.h"

#include <array>

namespace {

// Indexed by the numeric value of Type, so the order must follow the enum. No name may contain
// "-", because fromString cuts at the first one.
const std::array<const char*, 8> typeNames{ "none", "visit", "calendar", "twitter",
                                            "facebook", "photomoment", "checkin", "instagram" };

} // namespace

QString QMEntrySource::nameOfType(Type type)
{
    return QString::fromLatin1(typeNames.at(size_t(type)));
}

QString QMEntrySource::stringValue() const
{
    return nameOfType(m_type) + QLatin1Char('-') + m_identifier;
}

std::optional<QMEntrySource> QMEntrySource::fromString(const QString& string)
{
    // Only the first dash separates: "visit-A-B" gives type Visit and identifier "A-B".
    const qsizetype dash = string.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return std::nullopt;
    const QString name = string.left(dash);
    for (size_t i = 0; i < typeNames.size(); ++i) {
        if (name == QLatin1String(typeNames.at(i)))
            return QMEntrySource(Type(i), string.mid(dash + 1));
    }
    return std::nullopt;
}
