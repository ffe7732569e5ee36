// Compiles the possible fulfilment match record's header on its own; the record needs no further
// code.
#include "core/sync/WebRecords/Moments/QMWebPossibleDeletedMediaFulfillmentMatch.h"
