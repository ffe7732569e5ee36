#pragma once
// JSON text in plain ASCII, for values that travel in HTTP headers. A
// writer of its own beside the compact one of QMVariantJSON.h because a
// header value must be ASCII bytes: every other character is escaped.

#include "qmcorefoundation_export.h"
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
// The values accepted and the error for others are those of
// qm_JSONFromVariant (QMVariantJSON.h).
QMCOREFOUNDATION_TESTING_EXPORT QMResult<QByteArray> ASCIIDataWithJSONObject(
    const QVariant& object, unsigned options = 0);
