#pragma once
// The user activities for viewing entries and editing an entry, and the
// reverse step from such an activity to the entries it asks for. The types
// and user-info keys are shared with the entry entity's own activity code,
// so activities made in either place are interchangeable.

#include "qmcoreentities_export.h"
#include "core/entities/Entries/Activities/QMEntryActivityAction.h"
#include "core/entities/Entries/Activities/UserActivity.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {
class ManagedObjectContext;
}

inline const QString QMViewingEntryActivityType = QStringLiteral("com.fernwright.quillmark.viewingentry");
inline const QString QMEditingEntryActivityType = QStringLiteral("com.fernwright.quillmark.editingentry");
// The information panel of one entry; its user info is that of editing.
inline const QString QMViewingEntryInfoActivityType = QStringLiteral("com.fernwright.quillmark.viewingentryinfo");
// User-info keys: a list of entry identifier strings / one identifier string.
inline const QString QMViewingEntryActivityEntryIDsKey = QStringLiteral("entryIDs");
inline const QString QMEditingEntryActivityEntryIDKey = QStringLiteral("entryID");

// A new activity for viewing `entryUUIDs` (kept in the given order, an empty
// list included), titled with the localised "View Entry", eligible for
// handoff.
QMCOREENTITIES_EXPORT platform::UserActivity viewEntries(const QStringList& entryUUIDs);

// A new activity for editing `entryUUID`, titled with the localised "Edit
// Entry", eligible for handoff; without an identifier it has no user info.
QMCOREENTITIES_EXPORT platform::UserActivity editEntry(const std::optional<QString>& entryUUID);

// What an activity asks for, before its identifiers are looked up in a
// store: `type` 1 views `entryUUIDs`, 2 edits the one entry in `entryUUIDs`
// (the numbering of the entry activity action).
struct QMEntryActivityRequest {
    int type = 0;
    QStringList entryUUIDs;

    bool operator==(const QMEntryActivityRequest& other) const = default;
};

// The request of a viewing or editing activity; nothing for any other type,
// for a missing user info, or for a user info whose value under the type's
// key is not a list of strings (viewing) or a string (editing).
QMCOREENTITIES_EXPORT std::optional<QMEntryActivityRequest> entryActivityRequest(
    const platform::UserActivity& activity);

// What a viewing (type 1) or editing (type 2) activity asks for, with the
// entries its identifiers name in `context` (newest first). An action comes
// back even when no identifier names an existing entry; its list is then
// empty. Null for the cases entryActivityRequest rejects. Call on the
// context's queue.
QMCOREENTITIES_EXPORT std::shared_ptr<QMEntryActivityAction> entryActivityAction(
    const platform::UserActivity& activity, platform::ManagedObjectContext& context);
