// Reading a recording's ISO 6709 location text at its fixed latitude and longitude positions into a
// location fix.
#include "core/entities/Attachments/Video/QMMediaMetadataLocation.h"

namespace {

constexpr qsizetype kLatitudeLength = 8;
constexpr qsizetype kLongitudeLength = 9;

// A span read as one number: a sign belongs to it, blanks do not.
std::optional<double> isoSpanNumber(const QString& span)
{
    for (QChar c : span) {
        if (c.isSpace())
            return std::nullopt;
    }
    bool ok = false;
    const double value = span.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

std::optional<QMLocationFix> QMLocationFixFromISO6709(const QString& text)
{
    const qsizetype end = kLatitudeLength + kLongitudeLength;
    if (text.size() < end)
        return std::nullopt;
    // A span may not end between the two halves of a surrogate pair.
    if (text.at(kLatitudeLength).isLowSurrogate() || (text.size() > end && text.at(end).isLowSurrogate()))
        return std::nullopt;
    const std::optional<double> latitude = isoSpanNumber(text.mid(0, kLatitudeLength));
    const std::optional<double> longitude = isoSpanNumber(text.mid(kLatitudeLength, kLongitudeLength));
    if (!latitude || !longitude)
        return std::nullopt;
    return QMLocationFix::withCoordinate(*latitude, *longitude);
}
