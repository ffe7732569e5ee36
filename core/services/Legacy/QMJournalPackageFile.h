#pragma once
// One journal of the earlier edition on disk: a folder "<name>.quillmark"
// with "entries" (one "<ID>.qmentry" property list per entry), "photos" (at
// most one "<ID>.jpg" per entry) and an optional "security.plist" password
// container. Knows the layout and naming rules, finds packages in a folder,
// repairs a package's folders, lists entry IDs and photos, maps a changed
// file to its entry ID and merges another package into this one. Reading
// and writing single entries is QMJournalEntryFile's.
//
// There is no cloud document container on this system: packages are never
// cloud items, and the "<name>_quillmark" form is only recognised when read.
// One thread at a time, except entryIDFromFile(), which change watchers
// call from their own threads.

#include "qmcoreservices_export.h"
#include "core/services/Legacy/QMv1SecureKeyContainer.h"

#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

inline const QString QMJournalPackageFileExtension = QStringLiteral("quillmark");
inline const QString QMEntryFileExtension = QStringLiteral("qmentry");

class QMCORESERVICES_EXPORT QMJournalPackageFile {
public:
    // ---- Class operations ----

    // The package folders directly in `directory` (hidden items skipped),
    // the one of the journal "Journal" first, the others in listing order;
    // empty for an unreadable folder.
    static QList<QUrl> findJournalURLsInDirectory(const QUrl& directory);
    // An existing folder holding a folder "entries".
    static bool existsValidJournalPackageAtPath(const QString& path);
    // A folder exists at `path` afterwards (made with its parents when
    // missing); something else there is code 3.
    static QMStatus ensureDirectory(const QString& path);
    // The package folder exists (else code 4) and has "entries" and
    // "photos" afterwards.
    static QMStatus fixJournalPackageAtPath(const QString& path);
    // "Travel" for ".../Travel.quillmark" and ".../Travel_quillmark"; null
    // for any other name.
    static QString journalNameFromPackageURL(const QUrl& url);
    // The package URL for `url`: `url` itself when it names a package, else
    // "Journal.quillmark" inside it.
    static QUrl packageURLAppropriateForURL(const QUrl& url);
    // Where a package moved to `destination` goes: the destination when it
    // names a package, else a folder inside it named after the source.
    static QUrl packageURLAppropriateForMovingFromPackageURL(const QUrl& source, const QUrl& destination);
    // No cloud container exists here: always none.
    static std::optional<QUrl> URLForiCloudContainer();
    static std::optional<QUrl> urlForPackageIniCloudContainer();

    // ---- Opening ----

    // Repairs the package at `url`; with `createPackage` a missing folder
    // is made first. Fails with the repair's error.
    static QMResult<std::shared_ptr<QMJournalPackageFile>> open(const QUrl& url, bool createPackage);

    const QUrl& packageURL() const { return m_packageURL; }
    const QUrl& entriesFolderURL() const { return m_entriesFolderURL; }
    const QUrl& photosFolderURL() const { return m_photosFolderURL; }
    const QUrl& securityURL() const { return m_securityURL; }
    QString journalName() const { return journalNameFromPackageURL(m_packageURL); }
    // Always false: there are no cloud items here.
    bool isUbiquitous() const { return false; }

    // The IDs of the entry files ("<ID>.qmentry", and the cloud placeholder
    // ".<ID>.qmentry.icloud"), in listing order.
    QStringList entryIDs() const;
    // The photos whose ID is also an entry ID.
    qsizetype photoCount() const;
    // The entry ID of an entry or photo file of this package (symbolic links
    // resolved on both sides; names with "conflicted" in any case never
    // count); null for any other file.
    QString entryIDFromFile(const QUrl& fileURL) const;

    // The package's password container, read once; none when the package
    // has no valid security file.
    std::shared_ptr<QMv1SecureKeyContainer> masterKeyContainer() const;

    // ---- Merging ----

    // (items done, items in all)
    using MergeProgress = std::function<void(qsizetype done, qsizetype total)>;
    struct MergeResult {
        qsizetype ok = 0;
        qsizetype skipped = 0;
        qsizetype errors = 0;
        std::optional<QMError> lastError;
        bool succeeded() const { return errors == 0; }
    };
    // Copies every folder and file of `other` that this package lacks, and
    // replaces a file whose source is strictly newer; files directly in the
    // other package's folder (its security file) never replace ours. A
    // failing item is counted and logged and the merge goes on.
    MergeResult mergeContentsOfOtherPackage(
        const QMJournalPackageFile& other, const MergeProgress& progress = {}) const;

    // The same last path component in the process's temporary folder, with
    // whatever was there removed.
    static QUrl tempFileForURL(const QUrl& url);

    // "<QMJournalPackageFile <url>>"
    QString description() const;

    explicit QMJournalPackageFile(const QUrl& packageURL);

private:
    QUrl m_packageURL;
    QUrl m_entriesFolderURL;
    QUrl m_photosFolderURL;
    QUrl m_securityURL;

    mutable std::mutex m_lock;
    mutable std::optional<QString> m_resolvedPackagePath;
    // Read once; the flag also remembers that there is none.
    mutable bool m_containerLoaded = false;
    mutable std::shared_ptr<QMv1SecureKeyContainer> m_container;
};
