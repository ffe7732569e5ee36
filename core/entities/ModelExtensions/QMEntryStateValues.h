#pragma once
// What one entry's ownership, permissions and content make of it: computed
// from the entry, its journal and the context's signed-in user. Call on the
// queue of the entry's context (hasNecessaryInformationForWeatherUpdate
// enters it itself). QMEntry's members of the same names forward here.

#include "qmcoreentities_export.h"

#include "core/entities/Entries/Entry/QMEntryAction.h"
#include "core/entities/Entries/Entry/QMEntryType.h"
#include "core/entities/Journals/QMJournalType.h"

#include <QList>
#include <QtGlobal>

#include <optional>

class QMEntry;
class QMEntryComment;
class QMEntryReaction;
class QMParticipant;
class QMVisit;

class QMCOREENTITIES_EXPORT QMEntryStateValues {
public:
    QMEntryStateValues() = delete;

    // The type of effectiveJournal; none without one.
    static std::optional<QMJournalType> journalType(QMEntry& entry);

    // False without a context or signed-in user; true for a never-synced
    // entry; else the recorded writer is the user (both absent counts).
    static bool creatorIsCurrentUser(QMEntry& entry);

    // The participant who wrote the entry of a shared journal, or null.
    static QMParticipant* creatorParticipant(QMEntry& entry);

    // False when the effective journal exists and is not shared; otherwise
    // !creatorIsCurrentUser().
    static bool isSharedUnOwnedEntry(QMEntry& entry);
    // How many times isSharedUnOwnedEntry has looked at an entry's journal
    // in this process: a save's tests count which entries it asks about.
    static quint64 sharedUnOwnedChecks();
    static QMEntryReaction* reactionByCurrentUser(QMEntry& entry);

    // Oldest first; none when the entry has no comments.
    static std::optional<QList<QMEntryComment*>> commentsByCreationDate(QMEntry& entry);

    // In the Trash, a revision copy, another user's shared entry, or made
    // by a newer version (unknown feature flags).
    static bool isReadOnly(QMEntry& entry);

    // A flags text with a bit this build does not know, or one that does
    // not parse.
    static bool hasUnknownFeatureFlags(QMEntry& entry);
    static bool isActionAllowed(QMEntry& entry, QMEntryAction action);

    // No markdown text (the rich-text JSON is not consulted).
    static bool isEmpty(QMEntry& entry);

    // Just created by the user, a draft, no markdown, no attachments.
    static bool isNewEmptyDraft(QMEntry& entry);
    static std::optional<QMEntryType> type(QMEntry& entry);
    static void setType(QMEntry& entry, const std::optional<QMEntryType>& type);

    // The stored welcome type, or the tag "Welcome-Entry" (exact spelling).
    static bool isWelcomeEntry(QMEntry& entry);
    static bool isUnread(QMEntry& entry);

    // A place with latitude and longitude and a creation date (now when
    // none) not in the future. Any thread.
    static bool hasNecessaryInformationForWeatherUpdate(QMEntry& entry);

    // Whether `entry`'s last saved template relationship names a template.
    static bool checkIfEntryHasSavedTemplate(QMEntry* entry);

    // The visits whose stay holds the creation date, then the open visit
    // that began before it, kept to those the activity feed shows; empty
    // without a context or creation date.
    static QList<QMVisit*> overlappingVisits(QMEntry& entry);

    // Not in contexts making automated changes; not when the entry already
    // names this device; else whether a key outside
    // updatedPropertiesToIgnore() has unsaved changes.
    static bool shouldUpdateLastModifiedDeviceDetails(QMEntry& entry);

    // lastEditingDeviceName <- QMDeviceName::current(), lastEditingDeviceID
    // <- this device's identifier (empty text when unknown).
    static void updateLastModifiedDeviceDetails(QMEntry& entry);
    // The same through the primitive setters, for an entry being inserted.
    static void setLastModifiedDeviceDetailsOfNewEntry(QMEntry& entry);
};
