#pragma once
// The built editor text of entries, kept for lists that show many entries
// and need their text again while the user scrolls. Keyed by the entry's
// object ID, so any object of the same entry in the same store finds it. An
// entry's text is dropped when its "richTextJSON" or "markdownText" changes,
// when it is deleted and when it is refreshed; other changes (starred, date,
// tags, journal) keep it.
//
// The text says nothing about whether the entry may be edited: that can
// change while its text stays (an entry moved to the Trash, a revision, a
// shared entry of another user). load() therefore answers the entry's
// editability of this moment beside the cached text; whoever shows the text
// applies it on every load, hit or miss.
//
// Main thread (the queue of the context's list views); no lock of its own.

#include "qmcoreentities_export.h"
#include "core/model/Store/QMEntryChangeHandler.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/text/AttributedString.h"

#include <QHash>

#include <memory>

class QMEntry;
class QMEntryObserver;

class QMCOREENTITIES_EXPORT QMEditorTextCache {
public:
    // Watches every entry of the context.
    explicit QMEditorTextCache(platform::ManagedObjectContext* context);
    ~QMEditorTextCache();
    QMEditorTextCache(const QMEditorTextCache&) = delete;
    QMEditorTextCache& operator=(const QMEditorTextCache&) = delete;

    void clearCache();
    // The cached text of the entry; null on a miss.
    std::shared_ptr<const platform::AttributedString> attributedStringForEntry(QMEntry* entry) const;
    // Stores the text, replacing any earlier one.
    void setAttributedStringForEntry(std::shared_ptr<const platform::AttributedString> text, QMEntry* entry);

    struct Load {
        // The cached text; null on a miss (the caller builds and stores it).
        std::shared_ptr<const platform::AttributedString> text;
        // Whether the user may edit the entry now: not read-only, or its
        // read-only state overridden by the user.
        bool userEditable = false;
    };
    // What an editor needs to show the entry: its cached text and its
    // editability now, read from the entry on every call.
    Load load(QMEntry* entry) const;
    static bool isUserEditable(QMEntry* entry);

    // The entry observer's calls.
    void entryWasChanged(platform::ManagedObject* entry, const QStringList& changedFields);
    void entryWasDeleted(platform::ManagedObject* entry);
    void entryWasRefreshed(platform::ManagedObject* entry);

private:
    void forget(platform::ManagedObject* entry);

    QHash<platform::ManagedObjectID, std::shared_ptr<const platform::AttributedString>> m_cache;
    std::shared_ptr<QMEntryChangeHandler> m_handler;
    std::unique_ptr<QMEntryObserver> m_entryObserver;
};
