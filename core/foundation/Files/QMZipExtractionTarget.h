#pragma once
// The folder an archive is unpacked into. Every folder and file below it is
// made relative to its parent's handle and opened with O_NOFOLLOW, so a link
// already in the destination ("dest/link -> elsewhere") stops the entry
// instead of leading its bytes outside; path names are never resolved anew.

#include "platform/foundation/QMError.h"

#include <QString>
#include <QStringList>

class QMZipExtractionTarget {
public:
    QMZipExtractionTarget() = default;
    ~QMZipExtractionTarget();
    QMZipExtractionTarget(const QMZipExtractionTarget&) = delete;
    QMZipExtractionTarget& operator=(const QMZipExtractionTarget&) = delete;

    // Creates `destination` (with its parents) when missing, and opens it.
    QMStatus open(const QString& destination);

    // Makes the missing folders of the relative path `components`.
    QMStatus makeFolders(const QStringList& components) const;
    // Makes the folders before the last component, removes a file or link
    // of the last one's name, and creates it anew: a descriptor open for
    // writing, which the caller closes. A folder of that name is an error.
    QMResult<int> createFile(const QStringList& components) const;
    // Removes the file createFile() made (after a failed write).
    void removeFile(const QStringList& components) const;

    QString pathOf(const QStringList& components) const;

private:
    // A handle (the caller closes it) of the folder named by the first
    // `count` components, made where missing.
    QMResult<int> openFolders(const QStringList& components, qsizetype count) const;

    QString m_path;
    int m_fd = -1;
};
