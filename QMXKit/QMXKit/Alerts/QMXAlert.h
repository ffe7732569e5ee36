#pragma once
// The kit's ready-made alerts and the guard before editing an entry the
// store marks read-only. Every text is the kit's (QMXKitLocalizedString).
// Each builder answers a new alert, not yet shown (the caller owns it; it
// deletes itself once dismissed when shown with displayForWindow).
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/Alert.h"

class QMEntry;
class QWidget;

class QMXKIT_EXPORT QMXAlert {
public:
    static platform::Alert* alertForInvalidPhotoFile();
    static platform::Alert* alertForExportError();
    static platform::Alert* alertForTrashedEntryWhileRecordingVideo();
    // "Edit Anyway" (1000) and "Cancel" (1001) under the given explanation.
    static platform::Alert* alertForUneditableEntryWithMessage(const QString& message);

    // True when the caller must not edit the entry now: it is read-only and
    // either allows no override (the Trash, a revision, another user's
    // shared entry; no alert) or the user is asked for one (the
    // confirmation, as a sheet on a visible window, else modal; "Edit
    // Anyway" turns the entry's override on for later attempts).
    static bool displayAlertForUneditableEntryIfNeeded(QMEntry* entry, QWidget* window);
};
