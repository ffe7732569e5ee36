#pragma once
// A stored "PossibleDeletedMediaFulfillmentMatch" record.

#include "_QMPossibleDeletedMediaFulfillmentMatch.h"

class QMPossibleDeletedMediaFulfillmentMatch : public _QMPossibleDeletedMediaFulfillmentMatch {
};
