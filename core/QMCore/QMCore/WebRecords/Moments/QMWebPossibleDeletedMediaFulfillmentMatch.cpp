#include "QMCore/WebRecords/Moments/QMWebPossibleDeletedMediaFulfillmentMatch.h"
