#pragma once
// Builds one ZIP archive from a directory tree plus files from elsewhere, on
// a low-priority background thread, with progress counts and cancellation; also unpacks
// archives.
//
// One instance builds one archive: configure it, call commenceZipping()
// once. The helper keeps itself alive until the completion has run.
//
// Progress is reported through plain counters and a handler (there is no
// shared progress object in the platform layer): the total is 1 (the tree)
// + the external files + the queued files; each finished unit adds 1.

#include "qmcorefoundation_export.h"
#include "platform/foundation/QMError.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct zip; // the libzip archive handle
enum class QMZipFileKind;

enum QMZipHelperErrorCode : int;
inline const QMErrorDomainOf<QMZipHelperErrorCode> QMZipHelperErrorDomain = QStringLiteral("QMZipHelperErrorDomain");
// User-information keys of the archive errors.
inline const QString QMZipHelperFailureReasonKey = QStringLiteral("NSLocalizedFailureReason");
// The paths (QStringList) of files that were left out: external or queued
// files that could not be read, and anything in the tree or among them that
// is neither a regular file nor a folder (a FIFO, socket or device).
inline const QString QMZipHelperSkippedFilesKey = QStringLiteral("QMZipHelperSkippedFiles");

// An archive refused while unpacking (a member leaving the destination,
// a link or file in a member's way, limits overrun) fails with this code
// of QMZipHelperErrorDomain; its description names the member and says
// why, and the member's name is under QMZipHelperMemberKey when one is to
// blame. Other unpacking failures (not an archive, a read or write error)
// keep QMZipHelperFailedCode.
enum QMZipHelperErrorCode : int {
    QMZipHelperRefusedArchiveCode = 1,
    // Every other failure of the domain: making an archive, a destination in
    // the way, unpacking what is not an archive, a read or write error.
    QMZipHelperFailedCode = 0,
};
inline const QString QMZipHelperMemberKey = QStringLiteral("QMZipHelperMember");

// Step codes carried in the failure reason "Error code: %i".
enum class QMZipHelperStep : int {
    AddingFiles = 1, // a file of the tree could not be added, or the work was cancelled
    OpeningArchive = 2, // the archive could not be opened for writing
    ClosingArchive = 3, // the archive could not be completed and closed
    SkippedFiles = 4, // the archive was written without some files (QMZipHelperSkippedFilesKey)
};

// Bounds on what unpacking one archive may write, so that a small crafted
// archive (a "zip bomb") cannot fill the disk or the inode table. A journal
// export with videos stays far below them: media hardly compresses, and
// text compresses some tenfold.
inline constexpr uint64_t QMZipMaximumExtractedBytes = uint64_t(64) << 30; // 64 GiB in all
// What one member may unpack to: far above a long video, far below a disk.
inline constexpr uint64_t QMZipMaximumEntryBytes = uint64_t(16) << 30; // 16 GiB
inline constexpr uint64_t QMZipMaximumEntryCount = 250000;
// Bytes written per stored byte, for each entry and for the whole archive;
// deflate reaches about 1000:1 only on degenerate data such as zeros.
inline constexpr uint64_t QMZipMaximumCompressionRatio = 200;
// The ratio is only checked past this many bytes: tiny files are harmless.
inline constexpr uint64_t QMZipCompressionRatioFromBytes = uint64_t(8) << 20; // 8 MiB

struct QMZipExtractionLimits {
    uint64_t maximumTotalBytes = QMZipMaximumExtractedBytes;
    uint64_t maximumEntryBytes = QMZipMaximumEntryBytes;
    uint64_t maximumEntryCount = QMZipMaximumEntryCount;
    uint64_t maximumCompressionRatio = QMZipMaximumCompressionRatio;
    uint64_t compressionRatioFromBytes = QMZipCompressionRatioFromBytes;
};

class QMCOREFOUNDATION_EXPORT QMZipHelper : public std::enable_shared_from_this<QMZipHelper> {
    struct Passkey { };

public:
    using Completion = std::function<void(const std::optional<QMError>& error)>;
    // Called with (completed, total) after every change of the completed
    // count, on the background thread.
    using ProgressHandler = std::function<void(int64_t completed, int64_t total)>;

    static std::shared_ptr<QMZipHelper> create(const QUrl& sourceDirectoryURL, const QUrl& destinationURL);
    QMZipHelper(Passkey, QUrl sourceDirectoryURL, QUrl destinationURL);

    QUrl sourceDirectoryURL() const;
    void setSourceDirectoryURL(const QUrl& url);
    QUrl destinationURL() const;
    void setDestinationURL(const QUrl& url);

    // Files added under "<folder>/<last path component>". A name already in
    // the archive (from the tree, or a second file of that name) gets the
    // next free "-<n>" before its extension: "photos/x.jpg", "photos/x-2.jpg".
    QHash<QString, QSet<QUrl>> externalFileURLs() const;
    void setExternalFileURLs(const QHash<QString, QSet<QUrl>>& urls);

    // True after construction.
    bool overwritesExistingFile() const;
    void setOverwritesExistingFile(bool overwrites);

    // Records `url` under the exact entry path; a later call with the same
    // path replaces the earlier URL. Thread-safe.
    void queueExternalURL(const QUrl& url, const QString& archivePath);
    QMap<QString, QUrl> queuedFilesToCopy() const;

    void setProgressHandler(ProgressHandler handler);
    int64_t totalUnitCount() const { return m_total.load(); }
    int64_t completedUnitCount() const { return m_completed.load(); }
    // Stops the work before the next file; the completion then receives the
    // step-1 error. Any thread, also before commenceZipping().
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }

    // Returns at once; the archive is written on a low-priority background
    // thread and `completion` runs there with no error or the failure:
    // - the destination exists and overwritesExistingFile() is false: domain
    //   QMZipHelperErrorDomain, code 0, no user information (the file stays);
    // - deleting an existing destination failed: that error;
    // - the disk filled while the archive was written: QMPOSIXErrorDomain,
    //   ENOSPC or EDQUOT, the destination's folder as QMFilePathErrorKey;
    // - a step failed: code 0, "Unable to make archive", failure reason
    //   "Error code: <step>";
    // - external or queued files could not be read, or special files (FIFOs,
    //   sockets, devices) were met: the archive holds the rest, and the error
    //   (step 4) lists them under QMZipHelperSkippedFilesKey.
    // Every entry name is unique; see externalFileURLs().
    void commenceZipping(Completion completion);

    // The two filling steps of the work; each returns success. A regular file
    // of the tree that cannot be added, or cancellation, fails them; special
    // files are skipped and listed.
    bool copyContentsOfDirectory(const QString& sourcePath, struct zip* archive);
    bool moveExternalFilesIntoArchive(struct zip* archive);

    // Extracts every entry of the archive at `path` into `destination`,
    // replacing files of the same names and leaving others alone. These fail
    // the call (entries unpacked before stay): an entry whose name would
    // leave `destination` (absolute, "..", a NUL or backslash), a link or
    // file in the destination where a folder of the entry's path lies
    // (links are never followed below `destination`), and an archive that
    // says or turns out to exceed `limits` (the entry being written is
    // removed). A member whose path an earlier member of the archive had
    // already taken replaces that one's file; with `replacedMembers` each
    // such path is listed once, so a caller can say what was dropped.
    static QMStatus unzipFileAtPath(const QString& path, const QString& destination,
        const QMZipExtractionLimits& limits = {}, QStringList* replacedMembers = nullptr);

private:
    void addCompleted();
    void skipFile(const QString& path, QMZipFileKind kind);
    QMError stepError(QMZipHelperStep step, const QVariantMap& extra = {}) const;

    mutable std::mutex m_mutex;
    QUrl m_sourceDirectoryURL;
    QUrl m_destinationURL;
    QHash<QString, QSet<QUrl>> m_externalFileURLs;
    bool m_overwritesExistingFile = true;
    QMap<QString, QUrl> m_queuedFilesToCopy;
    ProgressHandler m_progressHandler;
    QStringList m_skippedFiles;

    std::atomic<int64_t> m_total { 0 };
    std::atomic<int64_t> m_completed { 0 };
    std::atomic<bool> m_cancelled { false };
};

// Points where tests interrupt unpacking. Not for production use.
struct QMZipExtractionHooks {
    // Called before each write of unpacked bytes to the file at `path`;
    // a non-zero errno value fails that write with it, as the system would
    // (ENOSPC: the disk is full).
    std::function<int(const QString& path)> beforeWrite;
};
// Installs `hooks` for all later unpacking in this process; {} clears them.
QMCOREFOUNDATION_EXPORT void QMZipSetExtractionHooks(QMZipExtractionHooks hooks);

// Whether the completion's `error` still means an archive was written: none,
// or only some files left out (step 4).
QMCOREFOUNDATION_EXPORT bool QMZipHelperWroteArchive(const std::optional<QMError>& error);

// The same as QMZipHelper::unzipFileAtPath, for callers that use the archive
// facility directly.
QMCOREFOUNDATION_EXPORT QMStatus unzipFileAtPath(
    const QString& path, const QString& destination, const QMZipExtractionLimits& limits = {});
