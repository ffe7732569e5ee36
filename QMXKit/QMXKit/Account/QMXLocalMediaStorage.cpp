// How many bytes of attachment media this computer keeps, each stored file counted once.
#include "QMXKit/Account/QMXLocalMediaStorage.h"

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

QMResult<qint64> QMXLocalMediaStorage::localMediaByteCount(platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMAttachment::fetchRequest();
    request.predicate = platform::Expression::keyPath(QMAttachmentAttributes::hasData()).equalTo(true);
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = { QMAttachmentAttributes::md5(), QMAttachmentAttributes::fileSize() };
    request.propertiesToGroupBy = request.propertiesToFetch;
    request.returnsDistinctResults = true;
    QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched)
        return fetched.error();
    qint64 total = 0;
    for (const QVariantMap& row : fetched->dictionaries) {
        const QVariant size = row.value(QMAttachmentAttributes::fileSize());
        bool whole = false;
        const qint64 bytes = size.toLongLong(&whole);
        if (whole
            && (size.typeId() == QMetaType::LongLong || size.typeId() == QMetaType::Int
                || size.typeId() == QMetaType::ULongLong || size.typeId() == QMetaType::UInt))
            total += bytes;
    }
    return total;
}
