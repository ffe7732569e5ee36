#pragma once
// A stored "UserNotification" record.

#include "_QMUserNotification.h"

class QMUserNotification : public _QMUserNotification {
};
