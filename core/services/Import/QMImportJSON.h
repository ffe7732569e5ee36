#pragma once
// The importer of the JSON export: a ZIP archive of one JSON document per
// journal beside the media folders, or one bare document whose extension
// is "json". Every document becomes a new journal named after its file
// ("Name 2", "Name 3", … when the name is taken); every entry object a new
// entry with a new identifier. Nothing is matched against what the store
// holds: importing an archive twice gives two journals.
//
// Entry objects are read through the entities' JSON property tables. Links
// between imported entries follow them to their new identifiers. An entry
// whose date is missing or cannot be read is dated at its import and listed
// in redatedEntryTitles(). Texts are kept whole however long (an export
// holds what the command line stored); one longer than a document may hold
// (QMImportJSONReader::maximumStringUnits) is cut and its entry listed in
// cutEntryTitles(). A
// document is saved every entriesPerSave() entries (1,000 unless set, and
// sooner once their texts hold unitsPerSave() units),
// before an entry once 0.75 s have passed since the last timed save, and at
// its end; a document that fails leaves no journal. Each save is one
// transaction, synced to disk as it commits: batches of this size keep the
// syncs to a few a second, and a crash loses at most the batch in hand
// (the journal stays marked as importing until its last save, and the next
// start removes what such a journal left).
//
// Memory stays within a batch, however long the document: it is read as it
// streams in (QMImportJSONReader), and the entries between two saves go
// into a context of their own, which goes once they are saved (the first
// batch goes into the journal's context). What is kept for the whole
// document is the identifiers: each entry's old and new one, and those of
// the saved entries whose links are re-pointed at the end.

#include "qmcoreservices_export.h"
#include "core/services/Import/QMImportTagCache.h"
#include "core/services/Import/QMImporter.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QIODevice>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

namespace platform {
class ManagedObjectContext;
}
class QMEntry;
class QMJournal;

class QMCORESERVICES_EXPORT QMImportJSON : public QMImporter {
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

    // The interval of the timed saves.
    static constexpr std::chrono::milliseconds saveInterval { 750 };
    // The entry count of the batch saves; at least 1.
    static constexpr int defaultEntriesPerSave = 1000;
    int entriesPerSave() const { return m_entriesPerSave; }
    void setEntriesPerSave(int entries) { m_entriesPerSave = std::max(entries, 1); }
    // A batch is saved early once its entries' texts and rich texts hold
    // this many UTF-16 units (64 Mi unless set), so that long entries keep
    // memory in bounds.
    static constexpr qint64 defaultUnitsPerSave = qint64(64) * 1024 * 1024;
    qint64 unitsPerSave() const { return m_unitsPerSave; }
    void setUnitsPerSave(qint64 units) { m_unitsPerSave = std::max<qint64>(units, 1); }

protected:
    // The document's context: private queue, no undo, author "JSON import",
    // name "JSON Import".
    virtual std::unique_ptr<QMManagedObjectContext> makeImportContext();
    // Every save of a document goes through here.
    virtual QMStatus saveImportContext(platform::ManagedObjectContext& context);

private:
    // Makes one entry of `object` in the current batch.
    QMStatus importEntry(QVariantMap object, QMJournal& journal);
    // Keeps an entry object's text and rich text whole, as long as they
    // are; the longest string a document may hold is kept of a text the
    // reader had to cut, and a cut rich text is dropped. False when either
    // was cut.
    static bool keepWhatTheReaderKept(QVariantMap& object);
    // The UTF-16 units of an entry object's text and rich text.
    static qint64 textUnits(const QVariantMap& object);
    // Which identifiers of the document stored entries hold, and which
    // stored links name; one fetch each.
    void findStoredIdentifiers(platform::ManagedObjectContext& context, const QStringList& identifiers);
    void giveNewIdentifier(QMEntry& entry);
    void takeMediaFiles(QMEntry& entry);
    // The links of the document's entries to each other, to the entries'
    // new identifiers.
    QMStatus repointLinks();
    void repointLinksOf(QMEntry& entry);

    // On the batch context's queue: saves it and notes what the next batch
    // finds again by ID.
    QMStatus saveBatch();
    // Off it, after saveBatch: the next batch gets a context of its own.
    QMStatus turnOverBatch();
    void endBatches();

    Clock m_clock;
    int m_entriesPerSave = defaultEntriesPerSave;
    qint64 m_unitsPerSave = defaultUnitsPerSave;
    // Old identifier -> new one, for every entry this importer made.
    QHash<QString, QString> m_newEntryIDs;
    QSet<QString> m_storedEntryIDs;
    QSet<QString> m_referencedEntryIDs;
    // Entries of the current batch whose text links to entries, and the
    // saved ones of earlier batches.
    QList<QMEntry*> m_entriesWithLinks;
    QList<platform::ManagedObjectID> m_savedEntriesWithLinks;
    // The current document's tags by name.
    QMImportTagCache m_tags;

    // Where the current batch's entries go: the journal's context, or
    // m_ownBatchContext once the journal was saved.
    platform::ManagedObjectContext* m_batchContext = nullptr;
    QMJournal* m_batchJournal = nullptr;
    std::unique_ptr<QMManagedObjectContext> m_ownBatchContext;
    platform::ManagedObjectID m_journalID;
    // The batch was saved: the next entry goes into a new one.
    bool m_batchSaved = false;
};
