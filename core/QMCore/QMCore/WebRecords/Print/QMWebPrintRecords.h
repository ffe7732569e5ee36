#pragma once
// The print service's records as the print-order endpoints send and read
// them (basalt coders: keys exactly as declared, dates as milliseconds
// since 1970, absent optionals left out, a wrong type fails the whole
// reply, unknown keys ignored): limits, quotes, orders and their parts,
// the payment confirmation.

#include "QMCore/WebRecords/Print/QMWebPrintCharge.h"
#include "QMCore/WebRecords/Print/QMWebPrintLimits.h"
#include "QMCore/WebRecords/Print/QMWebPrintOrder.h"
#include "QMCore/WebRecords/Print/QMWebPrintOrderItem.h"
#include "QMCore/WebRecords/Print/QMWebPrintPrice.h"
#include "QMCore/WebRecords/Print/QMWebPrintShipping.h"
#include "QMCore/WebRecords/Print/QMWebPrintShippingStatus.h"
