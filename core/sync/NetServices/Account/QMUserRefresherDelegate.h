#pragma once
// What the user refresher tells the user interface: a failed fetch or save
// of the account record, and that the account still signs in only with the
// platform account and should be offered the web sign-in instead. Called
// from the refresher's queues; implementations hop to their own thread.

#include "qmcoresync_export.h"

class QMError;
class QMUserRefresher;

class QMCORESYNC_EXPORT QMUserRefresherDelegate {
public:
    virtual ~QMUserRefresherDelegate() = default;

    virtual void userRefresherDidReceiveError(QMUserRefresher& refresher, const QMError& error) = 0;
    virtual void userRefresherRequestsSignInWithAppleUpgrade(QMUserRefresher& refresher) = 0;
};
