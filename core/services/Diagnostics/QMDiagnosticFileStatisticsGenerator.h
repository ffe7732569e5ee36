#pragma once
// "filesizes.plist": for each listed folder (keyed by its last path
// component), a tree of dictionaries mirroring it. A file's name maps to its
// record ("File Size", "Creation Date", "Modification Date"), a sub-folder's
// name to its own dictionary, and "." to the folder record ("Folder Size").
// A sub-folder's size counts only the files directly inside it; a listed
// folder's size counts every file below it, hidden ones included.
//
// Keys are the plain file and folder names (no URL encoding), so names with
// blanks or non-ASCII letters are keyed as they appear on disk.

#include "qmcoreservices_export.h"
#include "core/services/Diagnostics/QMDiagnosticFileGenerator.h"

#include <QList>
#include <QUrl>
#include <QVariantMap>

class QMCORESERVICES_TESTING_EXPORT QMDiagnosticFileStatisticsGenerator : public QMDiagnosticFileGenerator {
public:
    explicit QMDiagnosticFileStatisticsGenerator(QList<QUrl> directories)
        : m_directories(std::move(directories))
    {
    }

    QList<QUrl> directories() const { return m_directories; }
    void setDirectories(const QList<QUrl>& directories) { m_directories = directories; }

    QString fileName() const override { return QStringLiteral("filesizes.plist"); }
    QString className() const override { return QStringLiteral("QMDiagnosticFileStatisticsGenerator"); }
    // Writes statistics() as an XML property list; the write error otherwise.
    // Unreadable folders and items are left out, never fail the file.
    QMStatus generateFileAtURL(const QUrl& url) override;

    QVariantMap statistics() const;

private:
    QList<QUrl> m_directories;
};
