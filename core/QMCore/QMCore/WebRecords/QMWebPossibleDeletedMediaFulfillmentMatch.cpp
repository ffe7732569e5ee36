#include "QMCore/WebRecords/QMWebPossibleDeletedMediaFulfillmentMatch.h"

void QMWebPossibleDeletedMediaFulfillmentMatch::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("id", identifier);
    container.decode("possibleDeletedMedia", possibleDeletedMediaIDs);
}

void QMWebPossibleDeletedMediaFulfillmentMatch::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("id", identifier);
    container.encode("possibleDeletedMedia", possibleDeletedMediaIDs);
}
