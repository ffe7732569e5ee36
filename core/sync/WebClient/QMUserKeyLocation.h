#pragma once
// The server's record of where the user's master key is kept: a place is
// added (POST) or dropped (DELETE) at /api/users/master_key_storage, the
// place's name as a JSON string body.

#include "qmcoresync_export.h"
#include "core/sync/WebRecords/Account/QMWebUser.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>

class QMWebClient;

// Blocks the calling thread until the server answers.
QMCORESYNC_EXPORT QMResult<QByteArray> QMUpdateUserKeyLocation(
    QMWebClient& client, QMWebUser::UserKeyStorageLocation location, bool kept);
