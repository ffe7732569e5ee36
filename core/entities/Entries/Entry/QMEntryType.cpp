// Marking particular entries through their entryType attribute; ordinary entries carry none.
#include "core/entities/Entries/Entry/QMEntryType.h"

QString rawValue(QMEntryType type)
{
    switch (type) {
    case QMEntryType::welcomeEntry:
        break;
    }
    return QStringLiteral("welcome-entry");
}

std::optional<QMEntryType> QMEntryTypeFromRawValue(const QString& rawValue)
{
    if (rawValue == QLatin1String("welcome-entry"))
        return QMEntryType::welcomeEntry;
    return std::nullopt;
}
