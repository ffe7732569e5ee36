#pragma once
// "entryIDs.json": journal by journal, every entry and medium the local store
// holds, with the media hashes as this device has them beside the hashes the
// sync service last reported. Missing values are written as fixed texts,
// never as JSON null, so the file always has one shape.

#include "qmcoreservices_export.h"
#include "core/services/Diagnostics/QMDiagnosticFileGenerator.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

class QMCORESERVICES_TESTING_EXPORT QMDiagnosticEntryIDsFileGenerator : public QMDiagnosticFileGenerator {
public:
    struct MomentRecord {
        QString momentID;
        QString momentType;
        QString fileHash;
        bool hasLocalData = false;
        QString thumbnailHash;
        QString remoteFileHash;
        QString remoteThumbnailHash;
        nlohmann::json toJSON() const;
    };
    struct EntryRecord {
        QString entryID;
        QList<MomentRecord> moments;
        QString createdOn;
        nlohmann::json toJSON() const;
    };
    struct JournalRecord {
        QString journalID;
        QList<EntryRecord> entries;
        nlohmann::json toJSON() const;
    };

    // Entries are read in chunks of this size; the objects of a chunk are
    // turned back into faults before the next chunk.
    static constexpr int chunkSize = 100;

    // Reads the shared data model.
    QMDiagnosticEntryIDsFileGenerator();
    // Reads the contexts `provider` makes.
    explicit QMDiagnosticEntryIDsFileGenerator(QMDiagnosticContextProvider provider);

    QString fileName() const override { return QStringLiteral("entryIDs.json"); }
    QString className() const override { return QStringLiteral("QMDiagnosticEntryIDsFileGenerator"); }
    // Without a store nothing is written and the call succeeds; otherwise the
    // encoding or write error.
    QMStatus generateFileAtURL(const QUrl& url) override;

    // The records of the visible journals, on the queue of `context`. A
    // failed journal fetch gives an empty list.
    static QList<JournalRecord> journalRecordsInContext(platform::ManagedObjectContext& context);
    // Sizes of the consecutive chunks `count` items are read in.
    static QList<int> chunkSizesForCount(int count);

private:
    QMDiagnosticContextProvider m_contextProvider;
};
