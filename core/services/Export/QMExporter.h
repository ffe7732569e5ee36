#pragma once
// The base of the file exporters of entries. It reads the chosen entries
// oldest first on a private context of the shared store stack, hands each
// to the subclass with the output stream of its journal (or of the one
// common file), collects the media files the subclass registers, and
// delivers the result as a ZIP archive, as one file, or as the working
// folder itself.
//
// The output holds, at its top level, one file per journal (or one common
// file) named after the journal ("/" and "%" percent-escaped, "-2" to "-99"
// for names already taken, "Exported Trash" for the Trash), and the media
// files in the folders of QMExportMediaFolders() under their stored names.
//
// Make exporters with std::make_shared: a running export keeps its exporter
// alive. One exporter runs one export at a time; it may run several one
// after another. The working folder lives in the process's private
// temporary root (owner-only), since an export holds the plain text of
// encrypted journals.
//
// Every export reports once through its completion, on the global
// user-initiated queue: false with error() set when it failed, including
// when an entry could not be written (no output file could be made, a
// stream refused bytes, a value could not be written as JSON).

#include "qmcoreservices_export.h"
#include "core/services/Export/QMExportOutputStream.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMAttachment;
class QMEntry;
class QMJournal;

class QMCORESERVICES_EXPORT QMExporter : public std::enable_shared_from_this<QMExporter> {
public:
    using Completion = std::function<void(bool success)>;
    using FolderCompletion = std::function<void(bool success, const QUrl& folder)>;

    // The entries whose object IDs are in `entryIds`.
    explicit QMExporter(const QList<platform::ManagedObjectID>& entryIds);
    // The entries matching `predicate`; none: every entry.
    explicit QMExporter(std::optional<platform::Predicate> predicate);
    QMExporter() = delete;
    virtual ~QMExporter();
    QMExporter(const QMExporter&) = delete;
    QMExporter& operator=(const QMExporter&) = delete;

    // Leave media out of ZIP archives (the JSON writer then also strips
    // media references from the text). Default false.
    bool excludeMediaWhenZipped() const { return m_excludeMediaWhenZipped; }
    void setExcludeMediaWhenZipped(bool exclude) { m_excludeMediaWhenZipped = exclude; }
    // One output file per journal instead of one common file. Default false.
    bool filePerJournal() const { return m_filePerJournal; }
    void setFilePerJournal(bool perJournal) { m_filePerJournal = perJournal; }
    // The names of the output files of the last export, in creation order.
    QStringList journalFilesCreated() const;
    void setJournalFilesCreated(const QStringList& names);
    // The failure of the last export; cleared when an export starts.
    std::optional<QMError> error() const;
    void setError(const std::optional<QMError>& error);

    std::shared_ptr<QMNSProgress> overallProgress() const;
    // One unit per entry of the current export; none before the first ZIP
    // or single-file export.
    std::shared_ptr<QMNSProgress> entryExportProgress() const;
    const QUrl& stagingDirectoryURL() const { return m_stagingDirectoryURL; }
    // The media files collected by the current export with their kinds
    // (QMEmbeddedURLType), in the order of collection.
    QList<QPair<QUrl, QString>> attachmentURLs() const { return m_attachmentURLs; }

    // Replaces the overall progress by a new one of 100 units and returns
    // it; call before starting an export to follow or cancel it.
    std::shared_ptr<QMNSProgress> createProgress();
    // Cancels the overall progress (nothing without one). The ZIP and
    // single-file exports then fail with userCancelled.
    void cancel();

    // Each starts the export on the global user-initiated queue and
    // returns at once. The ZIP export and the single-file export write a
    // temporary file beside `destination` and rename it over it when it is
    // complete, so a failed or interrupted export leaves an earlier file
    // there whole. A new file is the owner's alone (0600); one replaced
    // keeps its mode.
    void exportToZipFile(const QUrl& destination, Completion completion);
    // Every entry goes into the one file at `destination`; no media are
    // collected. An empty selection leaves `destination` as it was.
    void exportToSingleFile(const QUrl& destination, Completion completion);
    // Leaves the output files and hard links (or copies) of the media in
    // the working folder, which the completion gets also on failure.
    void exportToTemporaryFolder(FolderCompletion completion);

    // ---- Subclass contract ----

    // Writes one entry; `isFirst` for the first entry of the stream in this
    // export. A failure fails the export.
    virtual QMStatus exportEntry(QMEntry* entry, bool isFirst, QMExportOutputStream& stream) = 0;
    // The extension of the output files, without a dot.
    virtual QString fileExtension() const = 0;
    // Called once per stream before its first entry; an override writing a
    // head must call this first (it opens the stream).
    virtual QMStatus openStream(QMExportOutputStream& stream, QMJournal* journal);
    // Called once per stream after its entries; an override writing a tail
    // must call this last (it closes the stream).
    virtual QMStatus closeStream(QMExportOutputStream& stream);
    // The UTF-8 bytes of `string` in one write; fails when the stream does
    // not take all of them.
    static QMStatus writeString(const QString& string, QMExportOutputStream& stream);

    // Registers the stored file of `attachment` (or, for an image or video
    // without its file, its thumbnail) to travel with the export.
    void addAttachment(QMAttachment* attachment);
    void addThumbnail(QMAttachment* attachment);

    // "<folder of the kind>/<file name>" (the folder empty for a kind
    // without one) to the file, a later file of the same path winning.
    QMap<QString, QUrl> mediaFilesByArchivePath() const;
    // The working folder with `relativePath` appended; the parent folders
    // of a path of several components are made. A component "." or ".."
    // is refused.
    QMResult<QUrl> stagingURL(const QString& relativePath) const;

protected:
    // Makes the stream of one output file, which exists (empty) at `path`.
    // Tests put failing streams in here.
    virtual std::shared_ptr<QMExportOutputStream> streamForFile(const QString& path);

private:
    QMStatus prepareForExport();
    QMStatus closeAllStreams();
    QMResult<std::shared_ptr<QMExportOutputStream>> makeOutputStream(QMJournal* journal);
    QMResult<std::shared_ptr<QMExportOutputStream>> outputStream(QMJournal* journal);
    QMStatus exportAllEntries();
    QMStatus exportOneEntry(QMEntry* entry);
    QMStatus performZipExport(const QUrl& temporaryURL);
    QMStatus performSingleFileExport(const QUrl& destination);
    QMStatus performTemporaryFolderExport();
    QMStatus runArchiver(const std::shared_ptr<class QMZipHelper>& archiver);
    void finishExport();
    void removeStagingDirectory();
    QString baseFileName(QMJournal* journal) const;
    void startEntryProgress(qint64 pendingUnits);

    bool m_excludeMediaWhenZipped = false;
    bool m_filePerJournal = false;
    mutable std::mutex m_mutex; // guards the fields read from other threads
    QStringList m_journalFilesCreated;
    std::optional<QMError> m_error;
    std::shared_ptr<QMNSProgress> m_entryExportProgress;
    std::shared_ptr<QMNSProgress> m_overallProgress;
    std::optional<platform::Predicate> m_predicate;
    QUrl m_stagingDirectoryURL;
    std::optional<QMError> m_stagingDirectoryError;
    QList<QPair<QUrl, QString>> m_attachmentURLs;
    std::optional<QUrl> m_singleFileExportURL;
    // The file beside the destination the single-file export writes.
    std::optional<QString> m_singleFileTemporaryPath;
    QHash<platform::ManagedObjectID, std::shared_ptr<QMExportOutputStream>> m_journalStreams;
    std::shared_ptr<QMExportOutputStream> m_defaultStream;
};
