#pragma once
// A stored "OwnershipTransfer" record.

#include "qmcoreentities_export.h"
#include "_QMOwnershipTransfer.h"

class QMCOREENTITIES_EXPORT QMOwnershipTransfer : public _QMOwnershipTransfer { };
