// Entry sources as "<type name>-<identifier>": type names and raw values, text form, hashing and
// parsing.
#include "core/entities/EntryContext/QMEntrySource.h"

#include "core/model/SyncRecords/QMSyncLog.h"

#include <QHash>

#include <array>

namespace {

// Converts entry sources to and from their stored text through one table of names. A type's raw
// value is its index here, so the order must match the enum. The null in slot 0 leaves type None
// without a name, and therefore without a text form in `stringValue`, which equality and `hash`
// build on.
const std::array<const char*, 8> typeNames { nullptr, "visit", "calendar", "twitter", "facebook", "photomoment",
    "checkin", "instagram" };

} // namespace

std::optional<QMEntrySource::Type> QMEntrySource::typeFromRawValue(int rawValue)
{
    // The table size sets the limit: 7 passes, 8 gives none.
    if (rawValue < 0 || rawValue >= int(typeNames.size()))
        return std::nullopt;
    return Type(rawValue);
}

std::optional<QString> QMEntrySource::nameOfType(Type type)
{
    const char* name = typeNames.at(size_t(type));
    if (!name)
        return std::nullopt;
    return QString::fromLatin1(name);
}

std::optional<QString> QMEntrySource::stringValue() const
{
    const std::optional<QString> name = nameOfType(m_type);
    if (!name)
        return std::nullopt;
    return *name + QLatin1Char('-') + m_identifier;
}

size_t QMEntrySource::hash() const
{
    const std::optional<QString> text = stringValue();
    // Sources without a text form compare equal, so they must share one hash.
    return text ? qHash(*text) : 0;
}

std::optional<QMEntrySource> QMEntrySource::fromString(const QString& string)
{
    // Only the first dash separates, so "visit-AB-12" gives the name "visit" and the identifier
    // "AB-12".
    const qsizetype dash = string.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return std::nullopt;
    const QString name = string.left(dash);
    const QString identifier = string.mid(dash + 1);
    // Slot 0 is null and cannot be compared, so the search begins at 1.
    for (size_t i = 1; i < typeNames.size(); ++i) {
        if (name == QLatin1String(typeNames.at(i)))
            return QMEntrySource(Type(i), identifier);
    }
    if (QMSyncLogShouldLog(QMLogFlagWarning))
        QMSyncLogWarnv({ name }, QStringLiteral("Found unexpected entry source type: %@"));
    return QMEntrySource(Type::None, identifier);
}
