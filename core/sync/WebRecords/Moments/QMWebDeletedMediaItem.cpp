// Decoding one item of the server's deleted media report.
#include "core/sync/WebRecords/Moments/QMWebDeletedMediaItem.h"

void QMWebDeletedMediaItem::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decodeIfPresent("thumbMd5", thumbMd5);
    container.decodeIfPresent("fullMd5", fullMd5);
    container.decode("encrypted", encrypted);
}
