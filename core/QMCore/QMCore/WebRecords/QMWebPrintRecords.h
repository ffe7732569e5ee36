#pragma once
// The print service's records as the print-order endpoints send and read
// them (basalt coders: keys exactly as declared, dates as milliseconds
// since 1970, absent optionals left out, a wrong type fails the whole
// reply, unknown keys ignored): limits, quotes, orders and their parts,
// the payment confirmation.

#include "QMCore/WebRecords/QMWebPrintCharge.h"
#include "QMCore/WebRecords/QMWebPrintLimits.h"
#include "QMCore/WebRecords/QMWebPrintOrder.h"
#include "QMCore/WebRecords/QMWebPrintOrderItem.h"
#include "QMCore/WebRecords/QMWebPrintPrice.h"
#include "QMCore/WebRecords/QMWebPrintShipping.h"
#include "QMCore/WebRecords/QMWebPrintShippingStatus.h"
