// Decoding the server's account of one stored media file: digest, encryption and a sample of bytes.
#include "core/sync/WebRecords/Moments/QMWebMediaValidationInfo.h"

void QMWebMediaValidationInfo::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decodeIfPresent("originalMd5", remoteMD5);
    container.decode("momentId", momentID);
    container.decode("isEncrypted", isEncrypted);
    container.decode("type", type);
    container.decodeIfPresent("bytes", bytes);
}
