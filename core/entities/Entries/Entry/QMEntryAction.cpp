// The user-interface actions on an entry, with their fixed raw values.
#include "core/entities/Entries/Entry/QMEntryAction.h"

std::optional<QMEntryAction> QMEntryActionFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > 8)
        return std::nullopt;
    return static_cast<QMEntryAction>(rawValue);
}
