// Location members that read the location's entries.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"

// Walks the location's entries once for the latest modified date; ties keep the earlier one, no
// entries give null.
QMEntry* QMLocation::mostRecentlyModifiedEntry()
{
    QMEntry* latest = nullptr;
    for (QMEntry* entry : entries()) {
        if (!latest || entry->modifiedDate() > latest->modifiedDate())
            latest = entry;
    }
    return latest;
}
