#include "QMCore/WebRecords/QMWebPossibleDeletedMediaFulfillmentMatch.h"

