// The journal kinds stored as a 16-bit integer in the journal's "type".
#include "core/entities/Journals/QMJournalType.h"

std::optional<QMJournalType> QMJournalTypeFromRawValue(int rawValue)
{
    switch (rawValue) {
    case 0:
        return QMJournalType::personal;
    case 1:
        return QMJournalType::shared;
    default:
        return std::nullopt;
    }
}

std::optional<QMJournalType> QMJournalTypeAt(int position)
{
    if (position < 0 || position >= QMJournalTypeNumberOfTypes)
        return std::nullopt;
    return QMJournalTypeAllCases[size_t(position)];
}
