#pragma once
// The actions the user interface offers on an entry; QMEntry::
// isActionAllowed tells which apply. Raw values 0 to 8 are fixed.

#include "qmcoreentities_export.h"
#include <optional>

enum class QMEntryAction : int {
    moveToJournal = 0, // move or trash: allowed to the journal's owner too
    edit = 1,
    changeDate = 2,
    changeLocation = 3,
    editTags = 4,
    share = 5,
    copyLink = 6,
    export_ = 7,
    react = 8, // only in shared journals
};

// The action with that raw value; none outside 0 to 8.
QMCOREENTITIES_EXPORT std::optional<QMEntryAction> QMEntryActionFromRawValue(int rawValue);
