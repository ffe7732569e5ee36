#pragma once
// The importer of the JSON export: a ZIP archive of one JSON document per
// journal beside the media folders, or one bare document whose extension
// is "json". Every document becomes a new journal named after its file
// ("Name 2", "Name 3", … when the name is taken); every entry object a new
// entry with a new identifier. Nothing is matched against what the store
// holds: importing an archive twice gives two journals.
//
// Entry objects are read through the entities' JSON property tables. Links
// between imported entries follow them to their new identifiers. A
// document is saved every 100 entries, before an entry once 0.75 s have
// passed since the last timed save, and at its end; a document that fails
// leaves no journal.

#include "QMCore/Import/QMImportTagCache.h"
#include "QMCore/Import/QMImporter.h"

#include <QIODevice>
#include <QHash>
#include <QSet>

#include <chrono>
#include <functional>

namespace platform {
class ManagedObjectContext;
}
class QJsonArray;
class QMEntry;
class QMJournal;
class QMManagedObjectContext;

class QMImportJSON : public QMImporter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit QMImportJSON(const QUrl& importURL);

    // A bare ".json" file is copied into the working folder (a failure ends
    // the run); anything else is unpacked as an archive.
    QMStatus prepareImportFiles() override;
    // The items directly in the working folder whose names end in "json";
    // none fails with noJSONFilesFound.
    QMResult<QList<QUrl>> importFileURLs() override;
    // One document into a new journal; its name.
    QMResult<std::optional<QString>> importFile(const QUrl& url) override;
    bool shouldMoveMedia() override { return true; }

    // Parses one document from `input` and makes its entries in `journal`,
    // on the queue of the journal's context.
    virtual QMStatus importEntries(QIODevice& input, QMJournal& journal);

    // The clock of the timed saves; steady_clock::now until set.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // The interval of the timed saves and the entry count of the batch saves.
    static constexpr std::chrono::milliseconds saveInterval { 750 };
    static constexpr int entriesPerSave = 100;

protected:
    // The document's context: private queue, no undo, author "JSON import",
    // name "JSON Import".
    virtual std::unique_ptr<QMManagedObjectContext> makeImportContext();
    // Every save of a document goes through here.
    virtual QMStatus saveImportContext(platform::ManagedObjectContext& context);

private:
    QMStatus importEntry(QVariantMap object, QMJournal& journal,
                         std::chrono::steady_clock::time_point& lastSave);
    // Which identifiers of the document stored entries hold, and which
    // stored links name; one fetch each.
    void findStoredIdentifiers(platform::ManagedObjectContext& context, const QJsonArray& entries);
    void giveNewIdentifier(QMEntry& entry);
    void takeMediaFiles(QMEntry& entry);
    void repointLinks(platform::ManagedObjectContext& context);

    Clock m_clock;
    // Old identifier -> new one, for every entry this importer made.
    QHash<QString, QString> m_newEntryIDs;
    QSet<QString> m_storedEntryIDs;
    QSet<QString> m_referencedEntryIDs;
    // Entries of the current document whose text links to entries.
    QList<QMEntry*> m_entriesWithLinks;
    // The current document's tags by name.
    QMImportTagCache m_tags;
};
