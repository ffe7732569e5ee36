#pragma once
// What a screen reader is told of an entry's row besides its title and
// date: the star, the tags and the journal, in the order a row shows them
// ("Starred, Tags: beach, family, Journal: Travel"). Empty for an entry with
// none of them. Tags are left out while the entry's journal is concealed, as
// its row hides them.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QString>

class QMEntry;

QMXKIT_EXPORT QString QMXEntryAccessibleDetails(QMEntry& entry);
