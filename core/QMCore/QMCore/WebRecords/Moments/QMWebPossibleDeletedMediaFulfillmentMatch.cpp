// Compiles the possible fulfilment match record's header on its own; the record needs no further
// code.
#include "QMCore/WebRecords/Moments/QMWebPossibleDeletedMediaFulfillmentMatch.h"
