#pragma once
// In-process notifications that several deliverables post and observe on the
// default notification centre. None of them carries an object or user
// information.

#include <QString>

namespace QMNotificationName {

// Posted by the user refresher after it saved an updated current user.
inline const QString userWasUpdated = QStringLiteral("kUserWasUpdatedNotification");
// Posted after the user key was stored in the user's private cloud database.
inline const QString userKeyWasSavedToCloudKit = QStringLiteral("kUserKeyWasSavedToCloudKit");
// Posted by the master-key component when the key status changes.
inline const QString encryptionKeyStatusDidChangeNotification
    = QStringLiteral("encryptionKeyStatusDidChangeNotification");

} // namespace QMNotificationName
