// The decoder of server replies, which needs the crypto key syncer's last
// key import (the syncer sits above the records).
#include "core/model/SyncRecords/RecordSync/QMWebRecordCrypting.h"

#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"

QMWebRecordCodingInfo QMWebRecordCodingInfo::juniperResponseDecoder()
{
    QMWebRecordCodingInfo info = juniperRecordDecoder();
    info.cryptoKeySyncDate = QMCryptoKeySyncer::lastKeyImportDate();
    return info;
}
