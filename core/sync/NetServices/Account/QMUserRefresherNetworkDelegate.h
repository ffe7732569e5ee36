#pragma once
// What the user refresher asks of the application's net services once an
// account record has been applied; the net services of the sync layer
// implement it, so this layer need not know them.

#include "qmcoresync_export.h"
#include <functional>

class QMUser;

class QMCORESYNC_EXPORT QMUserRefresherNetworkDelegate {
public:
    virtual ~QMUserRefresherNetworkDelegate() = default;

    // The account's error on the status board is over.
    virtual void clearErrorForAccount() = 0;
    // Called on the user's context queue.
    virtual void updateJournalOrderIfNecessary(QMUser& user) = 0;
    // A user record was made on this device: sync journals, then entries.
    virtual void syncJournalsAndEntriesNow() = 0;
    // The server asked for the entry sync, or the record sync, to start over.
    virtual void resetBasaltSyncState(std::function<void()> completion) = 0;
    virtual void resetJuniperSyncState() = 0;
};
