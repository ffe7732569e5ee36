// The cover vocabularies from raw values by exact match: text fields, ribbon offsets and the two
// designs.
#include "core/services/Books/QMPDFCoverTypes.h"

#include <array>
#include <utility>

namespace {

// Both directions of the field conversion read this table, so a new field needs one row here.
// Without it the field would give an empty raw value and could not be read back.
constexpr std::array<std::pair<QMPDFCoverField, const char*>, 5> kFieldNames { {
    { QMPDFCoverField::Title, "Title" },
    { QMPDFCoverField::Subtitle, "Subtitle" },
    { QMPDFCoverField::Author, "Author" },
    { QMPDFCoverField::Blurb, "Blurb" },
    { QMPDFCoverField::SpineAll, "SpineAll" },
} };

} // namespace

QString rawValue(QMPDFCoverField field)
{
    for (const auto& [value, name] : kFieldNames)
        if (value == field)
            return QString::fromLatin1(name);
    // Reached only by a value with no row, such as one cast from an integer.
    return {};
}

std::optional<QMPDFCoverField> coverFieldFromRawValue(const QString& raw)
{
    for (const auto& [value, name] : kFieldNames)
        if (raw == QLatin1String(name))
            return value;
    return std::nullopt;
}

size_t qHash(QMPDFCoverField field, size_t seed)
{
    // Hashes the name, so reordering the enumerators leaves the hash as it is.
    return ::qHash(rawValue(field), seed);
}

int rawValue(QMPDFSpineImagePosition position)
{
    return int(position);
}

std::optional<QMPDFSpineImagePosition> spineImagePositionFromRawValue(int raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    // The cast alone would accept any integer, so the range check has to come first; its upper
    // bound must move when a position is added.
    return QMPDFSpineImagePosition(raw);
}

size_t qHash(QMPDFSpineImagePosition position, size_t seed)
{
    return ::qHash(rawValue(position), seed);
}

int rawValue(QMPDFCoverStyle style)
{
    return int(style);
}

std::optional<QMPDFCoverStyle> coverStyleFromRawValue(int raw)
{
    if (raw < 0 || raw > 1)
        return std::nullopt;
    return QMPDFCoverStyle(raw);
}

size_t qHash(QMPDFCoverStyle style, size_t seed)
{
    return ::qHash(rawValue(style), seed);
}
