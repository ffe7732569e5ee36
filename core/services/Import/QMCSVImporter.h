#pragma once
// The importer of CSV files: a single ".csv" file (the extension in any
// letter case) or a ZIP archive of CSV files beside the media folders of
// the export. Every file becomes a new journal named after it ("Trip%20Log
// .csv" -> "Trip Log", the next free name when taken) with one entry per
// row (QMCSVEntry). Only the top level of the archive is searched.
//
// Each file's encoding is detected: a byte-order mark, else UTF-8 when the
// bytes are valid UTF-8, else Windows-1252 (read through a converted UTF-8
// copy in a private temporary file). The field delimiter is the first of
// ",", ";" and tab whose header row names a "date" column; the header must
// also name "text". Columns are matched by exact name in any order;
// unknown ones are ignored, a name twice fails the file.
//
// A file is imported whole or not at all: any failing row drops the
// file's journal unsaved, and the driver goes on with the next file.
// Media are attached row by row from the media folders, only files whose
// bytes have the digest their name gives; the working folder stays until
// every attachment's data import has reported.

#include "qmcoreservices_export.h"
#include "core/services/Import/QMCSVEntry.h"
#include "core/services/Import/QMImportJSONReader.h"
#include "core/services/Import/QMImporter.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QStringConverter>

#include <optional>
#include <vector>

class QMManagedObjectContext;

class QMCORESERVICES_EXPORT QMCSVImporter : public QMImporter {
public:
    explicit QMCSVImporter(const QUrl& importURL)
        : QMImporter(importURL)
    {
    }

    // The entries made from the last file imported successfully; none
    // before the first.
    std::optional<QList<platform::ManagedObjectID>> entries() const;

    // A ".csv" file is copied into the working folder, anything else is
    // unpacked; a failure is logged and recorded, and the run goes on.
    QMStatus prepareImportFiles() override;
    // The files directly in the working folder whose names end in "csv"
    // (any letter case); none is no error. A folder that cannot be listed
    // fails with noJSONFilesFound.
    QMResult<QList<QUrl>> importFileURLs() override;
    QMResult<std::optional<QString>> importFile(const QUrl& url) override;
    bool shouldMoveMedia() override { return false; }

    struct Delimiters {
        QChar field = u',';
        QStringList header;
    };
    // The encoding of a file's bytes; invalidCharacterEncoding when they
    // are neither marked nor valid UTF-8.
    static QMResult<QStringConverter::Encoding> detectEncoding(const QByteArray& bytes);
    // The delimiter and header of a file's text; missingHeader when no
    // candidate shows "date", or the header lacks "text".
    static QMResult<Delimiters> detectDelimiters(QStringView text);
    static QMStatus validateHeaders(const QStringList& header);

    // The most UTF-16 units of a row's text an entry keeps: the JSON
    // import's bound (QMImportJSONReader::maximumStringUnits) unless set
    // (tests set a small one). A longer text is cut and its entry named.
    void setLongestKeptText(qsizetype units) { m_longestKeptText = units; }
    qsizetype longestKeptText() const { return m_longestKeptText; }

protected:
    // Private queue, no undo, author and name "CSV import".
    virtual std::unique_ptr<QMManagedObjectContext> makeImportContext();

private:
    QMResult<std::optional<QString>> importFileNamed(const QUrl& url, const QString& baseName);
    QMResult<std::optional<QString>> importWindows1252Copy(const QByteArray& bytes, const QString& baseName);
    // The rows of `text` into a new journal; its name.
    QMResult<QString> fillJournal(QStringView text, const QString& baseName);
    QMStatus importRows(QStringView text, const Delimiters& delimiters, QMJournal& journal, QList<QMEntry*>& entries);
    // The entries of a run of decoded rows, the first at `firstRowIndex`, in
    // order; the first record that failed to decode ends the run with its
    // error. Each record is let go once its entry is made; an entry whose
    // record `cutTexts` marks is counted among the cut ones.
    QMStatus makeEntries(std::vector<std::optional<QMResult<QMCSVEntry>>>& records, const std::vector<char>& cutTexts,
        qint64 firstRowIndex, QMJournal& journal, const QMVisitDateLookup& visits,
        const QList<QList<QUrl>>& mediaFolders, QList<QMEntry*>& entries);
    // The files of each media folder of the working folder, listed once per file.
    QList<QList<QUrl>> listMediaFolders() const;

    qsizetype m_longestKeptText = QMImportJSONReader::maximumStringUnits;
    mutable std::mutex m_entriesMutex;
    std::optional<QList<platform::ManagedObjectID>> m_entries;
};
