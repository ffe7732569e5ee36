#pragma once
// A stored "User" record.

#include "_QMUser.h"

class QMUser : public _QMUser {
};
