// The option base: names, the flag description, name matching, and the boolean option's value
// reading.
#include "Shellwork/Options/Option.h"

namespace shellwork {

// Holds an option's names and builds its help label from them, one flag pair at a time; subclasses
// supply the value reading. Names an option lacks are empty strings, and both the label and the
// name matching skip them.
Option::Option(OptionNames names, bool required, QString helpMessage)
    : m_names(std::move(names))
    , m_required(required)
    , m_helpMessage(std::move(helpMessage))
{
}

Option::~Option() = default;

static QString describeFlagPair(const QString& shortName, const QString& longName)
{
    if (!shortName.isEmpty() && !longName.isEmpty())
        return QStringLiteral("-") + shortName + QStringLiteral(", --") + longName;
    if (!shortName.isEmpty())
        return QStringLiteral("-") + shortName;
    if (!longName.isEmpty())
        return QStringLiteral("--") + longName;
    return {};
}

QString Option::flagDescription() const
{
    QStringList parts;
    for (const QString& part : { describeFlagPair(m_names.shortFlag, m_names.longFlag),
             describeFlagPair(m_names.shortAlias, m_names.longAlias) }) {
        // Without this test, an option with no aliases would end in a dangling "; ".
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral("; "));
}

bool Option::matchesName(const QString& name) const
{
    // An unset alias is also empty, so an empty name would otherwise match an option that lacks
    // one.
    if (name.isEmpty())
        return false;
    return name == m_names.shortFlag || name == m_names.longFlag || name == m_names.shortAlias
        || name == m_names.longAlias;
}

bool BoolOption::acceptValues(const QStringList&)
{
    m_value = true;
    return true;
}

} // namespace shellwork
