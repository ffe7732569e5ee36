#pragma once
// The entry operations of the model-extensions layer that the entity's own
// save rules consult: the effective journal, Trash and draft states, the
// ownership tests of shared entries, the last-editing device and the weather
// request. Stand-in with the least behaviour those rules need until the
// model-extensions layer brings the full versions.
//
// Every call runs on the queue of the entry's context.

#include <functional>

class QMEntry;
class QMJournal;

class QMEntryModelExtensions {
public:
    QMEntryModelExtensions() = delete;

    // restorationJournal when set, else journal.
    static QMJournal* effectiveJournal(QMEntry& entry);
    // The entry's journal exists and is the Trash journal.
    static bool inTrashJournal(QMEntry& entry);
    // Just created by the user (newEntry), a draft, no text, no attachments.
    static bool isNewEmptyDraft(QMEntry& entry);
    // False without a context or without a current user; true without a
    // remote entry; else the remote entry's creator is the current user
    // (both missing counts as equal).
    static bool creatorIsCurrentUser(QMEntry& entry);
    // False when the effective journal exists and is not shared; otherwise
    // !creatorIsCurrentUser.
    static bool isSharedUnOwnedEntry(QMEntry& entry);
    // The effective journal exists and belongs to the current user (a
    // journal without an owner is the user's own).
    static bool isInJournalOwnedByCurrentUser(QMEntry& entry);

    // False in a context that makes automated changes or when the entry
    // already names this device; else whether some key outside
    // QMEntry::updatedPropertiesToIgnore() changed since the last save.
    static bool shouldUpdateLastModifiedDeviceDetails(QMEntry& entry);
    // lastEditingDeviceName <- this device's name, lastEditingDeviceID <- its
    // identifier.
    static void updateLastModifiedDeviceDetails(QMEntry& entry);

    // Asks the registered weather requester (the weather service installs
    // one) to look up the weather of the entry's place and date; nothing
    // happens while none is registered. Returns at once.
    static void fetchWeatherIfPossible(QMEntry& entry);
    using WeatherRequester = std::function<void(QMEntry&)>;
    // Replaces the requester (an empty function removes it). Call on the
    // thread that uses the entries (start-up or test set-up).
    static void setWeatherRequester(WeatherRequester requester);
};
