#pragma once
// The table in which a background URL session keeps its unfinished tasks,
// so that the next process opening a session of the same identifier gets
// them back. One JSON file per session identifier in the shared container,
// written atomically (mode 0600).
//
// The file is outside input when read: every field is checked (kinds,
// methods, http/https URLs, header syntax, sizes), and a table that fails
// any check is ignored as a whole. Credentials ("Authorization", "Cookie")
// are never written; the session adds them from its configuration when the
// task is sent.

#include "qmcoresync_export.h"
#include "core/model/HTTP/QMHTTPClient.h"

#include "platform/foundation/QMError.h"

#include <QString>

#include <vector>

struct QMURLSessionTaskRecord {
    int kind = 0; // QMURLSessionTask::Kind
    QMHTTPRequest request;
    QString uploadFilePath;
    QString taskDescription;
};

class QMCORESYNC_TESTING_EXPORT QMURLSessionTaskTable {
public:
    // The table of `sessionIdentifier` below `containerDirectory`; any
    // identifier is accepted, only its safe form names the file.
    QMURLSessionTaskTable(const QString& containerDirectory, const QString& sessionIdentifier);

    const QString& path() const { return m_path; }

    // The records, or none when there is no valid table.
    std::vector<QMURLSessionTaskRecord> load() const;
    QMStatus save(const std::vector<QMURLSessionTaskRecord>& records) const;

    // Headers that carry credentials: kept out of the table.
    static bool isCredentialHeader(const QByteArray& name);

private:
    QString m_path;
};
