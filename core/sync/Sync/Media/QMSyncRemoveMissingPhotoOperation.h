#pragma once
// What the engine does when the server has no file for a photo it asked for
// (a download answered 404): the remote moment records when the file was
// found missing, so the download scans wait a day (or two, for a try under
// the fallback name) before they ask again, and the stored download request
// of the photo is dropped (except after a fallback try). Store work only;
// the engine saves its context afterwards when the result is `removed`.

#include "qmcoresync_export.h"
#include "core/sync/Sync/Operations/QMSyncOperation.h"

#include <QString>

class QMCORESYNC_TESTING_EXPORT QMSyncRemoveMissingPhotoOperation : public QMSyncOperation {
public:
    enum class FileType : quint8 { thumbnail, fullContent, fallbackFullContent };
    enum class Result { removed, noChange };

    QMSyncRemoveMissingPhotoOperation(
        std::shared_ptr<platform::ManagedObjectContext> context, FileType fileType, QString photoID, QString entryID);

    FileType fileType() const { return m_fileType; }
    const QString& photoID() const { return m_photoID; }
    const QString& entryID() const { return m_entryID; }
    // `noChange` until the operation changed the store.
    Result result() const { return m_result; }

protected:
    void main() override;

private:
    void remove();

    const FileType m_fileType;
    const QString m_photoID;
    const QString m_entryID;
    Result m_result = Result::noChange;
};
