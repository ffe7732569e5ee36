#pragma once
// A stored "UserActivity" record.

#include "_QMUserActivity.h"

class QMUserActivity : public _QMUserActivity {
};
