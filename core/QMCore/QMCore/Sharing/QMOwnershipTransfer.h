#pragma once
// A stored "OwnershipTransfer" record.

#include "_QMOwnershipTransfer.h"

class QMOwnershipTransfer : public _QMOwnershipTransfer { };
