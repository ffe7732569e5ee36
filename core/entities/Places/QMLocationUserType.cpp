// The kinds of saved places with the raw values and strings they are stored and synced as.
#include "core/entities/Places/QMLocationUserType.h"

namespace {

// Converts kinds of saved places between enum, raw integer and text. One function per word serves
// both text directions, so reading and writing cannot drift apart.
const QString& homeUserTypeString()
{
    static const QString value = QStringLiteral("home");
    return value;
}

const QString& workUserTypeString()
{
    static const QString value = QStringLiteral("work");
    return value;
}

const QString& schoolUserTypeString()
{
    static const QString value = QStringLiteral("school");
    return value;
}

} // namespace

std::optional<QMLocationUserType> QMLocationUserTypeFromRawValue(int rawValue)
{
    // Relies on none being the lowest value, other the highest, and no gaps between: -1 and 5 give
    // nothing, 4 gives other. A kind added after other would be rejected until this bound moves.
    if (rawValue < int(QMLocationUserType::none) || rawValue > int(QMLocationUserType::other))
        return std::nullopt;
    return QMLocationUserType(rawValue);
}

QMLocationUserType QMLocationUserTypeFromString(const std::optional<QString>& string)
{
    if (!string)
        return QMLocationUserType::other;
    if (*string == homeUserTypeString())
        return QMLocationUserType::home;
    if (*string == workUserTypeString())
        return QMLocationUserType::work;
    if (*string == schoolUserTypeString())
        return QMLocationUserType::school;
    return QMLocationUserType::other;
}

std::optional<QString> QMLocationUserTypeStringValue(QMLocationUserType type)
{
    switch (type) {
    case QMLocationUserType::home:
        return homeUserTypeString();
    case QMLocationUserType::work:
        return workUserTypeString();
    case QMLocationUserType::school:
        return schoolUserTypeString();
    // Both kinds lose their identity as text: none is written as no string, which reads back as
    // other.
    case QMLocationUserType::none:
    case QMLocationUserType::other:
        break;
    }
    return std::nullopt;
}
