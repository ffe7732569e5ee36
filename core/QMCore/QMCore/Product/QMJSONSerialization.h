#pragma once
// JSON text in plain ASCII, for values that travel in HTTP headers.

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QVariant>

enum QMJSONWritingOption : unsigned {
    QMJSONWritingPrettyPrinted = 1U << 0,
    QMJSONWritingSortedKeys = 1U << 1, // dictionaries are always written in key order
    QMJSONWritingFragmentsAllowed = 1U << 2,
};

// The JSON text of `object`: a bare string, number, boolean or null is
// written as that single JSON value (a string as a quoted literal), arrays
// and dictionaries as given. Every character outside ASCII is written as a
// \uXXXX escape of its UTF-16 code units, so the result is ASCII bytes.
//
// Accepted values: invalid or null QVariant (null), bool, integers, finite
// floating-point numbers, QString, QStringList, QVariantList, QVariantMap and
// QVariantHash. Anything else, and NaN or infinities, fails with
// QMCocoaErrorDomain / QMPropertyListWriteInvalidError (3851).
QMResult<QByteArray> ASCIIDataWithJSONObject(const QVariant& object, unsigned options = 0);
