#pragma once
// The print service's records as the print-order endpoints send and read
// them (basalt coders: keys exactly as declared, dates as milliseconds
// since 1970, absent optionals left out, a wrong type fails the whole
// reply, unknown keys ignored): limits, quotes, orders and their parts,
// the payment confirmation.

#include "core/sync/WebRecords/Print/QMWebPrintCharge.h"
#include "core/sync/WebRecords/Print/QMWebPrintLimits.h"
#include "core/sync/WebRecords/Print/QMWebPrintOrder.h"
#include "core/sync/WebRecords/Print/QMWebPrintOrderItem.h"
#include "core/sync/WebRecords/Print/QMWebPrintPrice.h"
#include "core/sync/WebRecords/Print/QMWebPrintShipping.h"
#include "core/sync/WebRecords/Print/QMWebPrintShippingStatus.h"
