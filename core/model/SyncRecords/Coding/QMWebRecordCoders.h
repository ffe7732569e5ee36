#pragma once
// The JSON coders of record-sync contents: keys as declared, bytes as
// padded standard Base64, dates as "yyyy-MM-dd'T'HH:mm:ss.SSSZ" texts in GMT.
// Their user information carries the crypto service under
// "QMSyncCryptoService" (a std::shared_ptr<QMWebRecordCrypting>) when one is
// installed.

#include "qmcoremodel_export.h"
#include "core/model/SyncRecords/RecordSync/QMWebRecordCrypting.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

// The shared record encoder: made once, on first use, with the crypto
// service installed at that moment.
QMCOREMODEL_EXPORT const QMJSONEncoder& QMWebRecordJSONEncoder();
// A new record decoder with the crypto service installed now.
QMCOREMODEL_EXPORT QMJSONDecoder QMJuniperRecordJSONDecoder();
// The decoder (made once) whose dates read as the long record-sync form,
// else as "yyyy-MM-dd'T'HH:mm" in GMT; neither: data corrupted with
// "Cannot decode date string <text>".
QMCOREMODEL_EXPORT const QMJSONDecoder& QMContentfulDateJSONDecoder();

// The crypto service in a coder's user information; null when absent.
QMCOREMODEL_EXPORT std::shared_ptr<QMWebRecordCrypting> QMWebRecordCryptoService(const std::any& userInfoValue);
