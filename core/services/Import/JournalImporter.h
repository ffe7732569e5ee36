#pragma once
// The base of the file importers the import sheet drives. An import has two
// steps: parseFiles() reads the chosen file into new entries of a private,
// unsaved child context (the sheet previews them), and
// beginImportWithDelegate() saves the child into its parent and the parent
// into the store, then tells the delegate the outcome on the main queue.
//
// Every parse starts from fresh contexts, so the entries of an earlier
// parse (or of another format tried on the same file) never reach the
// store. A cancel request is honoured between the two saves only: once the
// store save has begun the import runs to its end.
//
// Both contexts are main-queue contexts: parse on the main thread. An
// importer must be owned by a std::shared_ptr; a running import keeps it
// alive until its outcome has been delivered.

#include "qmcoreservices_export.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <optional>

class JournalImporter;
class QMEntry;

class QMCORESERVICES_EXPORT JournalImporterDelegate {
public:
    virtual ~JournalImporterDelegate() = default;
    // Both saves succeeded.
    virtual void importerDidFinish(JournalImporter& importer) = 0;
    // A save failed; its error, unchanged.
    virtual void importerDidFailWithError(JournalImporter& importer, const QMError& error) = 0;
    // Stopped after a cancel request; nothing was written to the store.
    virtual void importWasCancelled(JournalImporter& importer) = 0;
};

class QMCORESERVICES_EXPORT JournalImporter : public std::enable_shared_from_this<JournalImporter> {
public:
    // The format's display name; "?" here, each subclass its own.
    static QString defaultTitle();

    // An empty title takes the class's default title (subclasses pass
    // theirs). The coordinator is the shared store stack's, taken now.
    JournalImporter(const QString& title, const QString& fileType);
    virtual ~JournalImporter();
    JournalImporter(const JournalImporter&) = delete;
    JournalImporter& operator=(const JournalImporter&) = delete;

    const QString& title() const { return m_title; }
    const QString& fileType() const { return m_fileType; }
    const QUrl& fileURL() const { return m_fileURL; }
    // A URL without a path extension (or with an empty one) gets fileType()
    // appended as its extension first: "notes" is read as "notes.txt".
    void setFileURL(const QUrl& url);

    // Drops the current contexts (the child first) with everything unsaved
    // in them, then makes a new saving context on the coordinator and a new
    // importing context that is its child.
    void prepareNewImportingContext();
    // Fresh contexts, an empty entry list, then the subclass's reader on
    // fileURL(). A failed parse keeps what the reader added before failing;
    // it is never imported by the sheet and is dropped with the contexts.
    QMStatus parseFiles();

    qsizetype numberOfEntries() const { return m_entries.size(); }
    QMEntry* entryAtIndex(qsizetype index) const { return m_entries.value(index); }

    // The same moment with its seconds (and milliseconds) dropped, in the
    // local calendar.
    static QDateTime dateWithoutSeconds(const QDateTime& date);
    // Whether the importing context holds an entry created in the same
    // minute as `entry` with the same text (`entry` itself counts when it
    // is there). Kept for importers that skip repeats; the text importer
    // imports every record.
    bool isDuplicateEntry(QMEntry* entry);

    // Sets isImportInProgress() and saves on the main queue, reached from
    // the global default queue. The delegate is not retained.
    void beginImportWithDelegate(std::weak_ptr<JournalImporterDelegate> delegate);
    // Asks a running import to stop before the store is written. Never
    // cleared: one importer serves one import.
    void cancelImport() { m_cancelImport = true; }

    bool isImportInProgress() const { return m_importing; }
    QMManagedObjectContext* importingContext() const { return m_importingContext.get(); }
    QMManagedObjectContext* savingContext() const { return m_savingContext.get(); }
    platform::PersistentStoreCoordinator* coordinator() const { return m_coordinator; }

protected:
    // The subclass's reader: creates the entries in importingContext() and
    // adds each with addEntry(). Here: fails without a reason.
    virtual QMStatus parseFilesAtURL(const QUrl& url);
    void addEntry(QMEntry* entry) { m_entries.append(entry); }

private:
    void saveEntriesAndReport();
    void reportImportFinishedWithError(const std::optional<QMError>& error);
    void reportCancelled();

    QString m_title;
    QString m_fileType;
    QUrl m_fileURL;
    QList<QMEntry*> m_entries;
    std::atomic<bool> m_cancelImport = false;
    std::atomic<bool> m_importing = false;
    std::weak_ptr<JournalImporterDelegate> m_delegate;
    // Declared parent first so the child always goes first.
    std::unique_ptr<QMManagedObjectContext> m_savingContext;
    std::unique_ptr<QMManagedObjectContext> m_importingContext;
    platform::PersistentStoreCoordinator* m_coordinator = nullptr;
    // Keeps the store stack (and so the coordinator) alive with the importer.
    std::shared_ptr<void> m_storeStack;
};
