// The media download request of a book: its attachments missing their
// data. It lives with the books, whose statistics know which those are.
#include "core/entities/Entries/Media/QMMediaDownloadRequest.h"

#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookStats.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

QMMediaDownloadRequest QMMediaDownloadRequest::forBook(QMBook* book, Reason reason)
{
    QMMediaDownloadRequest request(reason);
    request.mediaObjectIDs = QList<platform::ManagedObjectID>();
    if (!book || !book->managedObjectContext()) {
        QMLogWarn("We can't request media from a book that is not yet saved. This request will download nothing");
        return request;
    }
    request.mediaObjectIDs = attachmentObjectIDsMatching(
        QMBookStats::predicateForBookAttachmentsMissingFullResolutionData(*book), *book->managedObjectContext(), true);
    return request;
}
